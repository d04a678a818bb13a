// The validation of a month: what it counts, tells, shows and returns.

#include "talvero/import/monthly/evaluar_tablas.h"

#include <gtest/gtest.h>

#include "platform/files/byte_io.h"
#include "tests/support/file_bytes.h"
#include "tests/talvero/import/monthly/import_folder.h"

namespace vok::talvero {
namespace {

namespace fs = std::filesystem;
using fixtures::page;
using fixtures::rec;
using testing::ImportFolder;
using testing::write_acceptance_month;

// Splits a message at its carriage returns. It starts with one empty line, so an empty text gives
// one line, and two returns in a row give an empty line between them.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines(1);
  for (char c : text) {
    if (c == '\r')
      lines.emplace_back();
    else
      lines.back() += c;
  }
  return lines;
}

TEST(EvaluarTablas, CountsTellsAndShowsTheObservedRecords) {
  // Both answers are tried because they change only the value returned; the records are shown and
  // the export is offered either way.
  for (const ui::Answer answer : {ui::Answer::Yes, ui::Answer::No}) {
    ImportFolder f;
    const MonthFiles month = write_acceptance_month(f);
    // Answers are used in the order of the questions: first whether to go on, then whether to
    // export.
    f.ui.answers = {answer, ui::Answer::No};

    // Yes returns the number of valid records, 1 of the 4, and No returns 0, which tells the
    // caller to import nothing.
    EXPECT_EQ(EvaluarTablas(f.session, f.month(), month), answer == ui::Answer::Yes ? 1u : 0u);

    ASSERT_EQ(f.ui.messages.size(), 2u);
    const auto& box = f.ui.messages[0];
    EXPECT_EQ(box.title, "Existen Registros Observados");
    EXPECT_EQ(box.icon, ui::Icon::Exclamation);
    EXPECT_EQ(box.buttons, ui::Buttons::YesNoDefaultNo);
    // The error lines count errors and not records: 1 + 1 + 0 + 3 makes 5 over 3 discarded
    // records, since one record can be counted in more than one line. The percentage is the valid
    // share of the total, 1 of 4.
    const std::vector<std::string> expected = {
        "TOTAL:          4. Registros VokA",
        "",
        "---> Errores en Plaza   :          1.",
        "---> Errores en Edad    :          1.",
        "---> Errores en Fecha   :          0.",
        "---> Otros Errores      :          3. (Financiador, Etnia, Establec, Servicio)",
        "------------------------------------------",
        "Registros Descartados :          3.",
        "Registros Válidos     :          1.  ( 25.00%)",
        "",
        "Se recomienda corregir las observaciones en el sistema VOK",
        "",
        "El Proceso seguidamente mostrará los Registros Observados...",
        "Aún así, Usted puede continuar con el proceso de acumulación",
        "descartando los registros observados. ¿Desea Continuar con el Proceso? ",
    };
    EXPECT_EQ(lines_of(box.text), expected);

    // Whatever the answer, the observed records are shown, the one without a page with a
    // blank staff code and care unit; then the export is offered.
    ASSERT_EQ(f.ui.browsed.size(), 1u);
    EXPECT_EQ(f.ui.browsed[0].title, "Registros Observados");
    EXPECT_EQ(f.ui.browsed_rows[0], (std::vector<std::string>{"2||", "3|12345678901|301101", "4|12345678901|301101"}));
    EXPECT_EQ(f.ui.messages[1].text, "¿Desea exportar los Registros Observados a MS Excel?");
    EXPECT_EQ(f.ui.messages[1].icon, ui::Icon::Question);
    EXPECT_EQ(f.ui.messages[1].buttons, ui::Buttons::YesNoDefaultNo);
    // The second answer was No, so no exported file is opened.
    EXPECT_TRUE(f.ui.opened.empty());
    // The observed-records table is gone.
    EXPECT_FALSE(fs::exists(f.ui.browsed[0].table));
  }
}

TEST(EvaluarTablas, ObservedRecordsCarryTheRecordsOwnFields) {
  ImportFolder f;
  const MonthFiles month = write_acceptance_month(f);
  // Sets which fields the recorded rows show; the values below come in this order.
  f.ui.browse_fields = {"cod_2000", "nom_lote", "num_pag", "num_reg", "ano", "mes", "dia", "establec", "servicio",
                        "fichafam", "dni", "edad", "tip_edad", "sexo", "fi", "et"};
  EvaluarTablas(f.session, f.month(), month);
  ASSERT_EQ(f.ui.browsed_rows.size(), 1u);
  // The third observed record, which is record 4 of its page. The empty place after HC0001 is its
  // blank dni, and the closing bar is followed by its blank et.
  EXPECT_EQ(f.ui.browsed_rows[0][2], "000006208|001|1|4|2019|3|15|X|Q|HC0001||30|A|F|1|");
}

TEST(EvaluarTablas, AMonthWithoutInvalidRecordsGoesStraightOn) {
  ImportFolder f;
  const MonthFiles month = f.write_month({rec("dia=2"), rec("dia=3")}, {page("")});
  // With nothing to report the count comes back without a question, so no answer has to be
  // prepared.
  EXPECT_EQ(EvaluarTablas(f.session, f.month(), month), 2u);
  EXPECT_TRUE(f.ui.messages.empty());
  EXPECT_TRUE(f.ui.browsed.empty());
}

TEST(EvaluarTablas, AnEmptyMonthGivesNothingToImportAndNoMessage) {
  ImportFolder f;
  const MonthFiles month = f.write_month({}, {page("")});
  // The same 0 that a refusal gives, so the returned value alone doesn't tell an empty month from
  // a declined one.
  EXPECT_EQ(EvaluarTablas(f.session, f.month(), month), 0u);
  EXPECT_TRUE(f.ui.messages.empty());
  EXPECT_TRUE(f.ui.browsed.empty());
}

TEST(EvaluarTablas, ReadsTheRegisterTablesAndPutsTheirMarkersBack) {
  for (const auto layout : {fixtures::MonthLayout::DBase, fixtures::MonthLayout::FoxPro}) {
    ImportFolder f;
    // The second record has a blank et and is observed, so the markers are checked after a run
    // that also builds and shows the observed records.
    const MonthFiles month = f.write_month({rec("dia=15"), rec("dia=15 et=")}, {page("")}, 2019, 3, layout);
    const std::string voka = file_bytes::read(month.voka);
    const std::string vok1 = file_bytes::read(month.vok1);
    f.ui.answers = {ui::Answer::Yes, ui::Answer::No};
    EvaluarTablas(f.session, f.month(), month);
    // The whole file is compared, so neither the marker nor a single row may differ after the
    // validation.
    EXPECT_EQ(file_bytes::read(month.voka), voka);
    EXPECT_EQ(file_bytes::read(month.vok1), vok1);
  }
}

TEST(EvaluarTablas, PutsTheMarkersBackWhenATableCantBeRead) {
  ImportFolder f;
  const MonthFiles month = f.write_month({rec("dia=15")}, {page("")});
  // A page table without its staff code field.
  fixtures::write_table(month.vok1, {dbf::FieldDef::character("cod_2000", 9)}, {"000006208"});
  // Gives the table just written the closed marker, so that the check below has a known value to
  // find again.
  files::write_byte(month.vok1, 0, 0x04);
  EXPECT_THROW(EvaluarTablas(f.session, f.month(), month), dbf::TableError);
  // Both markers are put back, although only the page table is at fault, because both tables
  // belong to the month being read.
  EXPECT_EQ(files::read_byte(month.vok1, 0), 0x04);
  EXPECT_EQ(files::read_byte(month.voka, 0), 0x04);
}

}  // namespace
}  // namespace vok::talvero
