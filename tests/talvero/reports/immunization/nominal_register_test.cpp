// The nominal vaccination register end to end: the person rows dated by each era's Form B
// rules, which record's date a column keeps, the identity numbers passed over, the labels
// from the residence catalogs and the heading cells by scope level, read back by an
// independent reader.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/workbook/workbook.h"
#include "platform/workbook/xlsx_writer.h"
#include "platform/xbase/parallel_parts.h"
#include "talvero/framework/local_catalogs.h"
#include "talvero/reports/immunization/nominal_rows.h"
#include "talvero/reports/immunization/r_inmun_fto_a1_a2.h"
#include "talvero/reports/immunization/r_inmun_fto_fe.h"
#include "tests/support/register_builder.h"
#include "tests/talvero/reports/report_test.h"

namespace vok::talvero::testing {
namespace {

using fixtures::rec;

class NominalRegisterTest : public ReportTest {
 protected:
  void SetUp() override {
    ReportTest::SetUp();
    if (IsSkipped()) return;
    write_record_catalogs(folder,
                          {"000006208|CS SEIS|34|03|01|LIMA|RED TRES|MR UNO|15|01|01|2|1",
                           "000002345|PS DOS MIL|34|01|02|LIMA|RED UNO|MR DOS|15|01|02|3|1",
                           "000009999|PS CINCO|34|05|01|LIMA|RED CINCO|MR CINCO|15|01|01|3|1"},
                          {"80|MESTIZO|08"}, {"00000000000|CODPSAL EN BLANCO|00"});
    catalog(kDisa, {"34|LIMA"});
    catalog(kRed, {"34|01|LIMA|RED UNO", "34|03|LIMA|RED TRES", "34|05|LIMA|RED CINCO"});
    catalog(kMicrored, {"34|01|02|LIMA|RED UNO|MR DOS", "34|03|01|LIMA|RED TRES|MR UNO", "34|05|01|LIMA|RED CINCO|MR CINCO"});
    catalog(kDpto, {"15|LIMA"});
    catalog(kProv, {"15|01|LIMA|LIMA"});
    catalog(kDist, {"15|01|01|LIMA|LIMA|CERCADO DE LIMA CON NOMBRE DE CUARENTA"});
    std::filesystem::create_directories(folder.root() / "Plantillas");
    // The out-of-schedule sheet looks the 2016 template up, whatever the year.
    for (const char* year : {"2015", "2016", "2017", "2018"}) {
      workbook::Workbook model;
      model.add_sheet("Registro A1-A2").set_text(12, 1, "Ubigeo / Establecimiento");
      model.add_sheet("Fuera de Esquema").set_text(1, 1, "FUERA DE ESQUEMA");
      workbook::write_xlsx(folder.root() / "Plantillas" / fmt::format("201_Reporte_Inmunizaciones_FtoA1A2_{}.XLTX", year),
                           model);
    }
    period(2018, 5, 1, 2018, 5, 31);
  }
  void catalog(const LocalCatalog& c, const std::vector<std::string>& rows) {
    write_indexed(folder.datos() / fmt::format("{}.dbf", c.name), field_defs(c), rows, c.key);
  }
  void period(int y1, int m1, int d1, int y2, int m2, int d2) {
    folder.set_period(dbf::Date::from_ymd(y1, m1, d1), dbf::Date::from_ymd(y2, m2, d2));
  }
  void year(int y, const std::vector<fixtures::Line>& rows) {
    std::filesystem::create_directories(folder.year_folder(y));
    fixtures::write_year_table(folder.year_folder(y), "vok", y, rows);
  }
  std::vector<SheetListing> sheets() {
    r_inmun_fto_a1_a2(folder.session);
    EXPECT_TRUE(std::filesystem::exists(out())) << ::testing::PrintToString(folder.ui.statuses);
    std::vector<SheetListing> sheets = written();
    EXPECT_EQ(sheet_names(sheets), (std::vector<std::string>{"Registro A1-A2", "Fuera de Esquema"}));
    return sheets;
  }
  SheetListing first_sheet() { return sheets().front(); }
  SheetListing second_sheet() { return sheets().back(); }
  // Column A of the second sheet's rows and the count in `column`.
  static std::vector<std::string> counted(const SheetListing& s, const std::string& column) {
    std::vector<std::string> out;
    for (int r = 20; !s.value(fmt::format("E{}", r)).empty(); ++r)
      out.push_back(s.value(fmt::format("A{}", r)) + " " + s.value(column + std::to_string(r)));
    return out;
  }
  // Column B (the identity number) of the person rows.
  static std::vector<std::string> persons(const SheetListing& s) {
    std::vector<std::string> out;
    for (int r = 13; !s.value(fmt::format("B{}", r)).empty(); ++r) out.push_back(s.value(fmt::format("B{}", r)));
    return out;
  }
};

TEST_F(NominalRegisterTest, ABoosterAtFourYearsDatesItsColumnOf2018) {
  year(2018, {rec("fecha=2018-05-10 dni=12345678 edad=104 cod_etni=", {"D90712 DA "})});
  const SheetListing s = first_sheet();
  EXPECT_EQ(folder.session.state.arch_xls, "201_Reporte_Inmunizaciones_FtoA1A2_2018.XLTX");
  EXPECT_EQ(s.row(13, 'E'), (std::vector<std::string>{"s:'150101 / 6208'", "s:'12345678'", "s:'LIMA'", "s:'LIMA'",
                                                       "s:'CERCADO DE LIMA CON NOMBRE DE'"}));
  EXPECT_EQ(s.value("DN13"), "s:'10-05-2018'");  // col113
  EXPECT_EQ(s.value("DQ13"), "");                // col116: no rule from 2018
  EXPECT_EQ(persons(s).size(), 1u);
  EXPECT_FALSE(std::filesystem::exists(folder.datos() / "scan.dbf"));
}

// Periods ending up to 2016 take the 2014-2016 rules, with the arms of periods ending 2013 or
// earlier that Form B never meets: the 2015 form up to 2014, the 2016 form after.
class NominalRegisterUpTo2016Test : public NominalRegisterTest {
 protected:
  // The first sheet of a run over `records` in the year `y` (a period of May).
  SheetListing run(int y, const std::vector<fixtures::Line>& records) {
    period(y, 5, 1, y, 5, 31);
    year(y, records);
    SheetListing s = first_sheet();
    EXPECT_EQ(folder.session.state.arch_xls,
              fmt::format("201_Reporte_Inmunizaciones_FtoA1A2_{}.XLTX", y <= 2014 ? 2015 : 2016));
    return s;
  }
};

TEST_F(NominalRegisterUpTo2016Test, TheOralPolioBoosterAtFourYearsWritesDashesAndItsDate) {
  for (const int y : {2013, 2015}) {
    const SheetListing s = run(y, {rec(fmt::format("fecha={}-05-10 dni=12345678 edad=104", y), {"D90712 DA "})});
    EXPECT_EQ(s.value("DG13"), "s:'---'") << y;                                // col106
    EXPECT_EQ(s.value("DJ13"), fmt::format("s:'10-05-{}'", y)) << y;           // col109
    EXPECT_EQ(s.value("DE13"), "") << y;                                       // col104
  }
}

TEST_F(NominalRegisterUpTo2016Test, TheArmsOfTheMeaslesAndPolioColumnsFollowThePeriodEnd) {
  const auto records = [](int y) {
    const auto on = [y](int day, const char* rest) { return fmt::format("fecha={}-05-{} {}", y, day, rest); };
    return std::vector<fixtures::Line>{
        rec(on(10, "dni=11111111 edad=101"), {"D90707    "}),  // col028 (AG) up to 2013
        rec(on(11, "dni=22222222 edad=101"), {"D90707 1  "}),  // col028 from 2014
        rec(on(12, "dni=33333333 edad=56"), {"D90712 3  "}),   // col008 (M) from 2014
        rec(on(13, "dni=44444444 edad=56"), {"D90712 3  ", "RZ2061    "}),
        rec(on(14, "dni=55555555 edad=101"), {"DZ274     "}),  // col028 up to 2013
    };
  };
  const SheetListing before = run(2013, records(2013));
  EXPECT_EQ(persons(before), (std::vector<std::string>{"s:'11111111'", "s:'55555555'"}));
  EXPECT_EQ(before.value("AG13"), "s:'10-05-2013'");
  EXPECT_EQ(before.value("AG14"), "s:'14-05-2013'");

  const SheetListing after = run(2015, records(2015));
  EXPECT_EQ(persons(after), (std::vector<std::string>{"s:'22222222'", "s:'33333333'"}));
  EXPECT_EQ(after.value("AG13"), "s:'11-05-2015'");
  EXPECT_EQ(after.value("M14"), "s:'12-05-2015'");
}

TEST_F(NominalRegisterTest, TheStartMonthOf2017SendsTheBoosterToOneColumnOrTheOther) {
  year(2017, {rec("fecha=2017-09-10 dni=12345678 edad=104", {"D90712 DA "})});
  for (const auto& [start_month, written, blank] :
       {std::tuple{8, "DJ13", "DM13"}, std::tuple{7, "DM13", "DJ13"}}) {
    period(2017, start_month, 1, 2017, 12, 31);
    const SheetListing s = first_sheet();
    EXPECT_EQ(folder.session.state.arch_xls, "201_Reporte_Inmunizaciones_FtoA1A2_2017.XLTX");
    EXPECT_EQ(s.value(written), "s:'10-09-2017'") << start_month;
    EXPECT_EQ(s.value(blank), "") << start_month;
  }
}

TEST_F(NominalRegisterTest, AColumnKeepsTheDateOfTheRecordStoredLast) {
  // Pneumococcal first dose at 2-11 months is col020 (Y).
  year(2018, {rec("fecha=2018-05-20 dni=11111111 edad=55", {"D90669 1  "}),
              rec("fecha=2018-05-03 dni=11111111 cod_estab=000002345 cod_dist=09 edad=55", {"DZ238  D1 "}),
              // a record that fires no rule makes no row
              rec("fecha=2018-05-03 dni=22222222 edad=55", {"D90669 7  "})});
  const SheetListing s = first_sheet();
  EXPECT_EQ(persons(s), (std::vector<std::string>{"s:'11111111'"}));
  EXPECT_EQ(s.value("Y13"), "s:'03-05-2018'");
  EXPECT_EQ(s.value("A13"), "s:'150101 / 6208'");  // labelled from the record that made the row
}

TEST_F(NominalRegisterTest, IdentityNumbersOfZerosAreSkippedAndUnknownResidencesHaveNoNames) {
  year(2018, {rec("fecha=2018-05-10 dni=00000000 edad=55", {"D90669 1  "}),
              rec("fecha=2018-05-10 edad=55", {"D90669 1  "}),
              rec("fecha=2018-05-10 dni=X00000000 edad=55", {"D90669 1  "}),
              rec("fecha=2018-05-10 dni=0000000012 cod_dpto=99 cod_prov=88 cod_dist=77 edad=55", {"D90669 1  "}),
              // a code that only begins with a listed one is not in the extract
              rec("fecha=2018-05-10 dni=33333333 edad=55", {"D906690D1 "})});
  const SheetListing s = first_sheet();
  EXPECT_EQ(persons(s), (std::vector<std::string>{"s:'X00000000'", "s:'0000000012'"}));
  EXPECT_EQ(s.row(14, 'E'), (std::vector<std::string>{"s:'998877 / 6208'", "s:'0000000012'", "", "", ""}));
}

TEST_F(NominalRegisterTest, HeadingCellsFollowTheScopeLevel) {
  year(2018, {});
  State& state = folder.session.state;
  state.nom_dpto = "LIMA", state.nom_prov = "HUAURA", state.nom_dist = "HUACHO";
  for (const auto& [level, cells] :
       {std::pair<int, std::vector<std::string>>{8, {"s:'LIMA'", "s:'HUAURA'", "s:'HUACHO'"}},
        {7, {"s:'LIMA'", "s:'HUAURA'", ""}},
        {5, {"", "", ""}},
        {9, {"", "", ""}}}) {
    state.settings._vmnivel = level;
    state._cdpto = "15", state._cprov = "02", state._cdist = "01", state._ccodestab = "000006208";
    const SheetListing s = first_sheet();
    EXPECT_EQ(s.value("B5"), "s:'01-31 MARZO 2019'") << level;
    EXPECT_EQ(s.value("C6"), "s:'CS UNO'") << level;
    EXPECT_EQ((std::vector<std::string>{s.value("J5"), s.value("J6"), s.value("P6")}), cells) << level;
    EXPECT_TRUE(persons(s).empty());
  }
}

TEST_F(NominalRegisterTest, AYearNeverImportedGivesNoWorkbook) {
  r_inmun_fto_a1_a2(folder.session);
  EXPECT_FALSE(std::filesystem::exists(out()));
  EXPECT_NE(std::find(folder.ui.statuses.begin(), folder.ui.statuses.end(), "El Año 2018, no ha sido importado ni procesado"),
            folder.ui.statuses.end())
      << ::testing::PrintToString(folder.ui.statuses);
}

TEST_F(NominalRegisterTest, TheSecondSheetCountsDosesOutOfSchedule) {
  year(2018, {rec("fecha=2018-05-10 dni=1 edad=110", {"D90585 1  ", "DZ232  D1 "}),
              rec("fecha=2018-05-11 dni=2 edad=57", {"D90657 3  "}),
              rec("fecha=2018-05-12 dni=3 edad=57", {"D90657 D3 "}),
              // identity numbers of zeros are passed over; Z276 alone now reaches col021 (Y)
              rec("fecha=2018-05-12 dni=00000000 edad=110", {"D90585 1  "}),
              rec("fecha=2018-05-13 dni=4 edad=110", {"DZ276  1  "})});
  const SheetListing s = second_sheet();
  EXPECT_EQ(counted(s, "E"), std::vector<std::string>{"s:'150101 / 6208' n:2"});  // col001, two rules
  EXPECT_EQ(s.value("F20"), "n:1");   // col002, one rule with either code
  EXPECT_EQ(s.value("AL20"), "n:1");  // col034: the plain third dose only
  EXPECT_EQ(s.value("Y20"), "n:1");
  EXPECT_EQ(s.row(20, 'D'), (std::vector<std::string>{"s:'150101 / 6208'", "s:'LIMA'", "s:'LIMA'",
                                                       "s:'CERCADO DE LIMA CON NOMBRE DE'"}));
  EXPECT_EQ(s.value("B5"), "s:'01-31 MARZO 2019'");
  EXPECT_EQ(s.value("C6"), "s:'CS UNO'");
  EXPECT_TRUE(s.has("E20", "fmt=_ * #,##0_ ;_ * -#,##0_ ;_ * -??_ ;_ @_ "));
}

TEST_F(NominalRegisterTest, AtADisaTheThreePassesAreSortedTogetherByTheirLabels) {
  State& state = folder.session.state;
  state.settings._vmnivel = 2, state._cdisa = "34";
  year(2018, {rec("fecha=2018-05-10 dni=1 edad=110 cod_estab=000006208", {"D90585 1  "}),
              rec("fecha=2018-05-10 dni=2 edad=110 cod_estab=000002345 cod_dist=02", {"D90585 1  ", "DZ232  1  "}),
              // a Red whose records all lie outside the period: a row with no label, last
              rec("fecha=2018-01-10 dni=3 edad=110 cod_estab=000009999", {"D90585 1  "})});
  const SheetListing s = second_sheet();
  EXPECT_EQ(counted(s, "E"), (std::vector<std::string>{"s:'150101 / 6208' n:1", "s:'150101 / 6208' n:1",
                                                        "s:'150101 / 6208' n:1", "s:'150102 / 2345' n:2",
                                                        "s:'150102 / 2345' n:2", "s:'150102 / 2345' n:2", " n:0"}));
  // at the residence levels no pass runs: the heading cells alone
  state.settings._vmnivel = 9, state._cdpto = "15";
  const SheetListing residence = second_sheet();
  EXPECT_EQ(residence.value("E20"), "");
  EXPECT_EQ(residence.value("B5"), "s:'01-31 MARZO 2019'");
}

TEST_F(NominalRegisterTest, AtNationalScopeADisaWhoseRecordsCountNothingStillHasItsRow) {
  write_record_catalogs(folder,
                        {"000006208|CS SEIS|34|03|01|LIMA|RED TRES|MR UNO|15|01|01|2|1",
                         "000007777|PS SIETE|35|01|01|CALLAO|RED UNO|MR UNO|07|01|01|2|1",
                         "000008888|PS OCHO|36|01|01|ANCASH|RED UNO|MR UNO|02|01|01|2|1"},
                        {"80|MESTIZO|08"}, {"00000000000|CODPSAL EN BLANCO|00"});
  catalog(kDisa, {"34|LIMA", "35|CALLAO", "36|ANCASH"});
  // DISA 35 has records in the period with no code of the sheet, the first of them before its
  // dose; DISA 36 has such a record only outside the period
  year(2018, {rec("fecha=2018-05-10 dni=1 edad=110 cod_estab=000006208", {"D90585 1  "}),
              rec("fecha=2018-05-10 dni=2 edad=110 cod_estab=000007777", {"D99201 1  "}),
              rec("fecha=2018-05-11 dni=3 edad=110 cod_estab=000007777", {"D99203 1  "}),
              rec("fecha=2018-01-10 dni=4 edad=110 cod_estab=000008888", {"D99201 1  "})});
  EXPECT_EQ(counted(second_sheet(), "E"), (std::vector<std::string>{"s:'150101 / 6208' n:1", " n:0"}));
}

TEST_F(NominalRegisterTest, WithoutThe2016TemplateTheSecondSheetStaysAsTheTemplateHasIt) {
  std::filesystem::remove(folder.root() / "Plantillas" / "201_Reporte_Inmunizaciones_FtoA1A2_2016.XLTX");
  year(2018, {rec("fecha=2018-05-10 dni=1 edad=55", {"D90669 1  "})});
  const std::vector<SheetListing> both = sheets();
  EXPECT_EQ(both.front().value("B13"), "s:'1'");
  EXPECT_EQ(both.back().value("E20"), "");
  EXPECT_EQ(both.back().value("A1"), "s:'FUERA DE ESQUEMA'");
  const auto& said = folder.ui.statuses;
  EXPECT_NE(std::find(said.begin(), said.end(), "No existe el archivo 201_Reporte_Inmunizaciones_FtoA1A2_2016.XLT"), said.end());
}

TEST_F(NominalRegisterTest, TheSecondSheetIsNotAvailableBefore2014) {
  period(2013, 5, 1, 2013, 5, 31);
  workbook::Workbook book;
  book.add_sheet("Registro A1-A2");
  book.add_sheet("Fuera de Esquema");
  r_inmun_fto_fe(folder.session, book);
  EXPECT_EQ(folder.ui.statuses, std::vector<std::string>{"Reporte no disponible para el año 2013"});
}

// The person rows across the blocks of a scan: a row per identity number (trailing blanks
// aside) in the order made, its label from the record that made it, and in each column the
// last write, a later empty date included.
TEST(PersonRowsTest, EachColumnKeepsItsLastWriteAcrossBlocks) {
  struct Record {
    std::string_view dni, label;
    int32_t date;
    std::vector<uint32_t> writes;  // column << 1 | dashes
  };
  const std::vector<std::vector<Record>> blocks = {
      {{"111", "A", 10, {2 << 1, 0 << 1}}, {std::string_view("222\0", 4), "B", 20, {1 << 1 | 1, 3 << 1}}},
      {{"111 ", "C", 30, {2 << 1, 4 << 1 | 1}}, {"222", "D", 0, {3 << 1}}},
      {{"333", "E", 40, {4 << 1, 1 << 1}}, {"222 ", "F", 50, {1 << 1}}},
  };
  PersonRows rows(5, 1, 4);
  for (const std::vector<Record>& records : blocks) {
    DatedRecords block;
    for (const Record& r : records) {
      const size_t first = block.writes.size();
      block.writes.insert(block.writes.end(), r.writes.begin(), r.writes.end());
      std::string dni(r.dni);
      dni.resize(4, ' ');
      ASSERT_TRUE(block.end_record(first, dni, r.date));
      block.labels.append(r.label);
    }
    rows.deliver(block);
  }
  const auto row = [&](uint32_t n) {
    std::string text = fmt::format("{} {}", rows.dni(n), rows.label(n));
    for (const DatedCell& c : rows.cells(n)) text += fmt::format(" {}:{}", c.column, c.value);
    return text;
  };
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(row(0), fmt::format("111 A 0:10 2:30 4:{}", kDashesMark));
  EXPECT_EQ(row(1), "222 B 1:50");
  EXPECT_EQ(row(2), "333 E 1:40 4:40");
}

// Enough records that several parts number the rows, identity numbers met again blocks
// apart: each row in the order of its first record, its label from that record, and each
// column its last write, as a map kept record by record gives them.
TEST(PersonRowsTest, RowsNumberedOnSeveralThreadsAsInReadingOrder) {
  constexpr uint32_t kRecords = 200000, kColumns = 7;
  PersonRows rows(kColumns, 2, 8);
  std::map<std::string, uint32_t> row_of;
  std::vector<std::string> expected;  // by row: dni, label and cells
  std::vector<std::map<uint32_t, int32_t>> last;
  DatedRecords block;
  for (uint32_t i = 0; i < kRecords; ++i) {
    const std::string dni = fmt::format("{:08}", (i * 7919u) % 90001u);
    const std::string label = fmt::format("{:02}", i % 100);
    const size_t first = block.writes.size();
    const uint32_t column = i % kColumns, dashes = i % 11 == 0;
    block.writes.push_back(column << 1 | dashes);
    if (i % 3 == 0) block.writes.push_back((i / 3 % kColumns) << 1);
    ASSERT_TRUE(block.end_record(first, dni, static_cast<int32_t>(i + 1)));
    block.labels.append(label);
    const auto [at, made] = row_of.try_emplace(dni, static_cast<uint32_t>(expected.size()));
    if (made) expected.push_back(dni + " " + label), last.emplace_back();
    last[at->second][column] = dashes ? kDashesMark : static_cast<int32_t>(i + 1);
    if (i % 3 == 0) last[at->second][i / 3 % kColumns] = static_cast<int32_t>(i + 1);
    if (block.dates.size() == 4096 || i + 1 == kRecords) rows.deliver(block), block.clear();
  }
  ASSERT_EQ(rows.size(), expected.size());
  for (uint32_t r = 0; r < rows.size(); ++r) {
    std::string text = fmt::format("{} {}", rows.dni(r), rows.label(r)), want = expected[r];
    for (const DatedCell& c : rows.cells(r)) text += fmt::format(" {}:{}", c.column, c.value);
    for (const auto& [column, value] : last[r]) want += fmt::format(" {}:{}", column, value);
    ASSERT_EQ(text, want) << "row " << r;
  }
}

// Rows made on the threads reach the sheet as made: none, one, a stretch's worth and several
// rounds of stretches ending in a short one, rows without cells and cells added out of column
// order included.
TEST(WriteRowsOnThreadsTest, EveryRowReachesTheSheetAsMade) {
  const uint32_t rounds = static_cast<uint32_t>(3 * xbase::worker_count() * 4096 + 77);
  for (const uint32_t rows : {0u, 1u, 4096u, rounds}) {
    SCOPED_TRACE(rows);
    workbook::Workbook book;
    workbook::Sheet& sheet = book.add_sheet("Hoja1");
    write_rows_on_threads(sheet, 13, rows, [](size_t, uint32_t row, RowTexts& texts) {
      if (row % 5 == 4) return;
      texts.add(9, fmt::format("last {}", row));
      texts.add(1, std::to_string(row));
      if (row % 2 == 0) texts.add(4, "");
    });
    EXPECT_EQ(sheet.last_row(), rows == 0 ? 0 : 13 + rows - 1 - (rows - 1) % 5 / 4);
    for (uint32_t row = 0; row < rows; ++row) {
      const uint32_t r = 13 + row;
      if (row % 5 == 4) {
        ASSERT_EQ(sheet.last_column(r), 0u) << row;
        continue;
      }
      ASSERT_EQ(sheet.cell(r, 1).text, std::to_string(row));
      ASSERT_EQ(sheet.cell(r, 9).text, fmt::format("last {}", row));
      ASSERT_EQ(sheet.cell(r, 4).kind, row % 2 == 0 ? workbook::CellKind::text : workbook::CellKind::empty);
    }
  }
}

// A row that can't be made ends the writing with its error, wherever its stretch falls
// among those the threads run ahead with; what runs meanwhile has run.
TEST(WriteRowsOnThreadsTest, ARowThatCannotBeMadeEndsTheWritingWithItsError) {
  const uint32_t rows = static_cast<uint32_t>(5 * xbase::worker_count() * 4096);
  for (const uint32_t failing : {0u, 4096u * 2 + 5, rows - 1}) {
    SCOPED_TRACE(failing);
    workbook::Workbook book;
    workbook::Sheet& sheet = book.add_sheet("Hoja1");
    bool ran = false;
    EXPECT_THROW(write_rows_on_threads(
                     sheet, 13, rows,
                     [failing](size_t, uint32_t row, RowTexts& texts) {
                       if (row == failing) throw std::runtime_error("no row");
                       texts.add(1, "x");
                     },
                     [&ran] { ran = true; }),
                 std::runtime_error);
    EXPECT_TRUE(ran);
    EXPECT_LT(sheet.last_row(), 13 + failing);
  }
}

// A slot's stored 6 bytes against a list of whole codes: the first position of a code listed
// twice, codes that share their first bytes with unlisted ones, and a list long enough that
// its codes collide in the lookup.
TEST(SlotCodesTest, FindsTheFirstPositionOfEachWholeCode) {
  std::vector<std::string> many;
  for (int i = 0; i < 300; ++i) many.push_back(fmt::format("9{:04}", i * 7));
  std::vector<std::string_view> codes = {"90585", "Z232", "90585", "Z2781", "D"};
  for (const std::string& c : many) codes.push_back(c);
  const SlotCodes slots(codes);
  const struct {
    std::string_view slot;
    std::optional<size_t> at;
  } cases[] = {
      {"90585 ", 0}, {"Z232  ", 1}, {"Z2781 ", 3}, {"D     ", 4}, {"90000 ", 5}, {"92093 ", 5 + 299},
      {"90586 ", std::nullopt}, {"Z23   ", std::nullopt}, {"Z2322 ", std::nullopt}, {"      ", std::nullopt},
      {"90001 ", std::nullopt}, {"Z278  ", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(slots.find(c.slot), c.at) << "'" << c.slot << "'";
}

}  // namespace
}  // namespace vok::talvero::testing
