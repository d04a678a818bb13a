#pragma once
// The catalog picker dialogs: one window for every member of the family, showing a
// PickerModel. The logic (lists, search, return text) is the model's.

#include <QDialog>
#include <memory>
#include <string>

#include "talvero/filters/picker.h"
#include "talvero/state/state.h"

class QLineEdit;
class QPushButton;
class QTableView;

namespace vok::talvero {

// Caption of the picker's layout; modal, centred on the screen, always on top, without
// maximise and minimise buttons. The search box has the focus at opening; Enter on a
// button that has the focus presses it.
//   "Texto:"        label of the search box
//   txtTexto        search box: letters become capitals as typed, at most 12 characters;
//                   Enter presses cmdBuscar; Up and Down move the list's row and the
//                   focus into the list
//   cmdBuscar       "Buscar": searches the box's text; when rows remain the list takes the
//                   focus, else cmdSeleccionar is disabled and the box keeps the focus
//   cmdSeleccionar  "Seleccionar": the current row's return text becomes creturn(); the
//                   dialog closes accepted (over an empty list creturn() stays empty)
//   cmdCerrar       "Cerrar", also Esc and the window's close control: closes rejected,
//                   creturn() empty
//   grdLista        the list, read-only, whole rows, the current row highlighted; Enter or
//                   a double-click presses cmdSeleccionar while it is enabled
class PickerDialog : public QDialog {
 public:
  // Opens the picker's catalog (see PickerModel). `state` is read only here.
  // Throws dbf::TableError as PickerModel does.
  PickerDialog(const State& state, Picker picker, QWidget* parent = nullptr);
  ~PickerDialog() override;

  const PickerModel& model() const { return *model_; }
  // The return text: empty until "Seleccionar".
  const std::string& creturn() const { return creturn_; }

  // What the buttons do, for callers that drive the dialog without clicking.
  void buscar();
  void seleccionar();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  class ListModel;

  void show_current_row();

  std::unique_ptr<PickerModel> model_;
  std::string creturn_;
  ListModel* list_model_;
  QLineEdit* txtTexto_;
  QPushButton* cmdBuscar_;
  QPushButton* cmdSeleccionar_;
  QPushButton* cmdCerrar_;
  QTableView* grdLista_;
};

// Runs the picker modally over `parent` (may be null) and returns its return text: the
// empty text when it was closed without a choice. Throws dbf::TableError as PickerModel does.
std::string open_picker_dialog(const State& state, Picker picker, QWidget* parent);

}  // namespace vok::talvero
