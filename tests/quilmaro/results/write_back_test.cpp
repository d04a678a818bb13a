// Corrections in the results window and their write-back into the register's month tables.

#include <gtest/gtest.h>

#include <signal.h>

#include "platform/dbf/codepage.h"
#include "quilmaro/checks/general_checks.h"
#include "quilmaro/results/cobertura.h"
#include "quilmaro/shell/principal.h"
#include "tests/quilmaro/results/results_fixture.h"
#include "tests/support/child_process.h"
#include "tests/support/file_bytes.h"
#include "tests/support/register_builder.h"

namespace vok::quilmaro::testing {
namespace {

namespace fs = std::filesystem;
using fixtures::page;
using fixtures::rec;

// The result table's columns after the record's 40 that these tests need.
const std::vector<std::string> kGeneralesExtra = {"codif C1", "cod_servsa C6", "plaza C11", "t_error002 N1",
                                                  "t_error015 N1", "modified N1"};

// Follows a correction from the results window to the register. SetUp writes a month of four
// records and two pages and keeps their bytes; write_generales derives a result table from those
// records, and open_generales confirms the period, runs the report and opens the table for
// editing. Tests then store edits, which go into the report copy, and call btnGuardar, which
// matches rows to month records or pages. Results are compared with the kept bytes, so a stray
// change anywhere in a compared record or table shows up.
class WriteBackTest : public ResultsTest {
 protected:
  void SetUp() override {
    ResultsTest::SetUp();
    disa_accepted();
    // Line 1 alone on its key; lines 2 and 3 share one; two pages.
    month_files = fixtures::write_month(base(), 2019, 9,
                                        {rec("num_reg=1 fichafam=hc1 et=58"), rec("num_reg=2 fichafam=HC2A"),
                                         rec("num_reg=2 fichafam=HC2B"), rec("num_reg=1 num_pag=2 fichafam=HC3")},
                                        {page("num_pag=1"), page("num_pag=2")});
    // Taken before anything opens the tables for writing, so the first byte, which changes while a
    // table is held open, is the untouched one.
    original = file_bytes::read(month_files.voka);
    original_pages = file_bytes::read(month_files.vok1);
  }

  // Generales as the checks leave it: the month's records `order`, their page's care unit,
  // flags clear.
  void write_generales(const std::vector<uint32_t>& order, const std::string& table = "Generales.dbf") {
    write_rows(month() / table, kGeneralesExtra, {});
    dbf::Table out = dbf::Table::open(month() / table, dbf::Access::Exclusive);
    const dbf::Table voka = dbf::Table::open(month_files.voka, dbf::Access::ReadOnly);
    for (const uint32_t recno : order) {
      dbf::RecordBuffer r = out.blank_record();
      // The result table begins with the register's record layout, so a whole month record can be
      // laid over the start of the row. If the two layouts differed at the front, the values would
      // land in the wrong fields.
      r.bytes().replace(0, voka.record_length(), voka.row(recno).data(), voka.record_length());
      // The care unit isn't in the month record but in its page. This is the value both pages
      // hold, so an unedited row agrees with its page.
      r.set_text(out.field("cod_servsa"), "301101");
      out.append(r);
    }
  }

  // "Confirmar" for September 2019, the window on the same period, Generales chosen,
  // "Corregir".
  Browser& open_generales(int results_month = 9) {
    // The main window's period is always September; results_month sets only the results window's
    // period, so a test can make the two differ.
    ComboAnio_changed(session.state, "2019");
    ComboMes_changed(session.state, 9);
    btnPeriodo(session);
    window = std::make_unique<Cobertura>(session);
    window->ComboAnioCobertura_changed("2019");
    window->ComboMesCobertura_changed(results_month);
    window->btnConfirmar();
    Browser& b = window->browser();
    // EXPECT rather than ASSERT, because ASSERT returns without a value and can't be used in a
    // function that returns a reference. The reference points into window and ends with it.
    EXPECT_TRUE(b.categoria_chosen("1 Errores generales"));
    EXPECT_TRUE(b.tabla_chosen("Generales"));
    EXPECT_TRUE(b.corregir());
    return b;
  }

  // The month's record `recno` as the test expects it: the original with `fields` set.
  std::string expected_record(uint32_t recno, const std::vector<std::pair<std::string, std::string>>& fields) {
    const fs::path copy = dir / "expected.dbf";
    // The copy is rewritten from the kept bytes on each call, so neither earlier calls nor saves
    // to the live table affect the expected record.
    file_bytes::write(copy, original);
    const dbf::Table t = dbf::Table::open(copy, dbf::Access::ReadOnly);
    dbf::RecordBuffer r = t.read_record(recno);
    // Values are set as text exactly as given, so a caller passes them as stored: capitals, and
    // numbers padded to the field's width.
    for (const auto& [name, value] : fields) r.set_text(t.field(name), value);
    return r.bytes();
  }
  static std::string record_bytes(const fs::path& path, uint32_t recno) {
    const dbf::Table t = dbf::Table::open(path, dbf::Access::ReadOnly);
    return t.read_record(recno).bytes();
  }
  std::vector<std::string> messages() const {
    std::vector<std::string> out;
    for (const auto& m : ui.messages) out.push_back(m.text);
    return out;
  }

  fixtures::MonthFiles month_files;
  std::string original, original_pages;
  std::unique_ptr<Cobertura> window;
};

TEST_F(WriteBackTest, KeyColumnsStayLockedTypedLettersBecomeCapitalsAndTheRowShowsItsMessages) {
  write_generales({0, 3});
  {
    // Flags are set before the report runs, so they reach the copy the window shows. The table is
    // closed at the end of this block, before the report needs it.
    dbf::Table g = dbf::Table::open(month() / "Generales.dbf", dbf::Access::Exclusive);
    dbf::RecordBuffer r = g.read_record(0);
    r.set_integer(g.field("t_error015"), 1);
    r.set_integer(g.field("t_error002"), 1);
    g.write_record(0, r);
  }
  Browser& b = open_generales();
  for (const std::string_view key : kKeyFields) {
    EXPECT_FALSE(b.column_editable(key));
    // A key field is refused at the store itself and not just locked in the grid, since the key is
    // what finds the record again on saving.
    EXPECT_TRUE(b.store_row(1, {{std::string(key), "1"}}).has_value()) << key;
  }
  EXPECT_TRUE(b.column_editable("fichafam"));
  EXPECT_EQ(b.store_row(1, {{"edad", "ab"}}), "Valor no válido para edad: ab");
  // Window rows count from 1, table records from 0; with two rows, row 3 is the first one past the
  // end.
  EXPECT_EQ(b.store_row(3, {{"edad", "1"}}), "La tabla Generales no tiene la fila 3.");
  EXPECT_EQ(b.store_row(1, {{"fichafam", "peña"}, {"edad", "7"}}), std::nullopt);
  // The edit is stored in the report copy in Informes, not in the month's result table.
  const dbf::Table g = dbf::Table::open(informes() / "Generales.dbf", dbf::Access::ReadOnly);
  // Capitals must work beyond ASCII: the ñ becomes Ñ and is stored as one CP1252 byte.
  EXPECT_EQ(dbf::trim(g.row(0).text(g.field("fichafam"))), dbf::from_utf8("PEÑA", dbf::Codepage::CP1252));
  EXPECT_EQ(g.row(0).integer(g.field("modified")), 1);
  EXPECT_EQ(g.row(1).integer(g.field("modified")), 0);
  b.cell_moved(1);
  // One line per set flag, in order of the check number and not of the order in which the flags
  // were set.
  EXPECT_EQ(b.controls().Edit1,
            std::string(general_check_message(2)) + "\n" + std::string(general_check_message(15)) + "\n");
  b.cell_moved(2);
  EXPECT_EQ(b.controls().Edit1, "");
}

// The shown table stays open while it is shown, and the row messages read from it follow
// an edit stored into the copy after it was chosen.
TEST_F(WriteBackTest, TheRowMessagesFollowAnEditStoredWhileTheTableIsShown) {
  write_generales({0, 3});
  Browser& b = open_generales();
  // Reading the row once before the edit gives any stale text or buffer a chance to show in the
  // second read.
  b.cell_moved(2);
  EXPECT_EQ(b.controls().Edit1, "");
  ASSERT_EQ(b.store_row(2, {{"t_error002", "1"}}), std::nullopt);
  b.cell_moved(2);
  EXPECT_EQ(b.controls().Edit1, std::string(general_check_message(2)) + "\n");
}

TEST_F(WriteBackTest, OnlyTheChangedFieldsOfTheChangedRowsReachTheirOneRecord) {
  write_generales({0, 1, 2, 3});
  Browser& b = open_generales();
  ASSERT_EQ(b.store_row(1, {{"et", "80"}}), std::nullopt);
  // Of the two records sharing a key, the row of the second.
  ASSERT_EQ(b.store_row(3, {{"fichafam", "hc2c"}}), std::nullopt);
  // A row changed back to its values is no change.
  ASSERT_EQ(b.store_row(4, {{"fichafam", "X"}}), std::nullopt);
  ASSERT_EQ(b.store_row(4, {{"fichafam", "HC3"}}), std::nullopt);
  const fs::path backups = root() / "Respaldos";
  bool backup_first = false;
  const WriteBackResult r = window->btnGuardar({.after_each_write = [&](uint32_t written) {
    // At the first write the backup must already exist and equal the month table as it was. A
    // backup made later would contain the change it is meant to undo.
    if (written == 1) backup_first = fs::exists(backups) && file_bytes::read(fs::directory_iterator(backups)->path()) == original;
  }});
  EXPECT_TRUE(backup_first);
  // Rows 1 and 3; row 4 ended on its old value and isn't written or counted.
  EXPECT_EQ(r.voka_written, 2u);
  EXPECT_EQ(r.vok1_written, 0u);
  EXPECT_EQ(record_bytes(month_files.voka, 0), expected_record(0, {{"et", "80"}}));
  EXPECT_EQ(record_bytes(month_files.voka, 1), expected_record(1, {}));
  EXPECT_EQ(record_bytes(month_files.voka, 2), expected_record(2, {{"fichafam", "HC2C"}}));
  EXPECT_EQ(record_bytes(month_files.voka, 3), expected_record(3, {}));
  EXPECT_EQ(file_bytes::read(month_files.voka)[0], original[0]);  // the register's marker put back
  EXPECT_EQ(file_bytes::read(month_files.vok1), original_pages);
  // A box for each table, the page table's also when it received nothing; no progress text beside them.
  ASSERT_GE(ui.messages.size(), 2u);
  // The report showed boxes of its own earlier, so only the last two are the save's.
  const std::vector<fixtures::RecordingUi::Message> boxes(ui.messages.end() - 2, ui.messages.end());
  EXPECT_EQ(boxes[0].text, "Cambios guardados en C:\\VOK\\VOKV4\\VOKDAT\\voka0919.dbf .\nRegistros escritos: 2.");
  EXPECT_EQ(boxes[1].text, "Cambios guardados en C:\\VOK\\VOKV4\\VOKDAT\\vok10919.dbf .\nRegistros escritos: 0.");
  for (const auto& box : boxes) {
    EXPECT_EQ(box.title, "Revisión y corrección");
    EXPECT_EQ(box.status_beside, "");
  }
  EXPECT_FALSE(ui.statuses.empty());
  // A finished save empties the grid and the list of corrections, so the same edits can't be saved
  // a second time.
  EXPECT_TRUE(b.controls().grid.table.empty());
  EXPECT_FALSE(b.controls().btnGuardar.enabled || b.controls().btnCorregir.enabled);
  EXPECT_TRUE(b.corrections().empty());
}

TEST_F(WriteBackTest, RowsThatMatchNoOneRecordOrPageAreRefusedAndNamed) {
  // Window rows 1 to 4 are records 0, 1, 3 and 3. The last two share page 2, and the row appended
  // below becomes row 5.
  write_generales({0, 1, 3, 3});
  {
    // A row of a line the month lacks.
    dbf::Table g = dbf::Table::open(month() / "Generales.dbf", dbf::Access::Exclusive);
    dbf::RecordBuffer r = g.read_record(0);
    r.set_integer(g.field("num_reg"), 9);
    g.append(r);
  }
  Browser& b = open_generales();
  ASSERT_EQ(b.store_row(1, {{"cod_servsa", "401101"}}), std::nullopt);  // page 1 to one unit
  ASSERT_EQ(b.store_row(2, {{"dni", "x"}}), std::nullopt);  // a shared key whose record was changed meanwhile
  ASSERT_EQ(b.store_row(3, {{"cod_servsa", "111111"}}), std::nullopt);  // page 2 given two units
  ASSERT_EQ(b.store_row(4, {{"cod_servsa", "222222"}}), std::nullopt);
  ASSERT_EQ(b.store_row(5, {{"et", "1"}}), std::nullopt);
  {
    dbf::Table voka = dbf::Table::open(month_files.voka, dbf::Access::Exclusive);
    // Changed after the report made its copy, so row 2's values before the edit fit neither of the
    // two records with its key.
    voka.replace(1, voka.field("fichafam"), [&](dbf::RecordBuffer& r) { r.set_text(voka.field("fichafam"), "OTRA"); });
  }
  // Taken after that outside change, which the save has to leave as it is.
  const std::string voka_before = file_bytes::read(month_files.voka);
  const WriteBackResult r = window->btnGuardar();
  // Rows 2 to 5 are refused, each for the reason listed below. Row 1 still goes through: a refusal
  // holds back its own row, not the whole save.
  EXPECT_EQ(r.refused_rows, 4u);
  EXPECT_EQ(r.vok1_written, 1u);
  EXPECT_EQ(file_bytes::read(month_files.voka), voka_before);
  const dbf::Table pages = dbf::Table::open(month_files.vok1, dbf::Access::ReadOnly);
  EXPECT_EQ(dbf::trim(pages.row(0).text(pages.field("cod_servsa"))), "401101");
  // Rows 3 and 4 ask for different units, so neither wins and page 2 keeps its old one.
  EXPECT_EQ(dbf::trim(pages.row(1).text(pages.field("cod_servsa"))), "301101");
  const std::vector<std::string> m = messages();
  ASSERT_GE(m.size(), 2u);
  EXPECT_EQ(m[m.size() - 2], "Cambios guardados en C:\\VOK\\VOKV4\\VOKDAT\\vok10919.dbf .\nRegistros escritos: 1.");
  EXPECT_EQ(m.back(),
            "Filas no guardadas (cod_2000, ano, mes, nom_lote, num_pag, num_reg):\n"
            "Generales, fila 2: 000006208 2019 9 001 1 2: varios registros del mes tienen esa clave y ninguno, o más "
            "de uno, coincide con la fila antes de corregirla\n"
            "Generales, fila 3: 000006208 2019 9 001 2 1: filas de una misma hoja dan unidades (cod_servsa) distintas\n"
            "Generales, fila 4: 000006208 2019 9 001 2 1: filas de una misma hoja dan unidades (cod_servsa) distintas\n"
            "Generales, fila 5: 000006208 2019 9 001 1 9: ningún registro del mes tiene esa clave");
}

TEST_F(WriteBackTest, RowsOfAnotherMonthThanTheConfirmedOneRefuseTheSave) {
  write_generales({0});
  fs::create_directories(root() / "Tablas Calidad/Agosto2019");
  // The same rows placed in August's folder, so the results window has something to show for a
  // month other than the confirmed one.
  fs::copy_file(month() / "Generales.dbf", root() / "Tablas Calidad/Agosto2019/Generales.dbf");
  Browser& b = open_generales(8);
  ASSERT_EQ(b.store_row(1, {{"et", "80"}}), std::nullopt);
  const WriteBackResult r = window->btnGuardar();
  EXPECT_TRUE(r.refused_period);
  EXPECT_EQ(messages().back(),
            "Las filas mostradas son de Agosto 2019 y no del mes confirmado en la ventana principal (voka0919.dbf): no "
            "se guardó ningún cambio.");
  EXPECT_EQ(file_bytes::read(month_files.voka), original);
  // The period is checked before the backup, so a refused save doesn't even create the folder.
  EXPECT_FALSE(fs::exists(root() / "Respaldos"));
  EXPECT_FALSE(b.corrections().empty());  // kept, and told again when the window closes
  window->close();
  EXPECT_EQ(messages().back(),
            "1 filas corregidas no se guardaron en el registro: sus correcciones quedan solo en las tablas de "
            "resultados.");
}

TEST_F(WriteBackTest, ASaveKilledMidwayLeavesEachRecordOldOrNew) {
  write_generales({0, 1, 3});
  Browser& b = open_generales();
  ASSERT_EQ(b.store_row(1, {{"et", "80"}}), std::nullopt);
  ASSERT_EQ(b.store_row(2, {{"sexo", "m"}}), std::nullopt);
  ASSERT_EQ(b.store_row(3, {{"dia", "9"}}), std::nullopt);
  // The save runs in a child process. Its writes to disk remain after the kill, while this process
  // keeps its own window and corrections unchanged.
  const int status = fixtures::child_status([&] {
    window->btnGuardar({.after_each_write = [](uint32_t written) {
      // SIGKILL can't be caught, so no destructor or cleanup of the save runs after the second
      // write.
      if (written == 2) raise(SIGKILL);
    }});
  });
  ASSERT_TRUE(WIFSIGNALED(status));
  // What each record would hold after a full save. Record 2 is in no shown row, so its new and old
  // forms are the same; dia is two wide, hence " 9".
  const std::vector<std::string> after = {expected_record(0, {{"et", "80"}}), expected_record(1, {{"sexo", "M"}}),
                                          expected_record(2, {}), expected_record(3, {{"dia", " 9"}})};
  const dbf::Table voka = dbf::Table::open(month_files.voka, dbf::Access::ReadOnly);
  ASSERT_EQ(voka.record_count(), 4u);
  int changed = 0;
  for (uint32_t i = 0; i < 4; ++i) {
    const std::string now = voka.read_record(i).bytes();
    const std::string old = expected_record(i, {});
    // A record must match one of the two forms as a whole; a mixture of old and new bytes fails
    // both comparisons.
    EXPECT_TRUE(now == old || now == after[i]) << i;
    changed += now != old;
  }
  // Three records had corrections and the kill came after the second write.
  EXPECT_EQ(changed, 2);
  // The killed save left the table marked open; the next start closes it and says so, and
  // removes a backup copy a kill had cut short.
  EXPECT_EQ(file_bytes::read(month_files.voka)[0], '\x03');
  const fs::path cut_short = root() / "Respaldos" / "voka0919_20261228-000000.dbf.~99_1";
  // Stands for a backup whose copying was cut off; the next start must remove it.
  file_bytes::write(cut_short, "part");
  ui.statuses.clear();
  open();
  EXPECT_FALSE(fs::exists(cut_short));
  EXPECT_EQ(file_bytes::read(month_files.voka)[0], original[0]);
  ASSERT_FALSE(ui.statuses.empty());
  EXPECT_EQ(ui.statuses.front(), "Se restableció el primer byte de " + month_files.voka.string() +
                                     ", que una ejecución interrumpida dejó marcada como abierta");
}

TEST_F(WriteBackTest, ASaverThatCantHoldTheMonthTableChangesNothingAndGoesToTheErrorBox) {
  write_generales({0, 1});
  Browser& b = open_generales();
  ASSERT_EQ(b.store_row(1, {{"et", "80"}}), std::nullopt);
  // One correction goes to the record table and one to the page table, so the save needs both.
  ASSERT_EQ(b.store_row(2, {{"cod_servsa", "401101"}}), std::nullopt);
  // The second round matters most: with the page table held, the record table must stay untouched
  // too, so both have to be taken before either is written.
  for (const fs::path& held : {month_files.voka, month_files.vok1}) {
    SCOPED_TRACE(held.string());
    const std::string voka_before = file_bytes::read(month_files.voka), vok1_before = file_bytes::read(month_files.vok1);
    {
      // Another program saving into the same month holds this table.
      const dbf::Table other = dbf::Table::open(held, dbf::Access::Exclusive);
      // A plain try block, because the test also checks that the error names the table that was
      // held.
      try {
        window->btnGuardar();
        ADD_FAILURE() << "the save went on";
      } catch (const dbf::TableError& e) {
        EXPECT_EQ(e.path(), held);
      }
    }
    EXPECT_EQ(file_bytes::read(month_files.voka), voka_before);
    EXPECT_EQ(file_bytes::read(month_files.vok1), vok1_before);
    EXPECT_FALSE(fs::exists(root() / "Respaldos"));
    // A failed save keeps the corrections, which is what lets the save after the loop succeed
    // without new edits.
    EXPECT_FALSE(b.corrections().empty());
  }
  // Once the other program is done, the same corrections save.
  const WriteBackResult r = window->btnGuardar();
  EXPECT_EQ(r.voka_written, 1u);
  EXPECT_EQ(r.vok1_written, 1u);
  // Both tables get their first byte back, also after the two failed attempts.
  EXPECT_EQ(file_bytes::read(month_files.voka)[0], original[0]);
  EXPECT_EQ(file_bytes::read(month_files.vok1)[0], original_pages[0]);
}

}  // namespace
}  // namespace vok::quilmaro::testing
