// The age-group windows offscreen: chooser, range editor and record dialog.

#include "talvero/desktop/age_group_dialogs.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include "tests/talvero/framework/program_folder.h"

namespace vok::talvero::testing {
namespace {

// Datos\etareo.dbf (and its index) holding `rows` ("reporte|eta_cod|eta_desc|eta_abrev|eta_ed_ini|eta_ed_fin").
struct Etareo {
  explicit Etareo(const std::vector<std::string>& rows) {
    using dbf::FieldDef;
    // The character widths matter to the tests: the record dialog's limits of 25 and 11 letters
    // are those of eta_desc and eta_abrev.
    write_indexed(folder.datos() / "etareo.dbf",
                  {FieldDef::character("reporte", 3), FieldDef::numeric("eta_cod", 2),
                   FieldDef::character("eta_desc", 25), FieldDef::character("eta_abrev", 11),
                   FieldDef::numeric("eta_ed_ini", 3), FieldDef::numeric("eta_ed_fin", 3)},
                  rows, "eta_cod");
  }
  Session& session() { return folder.session; }
  Settings& settings() { return folder.session.state.settings; }

  ProgramFolder folder;
};

// Set 901 has one row, 904 has two and the other sets none, which the fallback test relies on. A
// bound is one number that carries its unit: the windows show 29 as 29 days, 51 as 1 month and 199
// as 99 years.
const std::vector<std::string> kRows = {"901|1|NIÑO (0-11 AÑOS)|NIÑO|1|111", "904|1|NEONATO|NEO|1|29",
                                        "904|2|LACTANTE|LACT|51|199"};

// A missing widget is reported by name and the null pointer is still returned, since the ASSERT_
// macros can't be used in a function that returns a value.
template <class T>
T* child(QWidget& dialog, const QString& name) {
  T* widget = dialog.findChild<T*>(name);
  EXPECT_NE(widget, nullptr) << name.toStdString();
  return widget;
}

// Compares the whole text, so a label of two lines has to be given with its line break.
bool has_label(QWidget& dialog, const QString& text) {
  for (const QLabel* label : dialog.findChildren<QLabel*>())
    if (label->text() == text) return true;
  return false;
}

QCheckBox* box(QWidget& dialog, int digit) { return child<QCheckBox>(dialog, QStringLiteral("chkGrupo%1").arg(digit)); }

TEST(AgeGroupChooserDialog, ShowsTheNineSetsWithTheChosenOneCheckedInBold) {
  Etareo f(kRows);
  // The names are indexed from 0 and the sets numbered from 1, so index 3 names set 4, the one
  // stored as "904".
  f.settings()._vmgrupoetareoN[3] = "ESCOLARES";
  f.settings()._vmgrupoetareo = "904";
  HetareoxDialog dialog(f.session());
  EXPECT_EQ(dialog.windowTitle(), "Grupos Etáreos");
  EXPECT_EQ(box(dialog, 1)->text(), "ETAPAS DE VIDA (Grupo Etáreo Estandar)");
  EXPECT_EQ(box(dialog, 4)->text(), "ESCOLARES");
  // Set 5 was given no name, so its box shows the placeholder.
  EXPECT_EQ(box(dialog, 5)->text(), "<no definido>");
  for (int digit = 1; digit <= 9; ++digit) {
    EXPECT_EQ(box(dialog, digit)->isChecked(), digit == 4) << digit;
    EXPECT_EQ(box(dialog, digit)->font().bold(), digit == 4) << digit;
    QPushButton* ranges = child<QPushButton>(dialog, QStringLiteral("cmdRango%1").arg(digit));
    EXPECT_EQ(ranges->text(), "...");
    EXPECT_EQ(ranges->toolTip(), "Editar los rangos para el grupo etáreo");
  }
  for (const char* text : {"Aplicar", "Rangos", "Definición de los Grupos Etáreos Personalizados",
                           "El Grupo Etareo con el check, es el que se aplicará en los\n"
                           "Reportes de Morbilidad, Procedimientos y Actividades."})
    EXPECT_TRUE(has_label(dialog, QString::fromUtf8(text))) << text;
  EXPECT_EQ(child<QPushButton>(dialog, "cmdCerrar")->text(), "Cerrar");
}

TEST(AgeGroupChooserDialog, AClickChoosesTheSetAtOnce) {
  Etareo f(kRows);
  HetareoxDialog dialog(f.session());
  // The second 6 would uncheck an ordinary check box; here exactly one set has to stay chosen. The
  // final 1 shows the check and the bold type moving away from 6.
  for (const int digit : {6, 6, 1}) {  // clicking the checked box keeps it checked
    box(dialog, digit)->click();
    // The setting is read right after the click, with the dialog still open: the choice doesn't
    // wait for closing.
    EXPECT_EQ(f.settings()._vmgrupoetareo, "90" + std::to_string(digit));
    for (int d = 1; d <= 9; ++d) {
      EXPECT_EQ(box(dialog, d)->isChecked(), d == digit);
      EXPECT_EQ(box(dialog, d)->font().bold(), d == digit);
    }
  }
}

TEST(AgeGroupChooserDialog, ADoubleClickRenamesTheSetInCapitals) {
  Etareo f(kRows);
  HetareoxDialog dialog(f.session());
  dialog.show();
  auto* name = child<QLineEdit>(dialog, "txtNombre");
  EXPECT_TRUE(name->isHidden());

  QTest::mouseDClick(box(dialog, 5), Qt::LeftButton);
  EXPECT_TRUE(name->isVisible());
  // The name field starts from the stored name, which is empty, and not from the "<no definido>"
  // on the box.
  EXPECT_EQ(name->text(), "");
  QTest::keyClicks(name, "  mis grupos ");
  // Capitals are made while typing, but the outer blanks stay until the name is stored; the check
  // after the focus is lost expects them trimmed.
  EXPECT_EQ(name->text(), "  MIS GRUPOS ");
  // The event is sent by hand, so storing the name doesn't depend on the window system moving the
  // real focus.
  QFocusEvent lost(QEvent::FocusOut);
  QApplication::sendEvent(name, &lost);
  EXPECT_TRUE(name->isHidden());
  EXPECT_EQ(f.settings()._vmgrupoetareoN[4], "MIS GRUPOS");
  EXPECT_EQ(box(dialog, 5)->text(), "MIS GRUPOS");

  dialog.start_rename(5);  // emptied: back to "<no definido>", and Esc closes
  EXPECT_EQ(name->text(), "MIS GRUPOS");
  name->clear();
  // Esc does two things here: it stores the emptied name, as losing the focus would, and closes
  // the whole dialog.
  QTest::keyClick(name, Qt::Key_Escape);
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(f.settings()._vmgrupoetareoN[4], "");
  EXPECT_EQ(box(dialog, 5)->text(), "<no definido>");
}

TEST(AgeGroupChooserDialog, TheRangeButtonsOpenTheEditorWithDigitAndCaption) {
  Etareo f(kRows);
  HetareoxDialog dialog(f.session());
  std::vector<std::string> opened;
  // Replaces the opening of the editor window with a recorder, so the clicks return at once and
  // the arguments can be compared.
  dialog.set_editor_opener([&](const std::string& argument) { opened.push_back(argument); });
  child<QPushButton>(dialog, "cmdRango7")->click();
  child<QPushButton>(dialog, "cmdRango1")->click();
  // The argument is the set's digit, a semicolon and the caption as shown on the box, placeholder
  // included.
  EXPECT_EQ(opened, (std::vector<std::string>{"7;<no definido>", "1;ETAPAS DE VIDA (Grupo Etáreo Estandar)"}));
}

TEST(AgeGroupChooserDialog, ClosingFallsBackTo901ForASetWithoutRows) {
  // Set 904 has rows in kRows and is kept; 905 has none, so closing puts 901 in its place.
  for (const auto& [chosen, after] : {std::pair{"904", "904"}, std::pair{"905", "901"}}) {
    Etareo f(kRows);
    f.settings()._vmgrupoetareo = chosen;
    // Has to be queued before the chooser opens, because that call returns only when the window is
    // closed. The timer fires once the chooser's own event loop runs.
    QTimer::singleShot(0, [] { QApplication::activeModalWidget()->close(); });
    open_age_group_chooser(f.session(), nullptr);
    EXPECT_EQ(f.settings()._vmgrupoetareo, after);
    EXPECT_TRUE(std::filesystem::exists(f.folder.datos() / "etareo.idx"));
  }
}

TEST(AgeGroupEditorDialog, ListsTheSetWithOnlyTheAbbreviationEditable) {
  Etareo f(kRows);
  // A set without rows can be opened too, and the title takes the text after the semicolon.
  HetareoDialog dialog(f.session(), "5;<no definido>");
  EXPECT_EQ(dialog.windowTitle(), "Editor Grupo Etáreo: <no definido>");

  HetareoDialog set4(f.session(), "4;ESCOLARES");
  QAbstractItemModel* list = child<QTableView>(set4, "grdEtareo")->model();
  // Only the two 904 rows of kRows are listed; the 901 row belongs to another set.
  ASSERT_EQ(list->rowCount(), 2);
  const char* const headers[] = {"Cód.", "Descripción", "Abreviado", "Desde", "Hasta"};
  // The row's bounds 51 and 199 appear as 1 month and 99 years, with the number padded to two
  // places.
  const char* const second[] = {"2", "LACTANTE", "LACT", " 1 M", "99 A"};
  for (int column = 0; column < 5; ++column) {
    EXPECT_EQ(list->headerData(column, Qt::Horizontal).toString(), QString::fromUtf8(headers[column]));
    EXPECT_EQ(list->index(1, column).data().toString(), second[column]);
    EXPECT_EQ(bool(list->flags(list->index(1, column)) & Qt::ItemIsEditable), column == 2);
  }
  // An edit in the grid has to reach the editor's own rows as well as the text the model gives
  // back.
  EXPECT_TRUE(list->setData(list->index(1, 2), QStringLiteral("LACTANTES")));
  EXPECT_EQ(set4.editor().rows()[1].eta_abrev, "LACTANTES");
  EXPECT_EQ(list->index(1, 2).data().toString(), "LACTANTES");
}

TEST(AgeGroupEditorDialog, TheStandardSetOnlyCloses) {
  Etareo f(kRows);
  HetareoDialog dialog(f.session(), "1;ETAPAS DE VIDA (Grupo Etáreo Estandar)");
  for (const char* name : {"cmdAgregar", "cmdEditar", "cmdQuitar", "cmdVerificar"})
    EXPECT_FALSE(child<QPushButton>(dialog, name)->isEnabled()) << name;
  EXPECT_EQ(child<QPushButton>(dialog, "cmdEditar")->text(), "EDITAR");
  EXPECT_TRUE(child<QPushButton>(dialog, "cmdCerrar")->isEnabled());
  QAbstractItemModel* list = child<QTableView>(dialog, "grdEtareo")->model();
  // Column 2 is the abbreviation, which can be edited in set 4 but not in the standard set.
  EXPECT_FALSE(list->flags(list->index(0, 2)) & Qt::ItemIsEditable);
  dialog.show();
  QTest::keyClick(&dialog, Qt::Key_Escape);
  EXPECT_FALSE(dialog.isVisible());
}

TEST(AgeGroupEditorDialog, TheButtonsMoveTheHighlightedRow) {
  Etareo f(kRows);
  HetareoDialog dialog(f.session(), "4;ESCOLARES");
  QTableView* grid = child<QTableView>(dialog, "grdEtareo");
  EXPECT_EQ(grid->currentIndex().row(), 0);

  child<QPushButton>(dialog, "cmdAgregar")->click();  // after 99 years: starts at 199
  ASSERT_EQ(grid->model()->rowCount(), 3);
  EXPECT_EQ(grid->currentIndex().row(), 2);
  EXPECT_EQ(grid->model()->index(2, 3).data().toString(), "99 A");

  // The added row starts at 199, where LACTANTE (51 to 199) ends, so the two ranges cross. The
  // highlight is expected on the later row, the one at fault.
  child<QPushButton>(dialog, "cmdVerificar")->click();
  EXPECT_EQ(grid->currentIndex().row(), 2);
  EXPECT_EQ(f.folder.ui.statuses.back(),
            "Rango inicial se cruza con uno ya definido o ya ha considerado, en un registro anterior");

  // Removes the highlighted third row; the highlight then goes to the first row, not to the
  // neighbour.
  child<QPushButton>(dialog, "cmdQuitar")->click();
  EXPECT_EQ(grid->model()->rowCount(), 2);
  EXPECT_EQ(grid->currentIndex().row(), 0);
  // Moving the highlight in the grid has to move the editor's current row too, since the buttons
  // act on that one.
  grid->setCurrentIndex(grid->model()->index(1, 0));
  EXPECT_EQ(dialog.editor().current(), 1u);
}

// EDITAR through the record dialog, driven without exec.
TEST(AgeGroupEditorDialog, EditarStoresTheRecordAndGoesBackToTheFirstRow) {
  Etareo f(kRows);
  HetareoDialog dialog(f.session(), "4;ESCOLARES");
  // The opener gets the editor already placed on the highlighted row. It fills and accepts a
  // record dialog directly, so no modal loop blocks the test.
  dialog.set_record_opener([](AgeGroupEditor& editor) {
    Hetareo1Dialog record(editor);
    child<QLineEdit>(record, "txtHasta")->setText("11M");
    child<QPushButton>(record, "cmdAceptar")->click();
  });
  QTableView* grid = child<QTableView>(dialog, "grdEtareo");
  // Starts on the second row, so that the return to the first one can be seen.
  grid->setCurrentIndex(grid->model()->index(1, 0));
  child<QPushButton>(dialog, "cmdEditar")->click();
  // Accepting leaves "OK" in the session; a refused or just opened dialog leaves it empty.
  EXPECT_EQ(f.folder.session.state.argmensaje, "OK");
  EXPECT_EQ(grid->currentIndex().row(), 0);
  EXPECT_EQ(grid->model()->index(1, 4).data().toString(), "11 M");
}

TEST(AgeGroupRecordDialog, ShowsTheCurrentRowWithTheFieldLimits) {
  Etareo f(kRows);
  AgeGroupEditor editor(f.session(), "4;ESCOLARES");
  // Set beforehand so that the check below proves the dialog's constructor clears an answer left
  // by an earlier one.
  f.folder.session.state.argmensaje = "OK";
  Hetareo1Dialog record(editor);
  EXPECT_EQ(record.windowTitle(), "Editando Grupo Etareo");
  EXPECT_EQ(f.folder.session.state.argmensaje, "");
  // 32767 is QLineEdit's own default, so those two fields have no limit set. A limit of 3 holds
  // two digits and the unit letter, as in "29D".
  const struct {
    const char* name;
    const char* text;
    int max_length;
  } fields[] = {{"txtCodigo", "1", 32767},
                {"txtDescripcion", "NEONATO", 25},
                {"txtAbreviado", "NEO", 11},
                {"txtDesde", " 1D", 32767},
                {"txtHasta", "29D", 3}};
  for (const auto& c : fields) {
    QLineEdit* edit = child<QLineEdit>(record, c.name);
    EXPECT_EQ(edit->text(), c.text) << c.name;
    EXPECT_EQ(edit->maxLength(), c.max_length) << c.name;
  }
  EXPECT_TRUE(child<QLineEdit>(record, "txtCodigo")->isReadOnly());
  for (const char* label : {"Código:", "Descripción:", "Abreviado:", "Desde:", "Hasta:"})
    EXPECT_TRUE(has_label(record, QString::fromUtf8(label))) << label;

  QLineEdit* description = child<QLineEdit>(record, "txtDescripcion");
  description->clear();
  QTest::keyClicks(description, "reci");
  // The accented letter goes in as a key event carrying its own text, to show that the change to
  // capitals covers letters outside ASCII: é has to become É.
  QKeyEvent e_acute(QEvent::KeyPress, Qt::Key_Eacute, Qt::NoModifier, QStringLiteral("é"));
  QApplication::sendEvent(description, &e_acute);
  QTest::keyClicks(description, "n nacido");
  EXPECT_EQ(description->text(), "RECIÉN NACIDO");
}

TEST(AgeGroupRecordDialog, ABadBoundIsRefusedWithTheFocusOnItsField) {
  // Each case has one bad bound just past its unit's limit: 12 months, where 11M is accepted
  // above, and 30 days, where 29D is a valid end. The other bound is well formed, so the message
  // and the focus can only come from the bad one.
  const struct {
    const char* desde;
    const char* hasta;
    const char* field;
    const char* message;
  } cases[] = {{"12M", "1A", "txtDesde", "Error en Formato de Edad: Desde"},
               {"1D", "30D", "txtHasta", "Error en Formato de Edad: Hasta"}};
  for (const auto& c : cases) {
    // A fresh fixture for each case keeps the status list to that case's single message.
    Etareo f(kRows);
    AgeGroupEditor editor(f.session(), "4;ESCOLARES");
    Hetareo1Dialog record(editor);
    record.show();
    child<QLineEdit>(record, "txtDesde")->setText(c.desde);
    child<QLineEdit>(record, "txtHasta")->setText(c.hasta);
    child<QPushButton>(record, "cmdAceptar")->click();
    EXPECT_EQ(f.folder.ui.statuses, std::vector<std::string>{c.message});
    EXPECT_EQ(record.focusWidget(), child<QLineEdit>(record, c.field));
    EXPECT_TRUE(record.isVisible());
    EXPECT_EQ(f.folder.session.state.argmensaje, "");
    // Nothing is stored in part: in the first case the end "1A" is well formed, yet the row keeps
    // its 29 because the start was refused.
    EXPECT_EQ(editor.rows()[0].eta_ed_fin, 29);
  }
}

TEST(AgeGroupRecordDialog, CancelarAndEscapeCloseWithoutChange) {
  for (const bool escape : {false, true}) {
    Etareo f(kRows);
    AgeGroupEditor editor(f.session(), "4;ESCOLARES");
    Hetareo1Dialog record(editor);
    record.show();
    child<QLineEdit>(record, "txtDescripcion")->setText("OTRO");
    if (escape)
      QTest::keyClick(&record, Qt::Key_Escape);
    else
      child<QPushButton>(record, "cmdCancelar")->click();
    EXPECT_FALSE(record.isVisible());
    EXPECT_EQ(record.result(), QDialog::Rejected);
    // A second editor on the same session shows what is stored, not just what the first one holds.
    // Only the digit picks the set; the caption "X" is arbitrary.
    EXPECT_EQ(AgeGroupEditor(f.session(), "4;X").rows()[0].eta_desc, "NEONATO");
  }
}

}  // namespace
}  // namespace vok::talvero::testing
