#pragma once
// The age-range dialog `hedad`: a lower and an upper age with their units, handed back as
// an age-range result (talvero/filters/age_range.h holds the logic).

#include <QDialog>
#include <string>

#include "platform/ui/user_interface.h"
#include "talvero/filters/age_range.h"

class QComboBox;
class QLineEdit;
class QPushButton;

namespace vok::talvero {

// Caption "Seleccionar Rango Edad"; modal, centred on its parent (or the screen), always on
// top, without minimise and maximise buttons. Each time it becomes the active window (and
// at construction) the boxes are loaded from the two bounds (AgeRangeForm::load).
//   "Desde:"  txtEdadIni, cboTipoIni   number box of two digits, unit list "A", "M", "D"
//   "Hasta:"  txtEdadFin, cboTipoFin   the same for the upper bound
//   cmdAceptar   "Aceptar": AgeRangeForm::aceptar; a refusal is shown with ui.status_wait
//                and its control takes the focus; else creturn() is the age-range text and
//                the dialog closes accepted
//   cmdCancelar  "Cancelar", also Esc and the close control: closes rejected, creturn() empty
class AgeRangeDialog : public QDialog {
 public:
  // `edad_ini` and `edad_fin` are the bounds _vm_fm_EdadIni and _vm_fm_EdadFin in encoded
  // age (0 for none). `ui` must outlive the dialog.
  AgeRangeDialog(ui::UserInterface& ui, int edad_ini, int edad_fin, QWidget* parent = nullptr);

  // "  1;199"; empty until "Aceptar" succeeds.
  const std::string& creturn() const { return creturn_; }

  // What "Aceptar" does, for callers that drive the dialog without clicking.
  void aceptar();

 protected:
  void changeEvent(QEvent* event) override;

 private:
  QWidget* control(AgeRangeField which) const;
  AgeRangeForm shown_form() const;
  void load();

  ui::UserInterface& ui_;
  int edad_ini_;
  int edad_fin_;
  std::string creturn_;
  QLineEdit* txtEdadIni_;
  QComboBox* cboTipoIni_;
  QLineEdit* txtEdadFin_;
  QComboBox* cboTipoFin_;
  QPushButton* cmdAceptar_;
  QPushButton* cmdCancelar_;
};

// Runs the dialog modally over `parent` (may be null) and returns its result: the empty text
// when it was cancelled.
std::string open_age_range_dialog(ui::UserInterface& ui, int edad_ini, int edad_fin, QWidget* parent);

}  // namespace vok::talvero
