#pragma once
// The period dialog `hperiodo`: the year and the two dates of the report period, over a
// PeriodForm that holds the logic.

#include <QDialog>

#include "platform/ui/user_interface.h"
#include "talvero/filters/period.h"
#include "talvero/state/state.h"

class QLineEdit;
class QPushButton;

namespace vok::talvero {

// Caption "Seleccionar Periodo"; modal, centred on its parent (or the screen), always on
// top, without minimise and maximise buttons.
//   "Año/Periodo:" txtAnno      four digit places; leaving it moves both dates to the
//                               typed year (PeriodForm::txtAnno_valid)
//   "De:"          txtFechaIni  the start date, typed as dd-mm-yyyy
//   "A:"           txtFechaFin  the end date, typed as dd-mm-yyyy
//   cmdAceptar     "Aceptar": PeriodForm::aceptar; a refusal is shown with ui.status (no
//                  waiting) and its field takes the focus; else the dialog closes accepted
//                  (the result "OK") with the period stored in the settings
//   cmdCancelar    "Cancelar", also Esc: closes rejected, the settings as loaded
// Enter in a field moves to the next one, as Tab does; Enter on a button presses it.
class PeriodDialog : public QDialog {
 public:
  // Loads the form (which may default the period, see PeriodForm). `settings` and `ui`
  // must outlive the dialog; `current_year` is the computer's year.
  PeriodDialog(Settings& settings, ui::UserInterface& ui, int current_year, QWidget* parent = nullptr);

  // What the controls do, for callers that drive the dialog without events.
  void txtAnno_valid();
  void aceptar();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QLineEdit* field(PeriodField which) const;
  // Copies the window's texts into the form, and back.
  void read_fields();
  void show_fields();

  PeriodForm form_;
  ui::UserInterface& ui_;
  QLineEdit* txtAnno_;
  QLineEdit* txtFechaIni_;
  QLineEdit* txtFechaFin_;
  QPushButton* cmdAceptar_;
  QPushButton* cmdCancelar_;
};

// Runs the period dialog modally over `parent` (may be null); true when it closed with
// "OK", the new period then stored in _vmfechaini and _vmfechafin.
bool open_period_dialog(Settings& settings, ui::UserInterface& ui, int current_year, QWidget* parent);

}  // namespace vok::talvero
