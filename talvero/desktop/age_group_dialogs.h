#pragma once
// The age-group windows: the chooser `hetareox`, the range editor `hetareo` and its record
// dialog `hetareo1`. What they do to the settings and to etareo is in
// talvero/filters/age_groups.h; these only show it.

#include <QDialog>
#include <array>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "talvero/filters/age_groups.h"
#include "talvero/state/session.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class QTableView;

namespace vok::talvero {

// Runs hetareox modally over `parent` (may be null), and from it hetareo and hetareo1; then
// the chooser's closing step (close_age_group_chooser). Throws what the dialogs' work met
// (dbf::TableError naming etareo.dbf), after closing them.
void open_age_group_chooser(Session& session, QWidget* parent);
// Runs hetareo modally for `argument` (digit, ";", name). Throws as AgeGroupEditor does.
void open_age_group_editor(Session& session, std::string_view argument, QWidget* parent);
// Runs hetareo1 modally on the editor's current row.
void open_age_group_record(AgeGroupEditor& editor, QWidget* parent);

// A modal dialog whose buttons' errors close it and come out of run(), so that they reach
// the error box of the command that opened it instead of crossing Qt's event loop.
class GuardedDialog : public QDialog {
 public:
  using QDialog::QDialog;
  // exec(); then rethrows the error a button met.
  int run();

 protected:
  // Runs `work`; an exception closes the dialog rejected and is kept for run().
  void guarded(const std::function<void()>& work);

 private:
  std::exception_ptr error_;
};

// hetareox, caption "Grupos Etáreos".
//   chkGrupo1..9  under "Aplicar": one choice. Box 1 "ETAPAS DE VIDA (Grupo Etáreo
//                 Estandar)", the others the set's name or "<no definido>"; the box of
//                 _vmgrupoetareo checked and bold at opening. A click checks the box, clears
//                 the others and sets _vmgrupoetareo at once. A double-click on 2..9 opens
//                 the rename field over it.
//   txtNombre     the rename field: the name (empty for "<no definido>"), typed in capitals;
//                 losing the focus (or Enter) stores the trimmed text as the set's name and
//                 caption and hides the field.
//   cmdRango1..9  "..." under "Rangos", tool tip "Editar los rangos para el grupo etáreo":
//                 opens hetareo with the digit, ";" and the box's caption.
//   cmdCerrar     "Cerrar", also Esc.
class HetareoxDialog : public GuardedDialog {
 public:
  // Opens hetareo given its argument.
  using EditorOpener = std::function<void(const std::string& argument)>;

  // `session` must outlive the dialog. The closing step is open_age_group_chooser's.
  explicit HetareoxDialog(Session& session, QWidget* parent = nullptr);

  // Replaces open_age_group_editor() over this dialog.
  void set_editor_opener(EditorOpener opener) { open_editor_ = std::move(opener); }

  // What the controls do, for callers that drive the dialog without clicking.
  // REQUIRE: 1 <= digit <= 9 (start_rename: 2..9).
  void check_box(int digit);
  void start_rename(int digit);
  void finish_rename();
  void open_ranges(int digit);

  void done(int result) override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void show_box(int digit);

  Session& session_;
  std::array<QCheckBox*, kAgeGroupSets> chkGrupo_{};
  std::array<QPushButton*, kAgeGroupSets> cmdRango_{};
  QLineEdit* txtNombre_;
  QPushButton* cmdCerrar_;
  int renaming_ = 0;  // the box under the rename field, 0 while it is hidden
  EditorOpener open_editor_;
};

// hetareo, caption "Editor Grupo Etáreo: " + the name passed.
//   grdEtareo     the set's rows: "Cód.", "Descripción", "Abreviado", "Desde", "Hasta" (the
//                 bounds as " 5 D"); only "Abreviado" can be typed, and not in set 901; the
//                 current row highlighted
//   cmdAgregar, cmdEditar ("EDITAR"), cmdQuitar, cmdVerificar: disabled for set 901
//   cmdCerrar     "Cerrar", also Esc
class HetareoDialog : public GuardedDialog {
 public:
  // Opens hetareo1 on the editor's current row.
  using RecordOpener = std::function<void(AgeGroupEditor& editor)>;

  // `session` must outlive the dialog. Throws as AgeGroupEditor does.
  HetareoDialog(Session& session, std::string_view argument, QWidget* parent = nullptr);
  ~HetareoDialog() override;

  AgeGroupEditor& editor() { return *editor_; }
  // Replaces open_age_group_record() over this dialog.
  void set_record_opener(RecordOpener opener) { open_record_ = std::move(opener); }

  // The buttons' work, for callers that drive the dialog without clicking.
  void agregar();
  void editar();  // back to the first row when hetareo1 answered "OK" in argmensaje
  void quitar();
  void verificar();

 private:
  class ListModel;

  void refresh();

  Session& session_;
  std::unique_ptr<AgeGroupEditor> editor_;
  RecordOpener open_record_;
  ListModel* list_model_;
  QTableView* grdEtareo_;
  QPushButton* cmdAgregar_;
  QPushButton* cmdEditar_;
  QPushButton* cmdQuitar_;
  QPushButton* cmdVerificar_;
  QPushButton* cmdCerrar_;
};

// hetareo1, caption "Editando Grupo Etareo", on the editor's current row (filled, and
// argmensaje emptied, when it opens).
//   txtCodigo "Código:" read-only; txtDescripcion "Descripción:" capitals, 25 characters;
//   txtAbreviado "Abreviado:" capitals, 11; txtDesde "Desde:" capitals; txtHasta "Hasta:"
//   capitals, 3 (bounds as "11M")
//   cmdAceptar  "Aceptar": AgeGroupEditor::aceptar; a refused bound keeps the dialog open
//               with the focus on its field, else the dialog closes accepted
//   cmdCancelar "Cancelar", also Esc: closes without change
class Hetareo1Dialog : public GuardedDialog {
 public:
  // `editor` must outlive the dialog and have a current row in a set other than 901.
  explicit Hetareo1Dialog(AgeGroupEditor& editor, QWidget* parent = nullptr);

  void aceptar();

 private:
  AgeGroupEditor& editor_;
  QLineEdit* txtCodigo_;
  QLineEdit* txtDescripcion_;
  QLineEdit* txtAbreviado_;
  QLineEdit* txtDesde_;
  QLineEdit* txtHasta_;
  QPushButton* cmdAceptar_;
  QPushButton* cmdCancelar_;
};

}  // namespace vok::talvero
