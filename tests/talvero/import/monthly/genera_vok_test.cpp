// The care pass: the month's valid records replace the month in the care table.

#include "talvero/import/monthly/genera_vok.h"

#include <gtest/gtest.h>

#include "register/tables.h"
#include "tests/support/file_bytes.h"
#include "tests/talvero/import/monthly/import_folder.h"

namespace vok::talvero {
namespace {

namespace fs = std::filesystem;
using fixtures::page;
using fixtures::rec;
using testing::ImportFolder;
using testing::read_rows;
using testing::run_genera_vok;

// The expected rows below follow this order, in which the lab value stands before the code. The
// slot "PA970  ABC" therefore reads P|ABC|A970.
const std::vector<std::string> kCareFields = {
    "cod_estab", "nom_lote", "num_pag", "num_reg", "plaza",   "fecha",     "fichafam",  "dni",       "cod_dpto",
    "cod_prov",  "cod_dist", "sexo",    "edad",    "establec", "servicio", "diagnost1", "labconf1",  "codigo1",
    "diagnost2", "labconf2", "codigo2", "cod_fina", "cod_etni", "cod_servsa", "cod_turno"};

// The skipped record leaves a gap in num_reg, 1 and then 3, because the rows keep the number of
// their source record. Ages are stored with their unit: 25 with unit A becomes 125 and 7 with unit
// M becomes 57.
TEST(GeneraVok, WritesOneCareRecordPerValidRecord) {
  ImportFolder f;
  const MonthFiles month = f.write_month(
      {rec("cod_2000=000006208 nom_lote=A01 num_pag=3 dia=15 fichafam=HC77 dni=PER112345678 cod_dpto=15 cod_prov=02 "
           "cod_dist=03 edad=25 tip_edad=A sexo=M establec=N servicio=C mt=T fi='1 ' et='05 '",
           {"DZ001  1  ", "PA970  ABC"}),
       rec("num_pag=3 nom_lote=A01 edad=0"),  // invalid: skipped
       rec("num_pag=3 nom_lote=A01 dia=2 edad=7 tip_edad=M fi=11")},
      {page("nom_lote=A01 num_pag=3 plaza=12345678901 cod_servsa=301101")});

  // The last argument of month() is the number of valid records, 2 of the 3 written here.
  const ImportedRows rows = run_genera_vok(f, f.month(2019, 3, 2), month);

  // The year has no care table yet, so the month's rows start at 0.
  EXPECT_EQ(rows.first, 0u);
  EXPECT_EQ(rows.count, 2u);
  EXPECT_EQ(read_rows(f.year_table("vok", 2019), kCareFields),
            (std::vector<std::string>{
                "000006208|A01|3|1|12345678901|20190315|HC77|PER112345678|15|02|03|M|125|N|C|D|1|Z001|P|ABC|A970|01|05|"
                "301101|T",
                "000006208|A01|3|3|12345678901|20190302|HC0001||15|01|01|F|57|N|N|||||||11|80|301101|M"}));
  const std::vector<std::string> expected_statuses = {"Preparando los archivos de trabajo",
                                                      "Procesando los archivos de origen", "Generando VOK3"};
  // The list is compared whole: with so few records no progress line may follow the three opening
  // statuses.
  EXPECT_EQ(f.ui.statuses, expected_statuses);
}

// On these sheets the age is not combined with its unit, so 5 with unit A stays 5, and age 0 is
// accepted. A blank financer becomes 00, while a blank ethnicity stays blank.
TEST(GeneraVok, AnActivitySheetKeepsItsKeyedAge) {
  ImportFolder f;
  const MonthFiles month = f.write_month({rec("dia=4 fichafam=APP001 edad=5 tip_edad=A fi="),
                                          rec("dia=4 fichafam=AMS001 edad=0 tip_edad= fi= et= establec= servicio=")},
                                         {page("")});
  run_genera_vok(f, f.month(2019, 3, 2), month);
  EXPECT_EQ(read_rows(f.year_table("vok", 2019), {"fichafam", "edad", "cod_fina", "cod_etni"}),
            (std::vector<std::string>{"APP001|5|00|80", "AMS001|0|00|"}));
}

// The other months keep their order and the new rows go after them, even after April. The month
// therefore starts at row 2 in both runs, and the second run replaces the rows of the first.
TEST(GeneraVok, ReplacesTheMonthAndKeepsTheOtherMonths) {
  ImportFolder f;
  fs::create_directories(f.root() / "2019");
  fixtures::write_year_table(f.root() / "2019", "vok", 2019,
                             {rec("fecha=2019-02-28 num_reg=1"), rec("fecha=2019-03-01 num_reg=2"),
                              rec("fecha=2019-04-01 num_reg=3")});
  const MonthFiles month = f.write_month({rec("dia=9"), rec("dia=10")}, {page("")});

  for (int run = 0; run < 2; ++run) {
    const ImportedRows rows = run_genera_vok(f, f.month(2019, 3, 2), month);
    EXPECT_EQ(rows.first, 2u);
    EXPECT_EQ(rows.count, 2u);
    EXPECT_EQ(read_rows(f.year_table("vok", 2019), {"fecha", "num_reg"}),
              (std::vector<std::string>{"20190228|1", "20190401|3", "20190309|1", "20190310|2"}));
  }
  // Nothing is left beside the table.
  EXPECT_EQ(std::distance(fs::directory_iterator(f.root() / "2019"), fs::directory_iterator()), 1);
}

// A table that someone else has open cannot be replaced. The pass must fail with the old table
// unchanged and no working file left in the year folder.
TEST(GeneraVok, LeavesTheYearAsItWasWhenTheTableIsInUse) {
  ImportFolder f;
  fs::create_directories(f.root() / "2019");
  const fs::path vok = fixtures::write_year_table(f.root() / "2019", "vok", 2019, {rec("fecha=2019-03-01")});
  const std::string before = file_bytes::read(vok);
  const MonthFiles month = f.write_month({rec("dia=9")}, {page("")});
  {
    // The block closes the report's table before the bytes are compared below, so the file is read
    // with no one holding it.
    const dbf::Table report = dbf::Table::open(vok, dbf::Access::Shared);  // a report holds it
    EXPECT_THROW(run_genera_vok(f, f.month(2019, 3, 1), month), dbf::TableError);
  }
  EXPECT_EQ(file_bytes::read(vok), before);
  EXPECT_EQ(std::distance(fs::directory_iterator(f.root() / "2019"), fs::directory_iterator()), 1);
}

TEST(GeneraVok, AMissingTemplateIsAnErrorNamingIt) {
  ImportFolder f;
  fs::remove(f.datos() / "vok_xxxx.dbf");
  const MonthFiles month = f.write_month({rec("dia=9")}, {page("")});
  // The error is caught by hand instead of with EXPECT_THROW because the test also looks at the
  // path it carries. FAIL covers the case where nothing is thrown.
  try {
    run_genera_vok(f, f.month(2019, 3, 1), month);
    FAIL() << "no error";
  } catch (const dbf::TableError& e) {
    EXPECT_EQ(e.path().filename(), "vok_xxxx.dbf");
  }
  // A failed pass must not leave a care table behind that a later import would take for the year's
  // own.
  EXPECT_FALSE(fs::exists(f.year_table("vok", 2019)));
}

TEST(GeneraVok, ShowsItsProgressEveryHundredRecords) {
  ImportFolder f;
  // Writes the page that the records join to; the empty record table is replaced below by one with
  // 250 equal lines.
  const MonthFiles month = f.write_month({}, {page("")});
  // Lines in field order: the builder numbers its lines only up to 99.
  const std::string line = "000006208|2019|3|001|1|1|9|HC0001|15|01|01|30|A|F|N|N" + std::string(18, '|') + "||M||1|80|";
  fixtures::write_table(month.voka, reg::voka_fields(), std::vector<std::string>(250, line));
  run_genera_vok(f, f.month(2019, 3, 250), month);
  // Skips the three opening statuses, which the first test checks.
  const std::vector<std::string> progress(f.ui.statuses.begin() + 3, f.ui.statuses.end());
  // Progress shows at 100 and 200 but not at the end, since 250 is not a multiple of 100. Both
  // numbers are padded on the left to a fixed width.
  EXPECT_EQ(progress, (std::vector<std::string>{"- Procesando VOK3:      100  de      250 registros.",
                                                "- Procesando VOK3:      200  de      250 registros."}));
}

}  // namespace
}  // namespace vok::talvero
