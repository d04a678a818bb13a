// The follow-up lists end to end: records of a year table into a new workbook, read back
// by an independent reader.

#include <gtest/gtest.h>

#include <algorithm>

#include "talvero/reports/programmes/child_health/lists/lists.h"
#include "tests/support/register_builder.h"
#include "tests/talvero/reports/report_test.h"

namespace vok::talvero::testing {
namespace {

using fixtures::rec;

// Writes the records of a made-up year 2019, runs one list module over them and reads the new
// workbook back. SetUp supplies the catalogs that turn an establishment code into its name,
// write_year stores the records in the order given, and run() returns the first sheet. Stored
// order is part of what is tested, since it decides which establishment a row keeps and which date
// a column ends with. Rows of children start at sheet row 11, with four identity columns and then
// the event columns from E on.
class ChildListsTest : public ReportTest {
 protected:
  void SetUp() override {
    ReportTest::SetUp();
    // A skip requested in the base SetUp only returns from that function, so it has to be asked
    // for here before the folder is used.
    if (IsSkipped()) return;
    // Only establishments 000000001 and 000000002 are in the catalog; a test that uses 000000009
    // relies on its absence.
    write_record_catalogs(folder,
                          {"000000001|CS UNO|34|02|05|LIMA SUR|RED VILLA|MR SAN JUAN|15|01|40|2|1",
                           "000000002|PS DOS|34|02|05|LIMA SUR|RED VILLA|MR SAN JUAN|15|01|40|2|1"},
                          {"80|MESTIZO|08"}, {"00000000000|CODPSAL EN BLANCO|00"});
  }
  void write_year(const std::vector<fixtures::Line>& records) {
    fixtures::write_year_table(folder.year_folder(2019), "vok", 2019, records);
  }
  SheetListing run(void (*module)(Session&)) {
    // An earlier result is removed first, so that the sheet read back can only come from this run;
    // some tests run several modules in a row.
    std::filesystem::remove(out());
    module(folder.session);
    return written().front();
  }
};

// A record of the child `dni` (the field as stored: four characters, then the identity
// number) with these other fields and slots.
fixtures::Line child(const std::string& dni, const std::string& fields, std::vector<std::string> slots) {
  // The caller's fields follow the establishment given here, and for a name given twice the later
  // value stands, which is how a test puts a record in another establishment.
  return rec("cod_estab=000000001 dni='" + dni + "' " + fields, std::move(slots));
}

TEST_F(ChildListsTest, OnlyIdentityNumbersThatNameAChildMakeRows) {
  const std::string normal = "fecha=2019-04-02 edad=40";
  // All but the last two records carry identity numbers to be passed over, though their item meets
  // a rule. The last has a good number but an item without a rule, so a single row remains.
  write_year({
      child("PER1", normal, {"DZ006  "}),
      child("PER100000000", normal, {"DZ006  "}),
      child("PER101010101", normal, {"DZ006  "}),
      child("PER111111111", normal, {"DZ006  "}),
      child("PER110000000", normal, {"DZ006  "}),
      child("PER1A2345678", normal, {"DZ006  "}),
      child("PER133333333", "fichafam=APP0001 fecha=2019-04-03 edad=40", {"DZ006  "}),  // an activity sheet
      child("PER144444444", normal, {"DZ007  "}),                                       // meets no rule
  });
  const SheetListing sheet = run(r_ninno0);
  const std::vector<std::string> listed = {"s:'33333333'", "s:'000000001'", "s:'CS UNO'", "s:'APP0001'"};
  EXPECT_EQ(sheet.row(11, 'D'), listed);
  // AX is the 50th column, that is, four identity columns plus event 46, the column that Z006
  // stamps.
  EXPECT_EQ(sheet.value("AX11"), "s:'03-04-2019'");
  EXPECT_EQ(sheet.value("B12"), "blank");  // inside the body frame, empty
  EXPECT_EQ(sheet.value("A13"), "");
}

TEST_F(ChildListsTest, ChildKeysKeepTheirFirstEstablishmentAndTheLastStoredDate) {
  // A row belongs to a child and a record number together: 22222222 under HC1 and under HC2 makes
  // two rows. The rows come out sorted, so 11111112, stored last, is first, and HC1 stands before
  // HC2.
  write_year({
      child("PER122222222", "fichafam=HC2 cod_estab=000000001 fecha=2019-05-10 edad=40", {"DZ006  "}),
      child("PER122222222", "fichafam=HC1 cod_estab=000000002 fecha=2019-06-01 edad=40", {"DZ006  ", "DZ001  1  "}),
      // stored later with an earlier date: its date stands, the row keeps establishment 2
      child("PER122222222", "fichafam=HC1 cod_estab=000000001 fecha=2019-01-15 edad=40", {"DZ006  "}),
      child("PER111111112", "fichafam=HC9 cod_estab=000000009 fecha=2019-12-31 edad=10", {"DZ001  1  ", "DZ138  "}),
  });
  const SheetListing under_one = run(r_ninno0);
  const std::vector<std::string> first = {"s:'11111112'", "s:'000000009'", "blank", "s:'HC9'"};
  EXPECT_EQ(under_one.row(11, 'D'), first);  // an establishment missing from the catalog has no name
  // Age 10 puts Z001 in the newborn column, col01, which is E; the same item at age 40 is col03,
  // which is G.
  EXPECT_EQ(under_one.value("E11"), "s:'31-12-2019'");
  EXPECT_EQ(under_one.value("R11"), "s:'31-12-2019'");
  const std::vector<std::string> second = {"s:'22222222'", "s:'000000002'", "s:'PS DOS'", "s:'HC1'"};
  EXPECT_EQ(under_one.row(12, 'D'), second);
  // The date is that of the last stored record, 15 January, even though June was already there;
  // the latest date does not win.
  EXPECT_EQ(under_one.value("AX12"), "s:'15-01-2019'");
  // The June date stays in this column because the later record has no Z001 item: a record touches
  // only the columns whose rules it meets.
  EXPECT_EQ(under_one.value("G12"), "s:'01-06-2019'");
  // In this list a child's number is written on the first of its rows only; the establishment and
  // the record number are repeated.
  EXPECT_EQ(under_one.row(13, 'D'), (std::vector<std::string>{"blank", "s:'000000001'", "s:'CS UNO'", "s:'HC2'"}));
  EXPECT_EQ(under_one.value("AX13"), "s:'10-05-2019'");
  // The frame reaches one row past the last child, so row 14 exists but is empty and row 15 does
  // not exist.
  EXPECT_EQ(under_one.value("A14"), "blank");
  EXPECT_EQ(under_one.value("A15"), "");

  const SheetListing wide = run(r_ninno);
  // The wide list repeats the number on every row instead of leaving it blank.
  EXPECT_EQ(wide.value("A13"), "s:'22222222'");
  EXPECT_EQ(wide.value("AX13"), "s:'10-05-2019'");
}

TEST_F(ChildListsTest, AYearOfManyBlocksKeepsTheStoredOrderAcrossThem) {
  // Records far apart in a year of tens of thousands, among others that meet no rule: the
  // last stored date stands in each column, a blank one too, and each row keeps the
  // establishment of its child's first record.
  const std::string other = "num_reg=1 fichafam=HC1 cod_estab=000000002";
  // The filler item meets no rule, so its child must not appear, and the records that count lie
  // thousands of positions apart.
  std::vector<fixtures::Line> records(30000, child("PER144444444", "num_reg=1 fecha=2019-04-02 edad=40", {"DZ007  "}));
  records[0] = child("PER122222222", "num_reg=1 fichafam=HC1 fecha=2019-05-10 edad=40", {"DZ006  "});
  records[1] = child("PER122222222", other + " fecha=2019-06-01 edad=40", {"DZ001  1  "});
  // No rule holds at age 150, so its date of 2 June must not show up in any column.
  records[2] = child("PER122222222", other + " fecha=2019-06-02 edad=150", {"DZ006  "});  // no rule at that age
  // A blank date overwrites like any other: it replaces the 1 June of record 1, and G11 ends up
  // empty.
  records[14000] = child("PER122222222", other + " fecha= edad=40", {"DZ001  1  "});
  records[22000] = child("PER133333333", other + " fecha=2019-02-02 edad=40", {"DZ006  "});
  // The very last record carries the earliest date for this child and must still win in AX11,
  // which fails if distant parts of the year are joined in the wrong order.
  records[29999] = child("PER122222222", other + " fecha=2019-01-15 edad=40", {"DZ006  "});
  write_year(records);
  const SheetListing sheet = run(r_ninno0);
  // The establishment stays that of record 0, although the later records of this child name the
  // second one.
  EXPECT_EQ(sheet.row(11, 'D'), (std::vector<std::string>{"s:'22222222'", "s:'000000001'", "s:'CS UNO'", "s:'HC1'"}));
  EXPECT_EQ(sheet.value("AX11"), "s:'15-01-2019'");
  EXPECT_EQ(sheet.value("G11"), "blank");
  EXPECT_EQ(sheet.row(12, 'D'), (std::vector<std::string>{"s:'33333333'", "s:'000000002'", "s:'PS DOS'", "s:'HC1'"}));
  EXPECT_EQ(sheet.value("AX12"), "s:'02-02-2019'");
  EXPECT_EQ(sheet.value("A14"), "");
}

TEST_F(ChildListsTest, EachAgeListTakesItsOwnAges) {
  // One child appears at four ages with a different date at each, so the date in a row shows which
  // ages a list has taken. The children at 61 and 112 lie just outside and must be in none of the
  // lists.
  write_year({
      child("PER100000101", "fecha=2019-02-01 edad=101", {"DZ001  1  "}),
      child("PER100000101", "fecha=2019-09-01 edad=102", {"DZ001  1  ", "DZ001  5  "}),
      child("PER100000101", "fecha=2019-10-01 edad=103", {"DZ001  2  "}),
      child("PER100000101", "fecha=2019-11-01 edad=104", {"DZ001  3  "}),
      child("PER100000105", "fecha=2019-03-01 edad=105", {"DZ001  1  "}),
      child("PER100000111", "fecha=2019-03-02 edad=111", {"DZ119  "}),
      child("PER100000112", "fecha=2019-03-03 edad=112", {"DZ001  1  "}),
      child("PER100000061", "fecha=2019-03-04 edad=61", {"DZ001  1  "}),
  });
  const struct {
    void (*module)(Session&);
    // The position of the date gives the column: lab 2 at age 103 is the second event, hence one
    // blank before it, and lab 3 at 104 the third, hence two. Z001 with lab 5 at 102 adds nothing
    // to the two-year list.
    std::vector<std::string> row11, row12;  // A to J
  } cases[] = {
      {r_ninno1, {"s:'00000101'", "s:'000000001'", "s:'CS UNO'", "s:'HC0001'", "s:'01-02-2019'"}, {}},
      {r_ninno2, {"s:'00000101'", "s:'000000001'", "s:'CS UNO'", "s:'HC0001'", "s:'01-09-2019'"}, {}},
      {r_ninno3, {"s:'00000101'", "s:'000000001'", "s:'CS UNO'", "s:'HC0001'", "blank", "s:'01-10-2019'"}, {}},
      {r_ninno4, {"s:'00000101'", "s:'000000001'", "s:'CS UNO'", "s:'HC0001'", "blank", "blank", "s:'01-11-2019'"}, {}},
      {r_ninno5,
       {"s:'00000105'", "s:'000000001'", "s:'CS UNO'", "s:'HC0001'", "s:'01-03-2019'"},
       {"s:'00000111'", "s:'000000001'", "s:'CS UNO'", "s:'HC0001'", "blank", "blank", "s:'02-03-2019'"}},
  };
  for (const auto& c : cases) {
    const SheetListing sheet = run(c.module);
    // The frame fills a row with blank cells up to the last column. Cutting those at the end keeps
    // the expected rows short, while blanks between values remain and are compared.
    const auto trimmed = [](std::vector<std::string> row) {
      while (!row.empty() && row.back() == "blank") row.pop_back();
      return row;
    };
    EXPECT_EQ(trimmed(sheet.row(11, 'J')), c.row11) << sheet.value("B3");
    EXPECT_EQ(trimmed(sheet.row(12, 'J')), c.row12) << sheet.value("B3");
    // No text may follow the expected rows; the check allows framed or missing cells, as the lists
    // differ in length.
    for (const std::string& value : sheet.row(13, 'J')) EXPECT_FALSE(value.starts_with("s:")) << sheet.value("B3");
  }
}

TEST_F(ChildListsTest, AYearWithoutChildrenStillHasItsTitleHeaderAndFrames) {
  // The child has a proper number but an item that meets no rule, so the year is there and the
  // list is empty.
  write_year({child("PER112345678", "fecha=2019-03-01 edad=30", {"DJ069  "})});
  const SheetListing sheet = run(r_ninno0);
  EXPECT_EQ(sheet.name, "Hoja1");
  EXPECT_EQ(sheet.value("A1"), "s:'CS UNO'");
  EXPECT_EQ(sheet.value("A2"), "s:'(TODOS)'");
  EXPECT_EQ(sheet.value("B3"), "s:'CRED: MENORES DE UN AÑO'");
  EXPECT_EQ(sheet.value("B4"), "s:'01-31 MARZO 2019'");
  EXPECT_TRUE(sheet.has("A1", "size=8"));
  EXPECT_TRUE(sheet.has("B3", "bold") && sheet.has("B3", "size=10") && sheet.has("B3", "h=center"));
  for (const char* merge : {"B3:D3", "B4:D4", "A6:A9", "E6:Q6", "AK6:AK9", "AY7:AZ8", "BA7:BA9", "G8:Q8"})
    EXPECT_NE(std::find(sheet.merges.begin(), sheet.merges.end(), merge), sheet.merges.end()) << merge;
  // The total catches merges that should not be there, which looking up single ones would miss.
  EXPECT_EQ(sheet.merges.size(), 32u);
  // The captions must agree with the rule columns: Q is the 17th column, that is event 13,
  // captioned 11°, and col13 is the one stamped by Z001 with lab 11.
  const std::map<std::string, std::string> captions = {
      {"A6", "Número DNI"}, {"D6", "H.Cl."}, {"T6", "III. ADMINISTRACIÓN DE MICRONUTRIENTES"},
      {"AD7", "Vitamina A"}, {"AE8", "1RA.DOSIS"}, {"AJ8", "6TA.DOSIS"}, {"Q9", "11°"},
      {"AC9", "5TO.FRASCO"}, {"AW9", "P/T"}, {"AZ9", "Rec"},
  };
  for (const auto& [cell, caption] : captions) EXPECT_EQ(sheet.value(cell), "s:'" + caption + "'") << cell;
  EXPECT_TRUE(sheet.has("A6", "wrap") && sheet.has("A6", "v=center") && sheet.has("A6", "fill=00CCFF"));
  EXPECT_TRUE(sheet.has("AZ9", "bold") && sheet.has("AZ9", "bottom=medium") && sheet.has("AZ9", "font=Ariel"));
  EXPECT_TRUE(sheet.has("BA7", "right=medium") && sheet.has("AZ9", "right=thin"));
  EXPECT_TRUE(sheet.has("E7", "bottom=dotted"));
  // The body: rows 10 and 11, framed; nothing below.
  EXPECT_TRUE(sheet.has("A10", "top=medium") && sheet.has("A10", "left=medium"));
  EXPECT_TRUE(sheet.has("C11", "bottom=medium") && sheet.has("C11", "right=thin"));
  EXPECT_FALSE(sheet.has("C10", "bottom=dotted"));
  EXPECT_EQ(sheet.value("A12"), "");
  // ASSERT, because the lines below index the first five column entries.
  ASSERT_GE(sheet.columns.size(), 5u);
  // Only the whole part of the width is compared; the fraction in the stored value is left open.
  EXPECT_TRUE(sheet.columns[0].starts_with("A:A width=9.")) << sheet.columns[0];
  EXPECT_TRUE(sheet.columns[2].starts_with("C:C width=30.")) << sheet.columns[2];
  EXPECT_TRUE(sheet.columns[3].starts_with("D:D width=8.")) << sheet.columns[3];
  // Columns that share width and format come back as one range: E to BA are the 49 event columns,
  // 5 to 53.
  EXPECT_TRUE(sheet.columns[4].starts_with("E:BA width=10.")) << sheet.columns[4];
  EXPECT_NE(sheet.columns[4].find("fmt=_ * #,##0_ ;_ * -#,##0_ ;_ * -??_ ;_ @_ "), std::string::npos);
  EXPECT_NE(sheet.columns[0].find("h=center"), std::string::npos);
  // Too wide for one page: at 60%, its identity columns and header rows on every page.
  EXPECT_EQ(sheet.page, "paper=9 orientation=landscape scale=60 titles=$6:$9 titlecolumns=$A:$D margins=0.7,0.7,0.75,0.75");
}

TEST_F(ChildListsTest, TheWideListMergesItsTitleAcrossAndWidensItsColumns) {
  write_year({child("PER112345678", "fecha=2019-03-01 edad=30", {"DZ001  1  "})});
  const SheetListing sheet = run(r_ninno);
  EXPECT_EQ(sheet.value("A3"), "s:'CRED: MENORES DE UN AÑO'");
  EXPECT_EQ(sheet.value("A4"), "s:'01-31 MARZO 2019'");
  // The title spans all 53 columns here. These two merges take the place of B3:D3 and B4:D4, so
  // the total stays at 32.
  for (const char* merge : {"A3:BA3", "A4:BA4"})
    EXPECT_NE(std::find(sheet.merges.begin(), sheet.merges.end(), merge), sheet.merges.end()) << merge;
  EXPECT_EQ(sheet.merges.size(), 32u);
  EXPECT_TRUE(sheet.columns[2].starts_with("C:C width=70.")) << sheet.columns[2];
  EXPECT_TRUE(sheet.columns[3].starts_with("D:D width=10.")) << sheet.columns[3];
  // Unlike in the narrow list, the identity columns carry no centring of their own.
  EXPECT_EQ(sheet.columns[0].find("h=center"), std::string::npos) << sheet.columns[0];
  EXPECT_EQ(sheet.value("G11"), "s:'01-03-2019'");
}

TEST_F(ChildListsTest, AYearNeverImportedMakesNoWorkbook) {
  r_ninno5(folder.session);
  // The whole list of statuses is compared: the opening text is still shown, then the refusal, and
  // nothing after it.
  EXPECT_EQ(folder.ui.statuses,
            (std::vector<std::string>{"Procesando ...", "El Año 2019, no ha sido importado ni procesado"}));
  // The session flag tells this early end apart from a finished report, and no workbook may be
  // left behind.
  EXPECT_TRUE(folder.session.ended_early);
  EXPECT_FALSE(std::filesystem::exists(out()));
}

}  // namespace
}  // namespace vok::talvero::testing
