// r_gene16 end to end: records of a year table to the written workbook read back by an
// independent reader, in each variant.

#include "talvero/reports/general/r_gene16.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <filesystem>

#include "tests/support/file_bytes.h"
#include "tests/talvero/reports/general/attendance_test.h"

namespace vok::talvero::testing {
namespace {

using fixtures::rec;

// Runs r_gene16 on small year tables and compares the cells it writes: variant A groups by
// financer, B by ethnic group, C by professional group, and D leaves no workbook. Catalogs,
// records, period and settings are in place before the report runs, and out() is read last. The
// total stands in row 10 and the groups follow by code, with their counts in columns C to G. The
// prefix below puts a record at establishment 1 in March 2019.
constexpr const char* kAt = "cod_estab=000000001 fecha=2019-03-02 ";

class Gene16Test : public AttendanceTest {
 protected:
  void SetUp() override {
    AttendanceTest::SetUp();
    // A skip raised in the base SetUp returns from that function alone, so without this check the
    // catalogs would still be written.
    if (IsSkipped()) return;
    write_indexed(folder.datos() / "financia.dbf", field_defs(kFinancia), {"01|USUARIO", "02|SIS"}, kFinancia.key);
    write_indexed(folder.datos() / "etnias.dbf", field_defs(kEtnias), {"01|AMAZONICO", "02|ANDINO"}, kEtnias.key);
    write_indexed(folder.datos() / "profesio.dbf", field_defs(kProfesio),
                  {"00|DE CODPSAL EN BLANCO", "05|OBSTETRIZ"}, kProfesio.key);
  }
  // The first sheet of the written workbook.
  SheetListing sheet() { return Listing(read_back(out())).parsed.at(0); }
};

// Each financer row holds one record: the condition at the service alone splits it.
TEST_F(Gene16Test, TheConditionAtTheServiceDecidesTheColumnsWhateverTheAge) {
  // In the first three records establec disagrees with servicio: C against N, N against C, R
  // against C. Financer 01 ends at 0, 1, 0, 1, 0, so the record of condition X and the AAA sheet
  // add nothing to it.
  fixtures::write_year_table(folder.year_folder(2019), "vok", 2019,
                             {rec(std::string(kAt) + "cod_fina=01 servicio=C establec=N"),
                              rec(std::string(kAt) + "cod_fina=02 servicio=N establec=C"),
                              rec(std::string(kAt) + "cod_fina=09 servicio=R establec=C edad=250"),  // in no group
                              rec(std::string(kAt) + "cod_fina=01 servicio=X"),
                              rec(std::string(kAt) + "cod_fina=01 fichafam=AAA001")});
  r_gene16(folder.session, "A");
  const Listing book(read_back(out()));
  ASSERT_EQ(book.sheets, std::vector<std::string>{"0 CS UNO"});
  EXPECT_EQ(book.merges[0], (std::vector<std::string>{"A3:G3", "A4:G4", "A5:G5", "C7:D7", "E7:G7"}));
  EXPECT_EQ(book.cells[0].at("A3"), "s:'ATENDIDOS Y ATENCIONES'");
  EXPECT_EQ(book.cells[0].at("A4"), "s:'POR TIPO DE FINANCIADOR'");
  const struct {
    int row;
    std::vector<std::string> values;
  } rows[] = {
      {7, {"blank", "blank", "s:'TOTAL'", "", "s:'ACUDEN AL SERVICIO'", "", ""}},
      {8, {"s:'Codigo'", "s:'FINANCIADORES'", "s:'ATENDIDO'", "s:'ATENCION'", "s:'NUEVO'", "s:'CONTINUADO'",
           "s:'REINGRESO'"}},
      {10, {"blank", "s:'TOTAL GENERAL ...'", "n:2", "n:3", "n:1", "n:1", "n:1"}},
      {11, {"s:'01'", "s:'USUARIO'", "n:0", "n:1", "n:0", "n:1", "n:0"}},
      {12, {"s:'02'", "s:'SIS'", "n:1", "n:1", "n:1", "n:0", "n:0"}},
      {13, {"s:'09'", "blank", "n:1", "n:1", "n:0", "n:0", "n:1"}},  // a code financia lacks
  };
  for (const auto& r : rows) EXPECT_EQ(book.parsed[0].row(r.row, 'G'), r.values) << "row " << r.row;
  // The header ends at column G, so H8 must not exist at all.
  EXPECT_FALSE(book.cells[0].contains("H8"));
  // The age 250 lies in no group, and no status line may mention it.
  for (const std::string& s : folder.ui.statuses) EXPECT_EQ(s.find("250"), std::string::npos) << s;
}

// Staff members of one professional group share its row; the staff code of eleven zeros
// is group "00"; a plaza that mstrpers lacks counts on the blank row, once in the total.
TEST_F(Gene16Test, ProfessionalGroupsGatherTheirStaff) {
  write_record_catalogs(folder, {"000000001|CS UNO|34|02|05|LIMA SUR|RED VILLA|MR SAN JUAN|15|01|40|2|1"},
                        {"80|MESTIZO|08"},
                        {"00000000000|CODPSAL EN BLANCO|00", "11111111111|ANA|05", "22222222222|LUIS|05"});
  // Group 05 gets a new and a continuing record from two staff members, which makes 1 attended, 2
  // attentions, 1 new and 1 continuing in one row.
  fixtures::write_year_table(folder.year_folder(2019), "vok", 2019,
                             {rec(std::string(kAt) + "plaza=11111111111 servicio=N"),
                              rec(std::string(kAt) + "plaza=22222222222 servicio=C"),
                              rec(std::string(kAt) + "plaza=00000000000 servicio=R"),
                              rec(std::string(kAt) + "plaza=33333333333 servicio=N")});
  r_gene16(folder.session, "C");
  const SheetListing s = sheet();
  EXPECT_EQ(s.row(8)[1], "s:'GRUPO PROFESIONAL'");
  EXPECT_EQ(s.row(8)[5], "s:'CONTINUADOR'");
  // The rows below add up to this one, the blank row included: 1 + 1 + 1 = 3 attended and 1 + 2 +
  // 1 = 4 attentions.
  EXPECT_EQ(s.row(10), (std::vector<std::string>{"blank", "s:'TOTAL GENERAL ...'", "n:3", "n:4", "n:2", "n:1", "n:1"}));
  EXPECT_EQ(s.row(11), (std::vector<std::string>{"s:'00'", "s:'DE CODPSAL EN BLANCO'", "n:1", "n:1", "n:0", "n:0",
                                               "n:1"}));
  EXPECT_EQ(s.row(12), (std::vector<std::string>{"s:'05'", "s:'OBSTETRIZ'", "n:1", "n:2", "n:1", "n:1", "n:0"}));
  EXPECT_EQ(s.row(13), (std::vector<std::string>{"blank", "blank", "n:1", "n:1", "n:1", "n:0", "n:0"}));
}

// A record of ethnicity "05": group "01" in tabetnia, "02" in etnias_2018.
TEST_F(Gene16Test, TheEthnicGroupsAreThoseOfThePeriodsCatalog) {
  write_record_catalogs(folder, {"000000001|CS UNO|34|02|05|LIMA SUR|RED VILLA|MR SAN JUAN|15|01|40|2|1"},
                        {"05|ASHANINKA|01"}, {"00000000000|CODPSAL EN BLANCO|00"});
  // The same ethnicity code has another group here than in the catalog above, so the row that
  // comes out tells which of the two was read.
  fixtures::write_table(folder.datos() / "etnias_2018.dbf", field_defs(kEtnias2018), {"05|ASHANINKA|02"});
  const struct {
    int year;
    std::string_view grupoetnico;  // the ethnic-group filter
    std::vector<std::string> row;
  } cases[] = {
      {2019, "02", {"s:'02'", "s:'ANDINO'", "n:1", "n:1", "n:1", "n:0", "n:0"}},
      {2017, kAllCode, {"s:'01'", "s:'AMAZONICO'", "n:1", "n:1", "n:1", "n:0", "n:0"}},
  };
  for (const auto& c : cases) {
    // Does nothing when the folder exists, so both years can go through the same steps.
    std::filesystem::create_directories(folder.year_folder(c.year));
    fixtures::write_year_table(folder.year_folder(c.year), "vok", c.year,
                               {rec(fmt::format("cod_estab=000000001 fecha={}-03-02 cod_etni=05", c.year))});
    folder.set_period(dbf::Date::from_ymd(c.year, 3, 1), dbf::Date::from_ymd(c.year, 3, 31));
    folder.session.state.settings._vmgrupoetnico = std::string(c.grupoetnico);
    // The folder is listed before the run because the checks after it compare the number of files
    // and the bytes of etnias_2018.dbf: the report may neither leave an extra file there nor
    // change that catalog.
    std::vector<std::filesystem::path> datos;
    for (const auto& entry : std::filesystem::directory_iterator(folder.datos())) datos.push_back(entry.path());
    const std::string catalog = file_bytes::read(folder.datos() / "etnias_2018.dbf");

    r_gene16(folder.session, "B");
    const SheetListing s = sheet();
    EXPECT_EQ(s.row(3)[0], "s:'ATENDIDOS Y ATENCIONES AL SERVICIO'");
    EXPECT_EQ(s.row(8)[1], "s:'GRUPO ETNICO'");
    EXPECT_EQ(s.row(8)[5], "s:'CONTINUADOR'");
    EXPECT_EQ(s.row(11), c.row) << c.year;
    EXPECT_EQ(static_cast<size_t>(std::distance(std::filesystem::directory_iterator(folder.datos()), {})),
              datos.size())
        << c.year;
    EXPECT_EQ(file_bytes::read(folder.datos() / "etnias_2018.dbf"), catalog) << c.year;
  }
}

TEST_F(Gene16Test, AnUnknownVariantWritesNoSheet) {
  // The record has a condition that counts in the known variants, so the absent workbook is due to
  // the letter D and not to an empty table.
  fixtures::write_year_table(folder.year_folder(2019), "vok", 2019, {rec(std::string(kAt) + "servicio=N")});
  r_gene16(folder.session, "D");
  EXPECT_FALSE(std::filesystem::exists(out()));
}

}  // namespace
}  // namespace vok::talvero::testing
