#pragma once
// The comparison's detail window `detaqotajux`, "Detalle de vacunas aplicadas e insumos.":
// establishments found by part of their name in dbfmedesta, and one establishment's months for
// every vaccine or one, with their totals. It reads and never writes.

#include <QDialog>

#include <functional>
#include <string_view>

#include "talvero/state/session.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace vok::talvero {

class DetaqotajuxDialog final : public QDialog {
 public:
  using CommandStarter = std::function<void(std::string_view name, const std::function<void()>& work)>;

  // Modal, centred, without minimise and maximise buttons; both grids empty, the vaccine combo
  // on "Seleccione..." and the descriptions of medicamento.
  //   "Buscar" beside the search, Enter in it: the establishments whose name holds the text,
  //       whatever vaccine is chosen; the detail emptied, the totals kept
  //   double click or Enter in the establishment grid, a vaccine chosen, the second "Buscar":
  //       the detail of the current establishment and its totals
  //   "Salir", Esc: closes the window
  // REQUIRES: `session` outlives the dialog.
  DetaqotajuxDialog(Session& session, CommandStarter start_command, QWidget* parent = nullptr);

  // The controls, for the program's own tests.
  QLineEdit* txtBuscar() const { return txtBuscar_; }
  QPushButton* cmdBuscar() const { return cmdBuscar_; }
  QTableWidget* grdEstablecimiento() const { return grdEstablecimiento_; }
  QComboBox* cboVacuna() const { return cboVacuna_; }
  QPushButton* cmdDetalle() const { return cmdDetalle_; }
  QTableWidget* grdDetalle() const { return grdDetalle_; }
  QLineEdit* txtQota() const { return txtQota_; }
  QLineEdit* txtJux() const { return txtJux_; }
  QLineEdit* txtRendimiento() const { return txtRendimiento_; }
  QPushButton* cmdSalir() const { return cmdSalir_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void search();
  void detail();

  Session& session_;
  CommandStarter start_command_;
  QLineEdit* txtBuscar_;
  QPushButton* cmdBuscar_;
  QTableWidget* grdEstablecimiento_;
  QComboBox* cboVacuna_;
  QPushButton* cmdDetalle_;
  QTableWidget* grdDetalle_;
  QLineEdit* txtQota_;
  QLineEdit* txtJux_;
  QLineEdit* txtRendimiento_;
  QPushButton* cmdSalir_;
};

}  // namespace vok::talvero
