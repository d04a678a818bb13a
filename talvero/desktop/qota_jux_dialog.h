#pragma once
// The comparison form `qota_jux`, "Crear Archivo Excel Regiones y Disa": the comparison pass,
// the selection grid of departments and DISAs, the summary grid of doses against converted
// consumption, and the summary, chart and detail workbooks, over the reconciliation's logic.

#include <QDialog>
#include <QString>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "talvero/reconciliation/comparison_pass.h"
#include "talvero/reconciliation/comparison_summary.h"
#include "talvero/state/session.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTableWidget;

namespace vok::talvero {

class QotaJuxDialog final : public QDialog {
 public:
  using CommandStarter = std::function<void(std::string_view name, const std::function<void()>& work)>;
  // Opens the detail window modally and returns when it is closed.
  using DetailOpener = std::function<void(QWidget* parent)>;

  // Modal, centred, without minimise and maximise buttons. Opening reads infovalidado (its
  // rows, year and months) and medicamento (the vaccines), fills the file list and the
  // selection grid with the department and the DISA rows, all marked but the headings; the
  // option "Regiones", no vaccine chosen, an empty summary grid.
  //   option click:    the selection grid for that option, the summary grid by its level
  //   vaccine chosen:  the summary grid by network
  //   SELECCIONAR:     a click on the heading unmarks every row, a double click marks every
  //                    department and DISA row
  //   "(3) Procesar Comparativo(QOTA=JUX)", "Resumen", "Grafico", "Detallado": the pass and the
  //                    workbooks, the busy label showing their steps
  //   "Establecimiento": the detail window; "Salir", Esc: closes the form
  // REQUIRES: `session` outlives the dialog.
  QotaJuxDialog(Session& session, CommandStarter start_command, QWidget* parent = nullptr);

  void set_detail_opener(DetailOpener opener) { open_detail_ = std::move(opener); }

  // The selection grid's rows with their marks as the user left them.
  std::vector<SelectionRow> selection() const;

  // The controls, for the program's own tests.
  QListWidget* lstArchivo() const { return lstArchivo_; }
  QComboBox* cboAnio() const { return cboAnio_; }
  QRadioButton* optEstablecimiento() const { return optLevel_[0]; }
  QRadioButton* optRegiones() const { return optLevel_[1]; }
  QRadioButton* optDiresa() const { return optLevel_[2]; }
  QComboBox* cboVacuna() const { return cboVacuna_; }
  QSpinBox* spnDe() const { return spnDe_; }
  QSpinBox* spnA() const { return spnA_; }
  QTableWidget* grdResumen() const { return grdResumen_; }
  QLineEdit* txtVacunado() const { return txtVacunado_; }
  QLineEdit* txtConsumido() const { return txtConsumido_; }
  QTableWidget* grdSeleccion() const { return grdSeleccion_; }
  QLabel* lblBusy() const { return lblBusy_; }
  QLabel* imgBusy() const { return imgBusy_; }
  QPushButton* cmdProcesar() const { return cmdProcesar_; }
  QPushButton* cmdResumen() const { return cmdResumen_; }
  QPushButton* cmdDetallado() const { return cmdDetallado_; }
  QPushButton* cmdGrafico() const { return cmdGrafico_; }
  QPushButton* cmdEstablecimiento() const { return cmdEstablecimiento_; }
  QPushButton* cmdSalir() const { return cmdSalir_; }

 private:
  SummaryLevel level() const;
  // The selection grid emptied and filled with the rows of `rows_for`, coloured.
  void fill_selection(SummaryLevel rows_for);
  void grillacolor();
  void mark_all(bool marked);
  // The summary grid by network (1) or by the chosen option's level (2).
  void filtracombo(int by);
  void mensver(bool shown, std::string_view text = {});
  void procesar();
  void workbooks(bool chart);
  void detallado();

  Session& session_;
  CommandStarter start_command_;
  DetailOpener open_detail_;
  ComparisonOpening opening_;
  BusyLabel busy_;
  QListWidget* lstArchivo_;
  QComboBox* cboAnio_;
  QRadioButton* optLevel_[3];
  QComboBox* cboVacuna_;
  QSpinBox* spnDe_;
  QSpinBox* spnA_;
  QTableWidget* grdResumen_;
  QLineEdit* txtVacunado_;
  QLineEdit* txtConsumido_;
  QTableWidget* grdSeleccion_;
  QLabel* lblBusy_;
  QLabel* imgBusy_;
  QPushButton* cmdProcesar_;
  QPushButton* cmdResumen_;
  QPushButton* cmdDetallado_;
  QPushButton* cmdGrafico_;
  QPushButton* cmdEstablecimiento_;
  QPushButton* cmdSalir_;
};

}  // namespace vok::talvero
