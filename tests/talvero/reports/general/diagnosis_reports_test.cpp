// r_morb, r_clas and r_tran end to end, rows of a diagnosis table to the written workbook
// read back by an independent reader, and the disease rows of r_tran's rules.

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <filesystem>
#include <string>
#include <vector>

#include "talvero/records/rule_table.h"
#include "talvero/reports/general/r_clas.h"
#include "talvero/reports/general/r_morb.h"
#include "talvero/reports/general/r_tran.h"
#include "tests/talvero/reports/general/attendance_test.h"

namespace vok::talvero::testing {
namespace {

using fixtures::rec;

// Pins three properties of the lookup: it tests leading characters, the more specific code wins,
// and "00" is the answer for no row. B05, B050 and B052 go to row 39 but B059 and B0591 to row 40;
// A58 alone finds nothing where A58X gives 25. Blanks around a code are ignored, as "  A15" shows.
TEST(ElDanoPos, MapsCodesByTheirLeadingCharacters) {
  const struct {
    const char* code;
    const char* row;
  } cases[] = {
      {"B059", "40"}, {"B0591", "40"}, {"B05", "39"},   {"B050", "39"},  {"B052", "39"},   {"B06", "00"},
      {"B060", "41"}, {"B068", "41"},  {"B069", "42"},  {"A58X", "25"},  {"A58", "00"},    {"A90X", "35"},
      {"A90", "00"},  {"Z21X1", "79"}, {"Z21X2", "79"}, {"Z21X", "00"},  {"Z21X3", "00"},  {"A07", "07"},
      {"A08", "07"},  {"A09", "07"},   {"  A15", "08"}, {"A16 ", "08"},  {"A00", "01"},    {"B83", "80"},
  };
  for (const auto& c : cases) EXPECT_EQ(ElDanoPos(c.code), c.row) << c.code;
}

// Ties the rule table to the row numbering that ElDanoPos returns, so a rule added, dropped or
// moved fails here even if the sample codes above still map correctly.
TEST(ElDanoPos, HoldsEightyRowsOfEightySevenPrefixes) {
  const RuleTable table = RuleTable::parse("r_tran", r_tran_rules());
  // Fatal on purpose: with another number of rules the position checks in the loop would only add
  // noise.
  ASSERT_EQ(table.rules.size(), 80u);
  size_t prefixes = 0;
  for (size_t r = 0; r < table.rules.size(); ++r) {
    // A rule's position is its row code, counted from 1: the rule at index 0 must target dano01
    // and the one at index 79 dano80.
    EXPECT_EQ(table.rules[r].targets, std::vector<std::string>{fmt::format("dano{:02}", r + 1)});
    // The comparison adds 1 for each prefix predicate and 0 for the other kinds.
    for (const RulePredicate& p : table.rules[r].predicates) prefixes += p.kind == RulePredicate::Kind::Prefix;
  }
  EXPECT_EQ(prefixes, 87u + 1u);  // and the exception of row 39
}

const std::vector<dbf::FieldDef> kTransmFields = {{"codigo", 'C', 2, 0, false}, {"descrip", 'C', 100, 0, false}};

class DiagnosisReportTest : public AttendanceTest {
 protected:
  // A skip in the base SetUp returns only from that function, so the flag is tested again before
  // anything is written into the folder.
  void SetUp() override {
    AttendanceTest::SetUp();
    if (IsSkipped()) return;
    // The third value separates the reports: the 1 codes are counted by r_morb and the two 4 codes
    // by r_clas "4". The fourth is the chapter, left blank for X001 so that a code without chapter
    // can be tested.
    write_indexed(folder.datos() / "tabdiag.dbf", field_defs(kTabdiag),
                  {"A000  |COLERA CLASICO|1|01|A000|A00", "A001  |COLERA EL TOR|1|01|A000|A00",
                   "J069  |INFECCION AGUDA|1|10|J000|J06", "Z001  |CONTROL DE SALUD|4|21|Z000|Z00",
                   "Z002  |CONTROL DEL NINO|4|21|Z000|Z00", "X001  |SIN CAPITULO|1|  |X000|X00"},
                  kTabdiag.key);
    write_indexed(folder.datos() / "capitulo.dbf", field_defs(kCapitulo),
                  {"01|INFECCIOSAS", "10|RESPIRATORIAS", "21|FACTORES"}, kCapitulo.key);
    std::vector<std::string> transm;
    // One description for each of the 80 rule rows, with the row's number in the text, so a wrong
    // join shows at once: row 07 must read ENFERMEDAD 07.
    for (int r = 1; r <= 80; ++r) transm.push_back(fmt::format("{:02}|ENFERMEDAD {:02}", r, r));
    fixtures::write_table(folder.datos() / "transm.dbf", kTransmFields, transm);
  }
  // Diagnosis rows of establishment 1 in March 2019.
  void write_diagnoses(const std::vector<std::string>& rows) {
    std::vector<fixtures::Line> lines;
    // The common fields come first and each test adds only what it varies: code, age, sex or slot
    // position. The date lies in March 2019, the period these tests report on.
    for (const std::string& r : rows) lines.push_back(rec("cod_estab=000000001 fecha=2019-03-02 " + r));
    fixtures::write_year_table(folder.year_folder(2019), "cod", 2019, lines);
  }
  // Reads up to a given column instead of the listing's own width. A test can thus look one column
  // past the table, as with G8, and expect an empty string there.
  std::vector<std::string> row(const Listing& book, int r, char last) const { return book.parsed[0].row(r, last); }
};

// Ages 101 and 150 fall in MEN (1 to 111) and MAY (112 to 199). Five rows are written but the
// total is 4: Z001 is no class 1 code, so its chapter 21 gets no triplet either. A000 and A001
// merge into chapter 01, which ties with chapter 10 at 2.
TEST_F(DiagnosisReportTest, ChaptersComeByTotalWithTheirSexRows) {
  write_diagnoses({"codigo=J069 edad=101 sexo=F", "codigo=A000 edad=101 sexo=F", "codigo=A001 edad=150 sexo=M",
                   "codigo=J069 edad=150 sexo=F", "codigo=Z001 edad=101 sexo=F"});
  r_morb(folder.session, "10301");
  const Listing book(read_back(out()));
  ASSERT_EQ(book.sheets, std::vector<std::string>{"0 CS UNO"});
  EXPECT_EQ(book.cells[0].at("A3"), "s:'M O R B I L I D A D'");
  EXPECT_EQ(book.cells[0].at("A4"), "s:'MORBILIDAD GENERAL POR CAPITULOS SEGÚN GRUPO ETAREO Y SEXO'");
  EXPECT_EQ(row(book, 7, 'F'), (std::vector<std::string>{"blank", "blank", "blank", "blank", "blank", "blank"}));
  EXPECT_EQ(row(book, 8, 'G'), (std::vector<std::string>{"s:'Código'", "s:'MORBILIDAD'", "s:'Sexo'", "s:'TOTAL'",
                                                         "s:'MEN'", "s:'MAY'", ""}));
  const std::vector<std::vector<std::string>> expected = {
      {"blank", "s:'TOTAL GENERAL ...'", "s:'T'", "n:4", "n:2", "n:2"},
      {"blank", "blank", "s:'M'", "n:1", "n:0", "n:1"},
      {"blank", "blank", "s:'F'", "n:3", "n:2", "n:1"},
      // equal totals: ascending chapter
      {"s:'01'", "s:'INFECCIOSAS'", "s:'T'", "n:2", "n:1", "n:1"},
      {"blank", "blank", "s:'M'", "n:1", "n:0", "n:1"},
      {"blank", "blank", "s:'F'", "n:1", "n:1", "n:0"},
      // counted only for women
      {"s:'10'", "s:'RESPIRATORIAS'", "s:'T'", "n:2", "n:1", "n:1"},
      {"blank", "blank", "s:'M'", "n:0", "n:0", "n:0"},
      {"blank", "blank", "s:'F'", "n:2", "n:1", "n:1"},
  };
  // Row 10 is the first body row, so the nine expected rows cover 10 to 18: three triplets of T, M
  // and F.
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(row(book, 10 + i, 'F'), expected[i]) << "row " << 10 + i;
  EXPECT_EQ(book.cells[0].at("A19"), "blank");  // the body frame's last row
  EXPECT_FALSE(book.cells[0].contains("A20"));
}

// With a single diagnosis the grand total and the only code both hold 1. An order by total alone
// could not tell them apart, so this pins the total triplet to rows 10 to 12 for chapters (10301)
// and for codes (10304).
TEST_F(DiagnosisReportTest, TotalRowsComeFirstWhenOneCodeHoldsEverything) {
  write_diagnoses({"codigo=A000 edad=101 sexo=M"});
  for (const char* creporte : {"10301", "10304"}) {
    r_morb(folder.session, creporte);
    const Listing book(read_back(out()));
    EXPECT_EQ(book.cells[0].at("B10"), "s:'TOTAL GENERAL ...'") << creporte;
    // Row 13 opens the first triplet below the total. The variant is compared through a
    // std::string so that the characters are compared and not the pointers.
    EXPECT_EQ(row(book, 13, 'D'),
              (creporte == std::string("10301")
                   ? std::vector<std::string>{"s:'01'", "s:'INFECCIOSAS'", "s:'T'", "n:1"}
                   : std::vector<std::string>{"s:'A000'", "s:'COLERA CLASICO'", "s:'T'", "n:1"}))
        << creporte;
  }
}

// X001 counts twice and A000 once, which gives the total of 3. J069 has age 250, outside both
// groups, so it adds nothing to the total, yet its chapter still gets a triplet of zeros.
TEST_F(DiagnosisReportTest, CodesOutsideTheGroupsAndWithoutChapterStandLast) {
  write_diagnoses({"codigo=X001 edad=101 sexo=F", "codigo=J069 edad=250 sexo=F", "codigo=A000 edad=101 sexo=F",
                   "codigo=X001 edad=101 sexo=M"});
  r_morb(folder.session, "10301");
  const Listing book(read_back(out()));
  EXPECT_EQ(row(book, 10, 'D'), (std::vector<std::string>{"blank", "s:'TOTAL GENERAL ...'", "s:'T'", "n:3"}));
  EXPECT_EQ(row(book, 13, 'D'), (std::vector<std::string>{"s:'01'", "s:'INFECCIOSAS'", "s:'T'", "n:1"}));
  EXPECT_EQ(row(book, 16, 'D'), (std::vector<std::string>{"s:'10'", "s:'RESPIRATORIAS'", "s:'T'", "n:0"}));
  // the code without chapter: a triplet of its own, after the others whatever its total
  EXPECT_EQ(row(book, 19, 'F'), (std::vector<std::string>{"blank", "blank", "s:'T'", "n:2", "n:2", "n:0"}));
  EXPECT_EQ(row(book, 20, 'D'), (std::vector<std::string>{"blank", "blank", "s:'M'", "n:1"}));
  EXPECT_EQ(row(book, 21, 'D'), (std::vector<std::string>{"blank", "blank", "s:'F'", "n:1"}));
}

// 2001 rows make the running count differ from the total, so the text must carry both numbers,
// each with its padding: 2000 done of 2001.
TEST_F(DiagnosisReportTest, ProgressTextsAlignTheirCountsWithAFullStop) {
  write_diagnoses(std::vector<std::string>(2001, "codigo=A000 edad=101 sexo=F"));
  r_morb(folder.session, "10304");
  const std::vector<std::string>& s = folder.ui.statuses;
  // Searches all recorded statuses, since other progress texts may come before or after this one.
  EXPECT_NE(std::find(s.begin(), s.end(), "- Contabilizando registros:     2000. de     2001 registros."), s.end());
}

// Z002 is written twice and counts 2, so rows are not merged by code. A000 is of class 1 and stays
// out, which leaves the total at 3. No record names a sex, and this layout has no sex column.
TEST_F(DiagnosisReportTest, ClassCodesCountEveryDiagnosisRowOnOneRowEach) {
  // two slots of one care record with different lab values are two rows of the table
  write_diagnoses({"codigo=Z002 edad=101 labconf=1", "codigo=Z002 edad=101 labconf=2 cod_posi=2",
                   "codigo=Z001 edad=150", "codigo=A000 edad=101"});
  r_clas(folder.session, "4");
  const Listing book(read_back(out()));
  EXPECT_EQ(book.cells[0].at("A4"), "s:'PROCEDIMIENTOS REALIZADOS (CLASE 4)'");
  EXPECT_EQ(row(book, 8, 'F'), (std::vector<std::string>{"s:'Código'", "s:'DESCRIPCIÓN'", "s:'TOTAL'", "s:'MEN'",
                                                         "s:'MAY'", ""}));
  EXPECT_EQ(row(book, 10, 'E'), (std::vector<std::string>{"blank", "s:'TOTAL GENERAL ...'", "n:3", "n:2", "n:1"}));
  EXPECT_EQ(row(book, 11, 'E'), (std::vector<std::string>{"s:'Z002'", "s:'CONTROL DEL NINO'", "n:2", "n:2", "n:0"}));
  EXPECT_EQ(row(book, 12, 'E'), (std::vector<std::string>{"s:'Z001'", "s:'CONTROL DE SALUD'", "n:1", "n:0", "n:1"}));
  // The two codes end at row 12. A row for A000 would push the frame down to row 14.
  EXPECT_FALSE(book.cells[0].contains("A14"));
}

// A countable diagnosis is present, so the missing workbook comes from the argument and not from
// empty data. The second check relies on the first call having left no file.
TEST_F(DiagnosisReportTest, AnArgumentOfNoVariantWritesNoSheet) {
  write_diagnoses({"codigo=A000 edad=101"});
  r_morb(folder.session, "10305");
  EXPECT_FALSE(std::filesystem::exists(out()));
  r_clas(folder.session, "1");
  EXPECT_FALSE(std::filesystem::exists(out()));
}

// A09 and A07 share row 07, which therefore leads with 2, and B052 gives row 39 its 1: a total of
// 3. The A58 row and the A000 rows add nothing to it.
TEST_F(DiagnosisReportTest, DiseaseRowsByTotalWithTheirDescriptions) {
  write_diagnoses({"codigo=A09 edad=101 sexo=M", "codigo=A07 edad=150 sexo=F", "codigo=B052 edad=101 sexo=F",
                   "codigo=A58 edad=101 sexo=F",              // no row
                   "codigo=A000 edad=-1 sexo=F",              // no encoded age
                   "codigo=A000 edad=101 sexo=X",             // no sex
                   "codigo=A000 edad=250 sexo=F"});           // in no group
  r_tran(folder.session);
  const Listing book(read_back(out()));
  EXPECT_EQ(book.cells[0].at("A3"), "s:'ENFERMEDADES TRANSMISIBLES SUJETAS A VIGILANCIA'");
  EXPECT_EQ(book.cells[0].at("A4"), "s:'SEGÚN GRUPO ETAREO Y SEXO'");
  EXPECT_EQ(row(book, 8, 'F'),
            (std::vector<std::string>{"s:'Código'", "s:'MORBILIDAD'", "s:'Sexo'", "s:'TOTAL'", "s:'MEN'", "s:'MAY'"}));
  EXPECT_EQ(row(book, 10, 'F'), (std::vector<std::string>{"blank", "s:'TOTAL GENERAL ...'", "s:'T'", "n:3", "n:2", "n:1"}));
  EXPECT_EQ(row(book, 13, 'F'), (std::vector<std::string>{"s:'07'", "s:'ENFERMEDAD 07'", "s:'T'", "n:2", "n:1", "n:1"}));
  EXPECT_EQ(row(book, 14, 'F'), (std::vector<std::string>{"blank", "blank", "s:'M'", "n:1", "n:1", "n:0"}));
  EXPECT_EQ(row(book, 16, 'F'), (std::vector<std::string>{"s:'39'", "s:'ENFERMEDAD 39'", "s:'T'", "n:1", "n:1", "n:0"}));
  // every diagnosis outside the groups: last, with zeros
  EXPECT_EQ(row(book, 19, 'F'), (std::vector<std::string>{"s:'01'", "s:'ENFERMEDAD 01'", "s:'T'", "n:0", "n:0", "n:0"}));
  // The zero triplet of row 01 fills rows 19 to 21. A cell at A23 would mean that one more disease
  // had been given rows.
  EXPECT_FALSE(book.cells[0].contains("A23"));
}

}  // namespace
}  // namespace vok::talvero::testing
