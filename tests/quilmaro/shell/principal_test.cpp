/*
 * Drives the period step and the DISA list of an opened session through the form's handlers and
 * checks what they leave behind. The year and month handlers write the choice into session.state;
 * btnPeriodo reads it, looks for the month's two tables, and either copies them or refuses with a
 * message. A test therefore puts its tables on disk first, then chooses, then confirms, and reads
 * the outcome from the files, ui.messages and session.state. The fixture has already run the
 * opening sequence over a fresh temporary folder.
 */
#include "quilmaro/shell/principal.h"

#include <gtest/gtest.h>

#include "platform/dbf/compare.h"
#include "platform/dbf/table.h"
#include "register/tables.h"
#include "tests/quilmaro/shell/quilmaro_fixture.h"
#include "tests/support/file_bytes.h"

namespace vok::quilmaro::testing {
namespace {

namespace fs = std::filesystem;

class PrincipalTest : public OpenedQuilmaroTest {
 protected:
  // Year before month: a change of year resets the month, so the other order would confirm month
  // 0.
  void choose(std::string_view year, int month) {
    ComboAnio_changed(session.state, year);
    ComboMes_changed(session.state, month);
  }
  // A September 2019 whose record table has a row marked deleted between two live ones.
  void write_september() {
    fixtures::write_month(base(), 2019, 9,
                          {fixtures::rec("fichafam=HC1"), fixtures::rec("fichafam=HC2"), fixtures::rec("fichafam=HC3")},
                          {fixtures::page("num_pag=1")});
    // Rows count from 0, so row 1 is HC2. The mark leaves the row in the file, which lets the copy
    // test tell a skipped row from one that was never there.
    dbf::Table t = dbf::Table::open(base() / "voka0919.dbf", dbf::Access::Exclusive);
    t.set_deleted(1, true);
  }
  // Trims the blanks that pad a stored text to its field width, so the results compare equal to
  // plain literals such as "HC1".
  std::vector<std::string> fichafam(const fs::path& table) {
    const dbf::Table t = dbf::Table::open(table, dbf::Access::ReadOnly);
    const dbf::Field f = t.field("fichafam");
    std::vector<std::string> out;
    t.scan([&](const dbf::Row& r) { out.emplace_back(dbf::trim_right(r.text(f))); });
    return out;
  }
};

TEST_F(PrincipalTest, ConfirmarCopiesTheMonthAndLeavesTheLiveTablesAsTheyWere) {
  write_september();
  // Copies that an earlier run left, stale: replaced, never put back.
  fs::create_directories(base() / "stale");
  // Built in a folder of its own because write_month uses the live file names; in base() it would
  // overwrite the September tables just written.
  fixtures::write_month(base() / "stale", 2019, 9, {fixtures::rec("fichafam=OLD")}, {});
  fs::rename(base() / "stale/voka0919.dbf", base() / "voka0919_original.dbf");
  fs::rename(base() / "stale/vok10919.dbf", base() / "vok10919_original.dbf");
  // Taken after the deletion mark and before the confirmation, so the later comparison covers each
  // byte, the mark included.
  const std::string voka = file_bytes::read(base() / "voka0919.dbf");
  const std::string vok1 = file_bytes::read(base() / "vok10919.dbf");

  choose("2019", 9);
  btnPeriodo(session);

  const State& s = session.state;
  // The name is a prefix, the month in two digits and the last two digits of the year: 9 and 2019
  // give 0919.
  EXPECT_EQ(s.nombrevok1, "vok10919");
  EXPECT_EQ(s.nombrevoka, "voka0919");
  EXPECT_EQ(s.valormes, "Setiembre");
  EXPECT_EQ(file_bytes::read(base() / "voka0919.dbf"), voka);
  EXPECT_EQ(file_bytes::read(base() / "vok10919.dbf"), vok1);
  // HC2 was marked deleted and is left out; OLD is gone because the stale copy was replaced, not
  // added to.
  EXPECT_EQ(fichafam(base() / "voka0919_original.dbf"), (std::vector<std::string>{"HC1", "HC3"}));
  const dbf::Table copy = dbf::Table::open(base() / "voka0919_original.dbf", dbf::Access::ReadOnly);
  EXPECT_EQ(copy.version_byte(), 3);
  EXPECT_EQ(copy.record_count(), 2u);
  EXPECT_EQ(copy.fields(), dbf::Table::open(base() / "voka0919.dbf", dbf::Access::ReadOnly).fields());
  // A DBF file starts with its version byte, so this makes the same check on the page table as
  // version_byte() made on the records.
  EXPECT_EQ(file_bytes::read(base() / "vok10919_original.dbf")[0], 3);
  EXPECT_TRUE(ui.messages.empty());
  const PrincipalControls& c = s.principal;
  // With || inside EXPECT_FALSE one enabled control is enough to fail; the && below likewise needs
  // all four.
  EXPECT_FALSE(c.contPeriodo_enabled || c.ComboAnio_enabled || c.ComboMes_enabled || c.btnPeriodo_enabled);
  EXPECT_TRUE(c.contLocalizacion_enabled && c.ComboDisa_shown && c.ComboDisa_enabled && c.btnLocalizacion_shown);
  EXPECT_TRUE(fs::is_directory(root() / "Tablas Calidad/Indicadores"));
}

TEST_F(PrincipalTest, ConfirmarNamesTheMissingTableAndClearsTheLists) {
  write_september();
  // The page table vok10919 stays, so the last case gets past it and stops at the record table.
  fs::remove(base() / "voka0919.dbf");
  struct Case {
    std::string year;
    int month;
    std::string missing;
  };
  // Month 0, no choice made, gives "00" and so vok10019; 2018 and 12 give vok11218. Both tables
  // are absent in these two cases and one message names the page table, which shows that it is
  // looked for first.
  for (const Case& c : {Case{"2019", 0, "vok10019"}, Case{"2018", 12, "vok11218"}, Case{"2019", 9, "voka0919"}}) {
    ui.messages.clear();
    choose(c.year, c.month);
    btnPeriodo(session);
    ASSERT_EQ(ui.messages.size(), 1u) << c.missing;
    EXPECT_EQ(ui.messages[0].text, "No existe el archivo " + c.missing + " - Proceda a verificar. Gracias");
    EXPECT_EQ(ui.messages[0].title, "Verificación de archivos");
    EXPECT_EQ(ui.messages[0].icon, ui::Icon::Exclamation);
    // The choice is emptied but the button stays enabled, so the user can choose again, as the
    // next round of this loop does.
    EXPECT_EQ(session.state.principal.ComboAnio, "");
    EXPECT_EQ(session.state.principal.ComboMes, 0);
    EXPECT_TRUE(session.state.principal.btnPeriodo_enabled);
    EXPECT_FALSE(session.state.principal.contLocalizacion_enabled);
  }
}

TEST_F(PrincipalTest, ConfirmarRefusesARecordTableLaidOutOtherwiseAndCopiesNothing) {
  struct Case {
    std::vector<dbf::FieldDef> fields;
    std::string refusal;
  };
  // Renaming takes the name codigo1 away; swapping keeps both names but trades positions 18 and
  // 21. The second case shows that a field must stand in its place, not just exist.
  for (const Case& c : {Case{fixtures::voka_fields_renamed("codigo1", "codigo_1"),
                             "El archivo voka0919.dbf no tiene el campo codigo1"},
                        Case{fixtures::voka_fields_swapped("codigo1", "codigo2"),
                             "El campo codigo1 del archivo voka0919.dbf está en la posición 21, no en la 18"}}) {
    ui.messages.clear();
    // The page table keeps its proper layout, so the refusal can come from the record table alone.
    // Each round writes the month again with its own fields.
    fixtures::write_month_laid_out(base(), 2019, 9, {fixtures::rec("fichafam=HC1")}, {fixtures::page("num_pag=1")},
                                   c.fields, reg::vok1_fields());
    choose("2019", 9);
    btnPeriodo(session);
    ASSERT_EQ(ui.messages.size(), 1u) << c.refusal;
    EXPECT_EQ(ui.messages[0].text, c.refusal);
    EXPECT_EQ(ui.messages[0].title, "Verificación de archivos");
    // Neither table is copied: the page table is checked, and copied, with the records.
    EXPECT_FALSE(fs::exists(base() / "vok10919_original.dbf"));
    EXPECT_FALSE(fs::exists(base() / "voka0919_original.dbf"));
    EXPECT_EQ(session.state.principal.ComboAnio, "");
    EXPECT_FALSE(session.state.principal.contLocalizacion_enabled);
  }
}

TEST_F(PrincipalTest, ChangingTheYearClearsTheMonth) {
  choose("2019", 9);
  // Drops the 9 chosen before, so the confirmation works with month 0 of 2018. No such table
  // exists, yet nombrevok1 already holds the name that was looked for.
  ComboAnio_changed(session.state, "2018");
  btnPeriodo(session);
  EXPECT_EQ(session.state.nombrevok1, "vok10018");
}

TEST_F(PrincipalTest, AMissingMonthFolderIsMadeAndTold) {
  // Drive C is mapped to the temporary folder, so this path becomes VOK/NUEVA under dir, which
  // doesn't exist yet.
  desktop.chosen = "C:\\VOK\\NUEVA\\";
  cmdRuta(session, desktop);
  choose("2019", 9);
  btnPeriodo(session);
  EXPECT_TRUE(fs::is_directory(dir / "VOK/NUEVA"));
  // One message: the confirmation ends once the folder is made and doesn't go on to report the
  // missing tables too.
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text, "Ingrese las tablas VOK de 2019 donde correspondan.");
  EXPECT_EQ(ui.messages[0].title, "Creación de carpeta VOK");
  EXPECT_EQ(ui.messages[0].icon, ui::Icon::Exclamation);
  EXPECT_TRUE(session.state.principal.contPeriodo_enabled && session.state.principal.btnPeriodo_enabled);
}

TEST_F(PrincipalTest, ACancelledFolderDialogKeepsTheFolderAndOpensThePeriodGroup) {
  // Both values are set against what the handler should leave, so its reset shows. desktop.chosen
  // stays unset, which is how the recorder answers a cancelled dialog.
  session.state.bandindex = true;
  session.state.principal.ComboAnio_enabled = false;
  cmdRuta(session, desktop);
  EXPECT_EQ(session.state.lruta, std::string(kRutabase));
  EXPECT_FALSE(session.state.bandindex);
  EXPECT_TRUE(session.state.principal.ComboAnio_enabled);
}

TEST_F(PrincipalTest, ChoosingADisaKeepsItsCodeAndFocusOnTheGroupClearsTheChoice) {
  const std::vector<DisaEntry> loaded = session.state.principal.ComboDisa_items;
  ASSERT_EQ(loaded.size(), 2u);
  fs::remove(establecimientos() / "Final.dbf");  // what the list shows was read at start
  ComboDisa_chosen(session.state, "34");
  EXPECT_EQ(session.state.principal.ComboDisa, "34");
  EXPECT_EQ(session.state.valordisa, "34");
  EXPECT_EQ(session.state.principal.ComboDisa_items, loaded);
  ComboDisa_cleared(session.state);
  EXPECT_EQ(session.state.principal.ComboDisa, "");
  // The loaded codes are 34 and 07; a code outside the list leaves valordisa empty.
  ComboDisa_chosen(session.state, "99");
  EXPECT_EQ(session.state.valordisa, "");
}

}  // namespace
}  // namespace vok::quilmaro::testing
