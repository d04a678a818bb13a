// The checks of one care record, as the validation and the care pass both apply them.

#include "talvero/import/monthly/month_reader.h"

#include <gtest/gtest.h>

#include "platform/files/byte_io.h"
#include "tests/talvero/import/monthly/import_folder.h"

namespace vok::talvero {
namespace {

using fixtures::page;
using fixtures::rec;

struct Case {
  const char* what;
  const char* record;
  // The first three are yes or no checks; the number below counts the failures among financer,
  // ethnicity and the two conditions, so it runs from 0 to 4.
  bool staff, date, age;
  int other;
};

// Activity sheets skip the checks of age, financer, ethnicity and conditions, with their prefix
// read in either case, but staff and date still apply to them. For other records each blank or bad
// value counts once: establec=X, a blank servicio and a blank et give 3.
TEST(MonthReader, ChecksEveryRecordAsTheImportDoes) {
  const Case cases[] = {
      {"a good record", "dia=15", false, false, false, 0},
      {"no page", "dia=15 num_pag=9", true, false, false, 0},
      {"a page with a blank staff code", "dia=15 nom_lote=002", true, false, false, 0},
      {"31 April", "dia=31 mes=4", false, true, false, 0},
      {"a date of another month", "dia=10 mes=2", false, true, false, 0},
      {"a date of another year", "dia=10 ano=2018", false, true, false, 0},
      {"day 0", "dia=0", false, true, false, 0},
      {"age 0", "dia=15 edad=0 tip_edad=D", false, false, true, 0},
      {"30 days", "dia=15 edad=30 tip_edad=D", false, false, true, 0},
      {"an unknown age unit", "dia=15 edad=5 tip_edad=X", false, false, true, 0},
      {"blank fi and et", "dia=15 fi= et=", false, false, false, 2},
      {"two bad conditions and a blank et", "dia=15 establec=X servicio= et=", false, false, false, 3},
      {"lower-case condition", "dia=15 establec=n", false, false, false, 1},
      {"everything wrong", "dia=31 mes=4 num_pag=9 edad=0 fi= et= establec= servicio=", true, true, true, 4},
      {"an activity sheet with blank age, financer, ethnicity, conditions",
       "dia=15 fichafam=APP123 edad=0 tip_edad= fi= et= establec= servicio=", false, false, false, 0},
      {"an activity sheet in lower case", "dia=15 fichafam=ams edad=0", false, false, false, 0},
      {"an activity sheet without staff", "dia=15 fichafam=AAA1 num_pag=9", true, false, false, 0},
      {"an activity sheet with a bad date", "dia=30 mes=2 fichafam=AAA1", false, true, false, 0},
  };
  testing::ImportFolder f;
  reg::MarkerJournal markers;
  std::vector<fixtures::Line> records;
  for (const Case& c : cases) records.push_back(rec(c.record));
  // The pages for April, February and 2018 let records with a wrong month or year still find their
  // staff, so only the date check fails. The page of lot 002 exists but has a blank staff code,
  // which counts the same as no page.
  const MonthFiles files =
      f.write_month(records, {page("nom_lote=001 num_pag=1"), page("nom_lote=002 num_pag=1 plaza="), page("mes=4"), page("mes=2"),
                     page("ano=2018")});

  const MonthReader reader(files, f.month(), markers);
  size_t i = 0;
  reader.scan([&](const CheckedRecord& r) {
    // A failed ASSERT leaves only this lambda, not the test; it keeps the next line from reading
    // past the cases.
    ASSERT_LT(i, std::size(cases));
    // Records are written in the order of the cases and scanned in that order, so the counter
    // alone pairs each record with its case.
    const Case& c = cases[i++];
    EXPECT_EQ(r.staff_error, c.staff) << c.what;
    EXPECT_EQ(r.date_error, c.date) << c.what;
    EXPECT_EQ(r.age_error, c.age) << c.what;
    EXPECT_EQ(r.other_errors, c.other) << c.what;
    EXPECT_EQ(r.valid(), !c.staff && !c.date && !c.age && c.other == 0) << c.what;
  });
  // Without this check, a scan that visited too few records, or none, would pass.
  EXPECT_EQ(i, std::size(cases));
}

// Two pages share the key with page number 12, and the first one wins. The record on page 1 must
// get its own page, so a comparison that took 1 as the start of 12 would fail here.
TEST(MonthReader, JoinsARecordToTheFirstPageOfItsKey) {
  testing::ImportFolder f;
  reg::MarkerJournal markers;
  const MonthFiles files = f.write_month(
      {rec("cod_2000=000000007 nom_lote=A1 num_pag=12"), rec("cod_2000=000000007 nom_lote=A1 num_pag=1")},
      {page("cod_2000=000000007 nom_lote=A1 num_pag=12 plaza=11111111111 cod_servsa=300001"),
       page("cod_2000=000000007 nom_lote=A1 num_pag=12 plaza=22222222222 cod_servsa=300002"),
       page("cod_2000=000000007 nom_lote=A1 num_pag=1 plaza=33333333333 cod_servsa=300003")});
  std::vector<std::string> joined;
  const MonthReader reader(files, f.month(), markers);
  reader.scan([&](const CheckedRecord& r) { joined.push_back(std::string(r.plaza) + " " + std::string(r.cod_servsa)); });
  EXPECT_EQ(joined, (std::vector<std::string>{"11111111111 300001", "33333333333 300003"}));
}

// The first byte of each table is its marker: 0x30 while the reader holds the tables and 0x31 once
// the block ends and the reader is destroyed.
TEST(MonthReader, HoldsTheTablesOpenOnlyWhileItReads) {
  testing::ImportFolder f;
  reg::MarkerJournal markers;
  // The FoxPro layout is asked for because the marker values expected here belong to it; a table
  // in the default layout reads 0x04 after an import.
  const MonthFiles files = f.write_month({rec("dia=15")}, {page("")}, 2019, 3, fixtures::MonthLayout::FoxPro);
  {
    const MonthReader reader(files, f.month(), markers);
    EXPECT_EQ(files::read_byte(files.voka, 0), 0x30);
    EXPECT_EQ(files::read_byte(files.vok1, 0), 0x30);
  }
  EXPECT_EQ(files::read_byte(files.voka, 0), 0x31);
  EXPECT_EQ(files::read_byte(files.vok1, 0), 0x31);
}

}  // namespace
}  // namespace vok::talvero
