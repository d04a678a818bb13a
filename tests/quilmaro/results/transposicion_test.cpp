// The transpositions: one row per diagnosis slot, and the coded slots of trasponerLogica5ah.

#include "quilmaro/results/transposicion.h"

#include <gtest/gtest.h>

#include "tests/quilmaro/results/results_fixture.h"

namespace vok::quilmaro::testing {
namespace {

namespace fs = std::filesystem;

// Writes wide result tables, with up to six diagnosis slots per record, and checks the long tables
// that the two transpositions make of them. trasponer replaces the source by a vok3_ table with
// one row per filled slot; trasponerLogica5ah puts its result under the source's own name, keeping
// coded slots and merging equal rows. kMonth is the month folder in the program's spelling, and
// must stay the same folder as month().
constexpr const char* kMonth = "C:\\vok_\\Tablas Calidad\\Setiembre2019\\";
using TranspositionTest = ResultsTest;

// The trailing space matters: the tests append more "field=value" words, which write_rows splits
// at blanks.
const std::string kKey = "cod_2000=000006208 ano=2019 mes=9 nom_lote=001 num_pag=1 fichafam=HC1 ";

TEST_F(TranspositionTest, ATranspositionGivesOneRowPerFilledSlot) {
  write_rows(month() / "Anemia.dbf",
             {"disa N2", "cod_disa C2", "cod_red C2", "cod_mic C2", "desc_estab C20", "cat_estab C4", "ambito C1"},
             {kKey + "num_reg=1 diagnost1=D codigo1=D509 labconf1=LEV",
              kKey + "num_reg=2 diagnost1=D codigo1=A1 diagnost2=P codigo2=A2 diagnost3=R codigo3=A3 labconf4=1 "
                     "codigo5=A5 diagnost6=D codigo6=A6"});
  trasponer(session, "Anemia", kMonth);
  EXPECT_FALSE(fs::exists(month() / "Anemia.dbf"));
  const fs::path out = month() / "vok3_Anemia.dbf";
  // reg tells the source record and ord the slot: record 1 fills one slot and gives one row,
  // record 2 fills six and gives six.
  EXPECT_EQ(column(out, "reg"), (std::vector<std::string>{"1", "2", "2", "2", "2", "2", "2"}));
  EXPECT_EQ(column(out, "ord"), (std::vector<std::string>{"1", "1", "2", "3", "4", "5", "6"}));
  // Slot 4 of record 2 has no code, only labconf4. That is enough to count as filled, so its row
  // has a blank codigo1 and "1" in labconf1.
  EXPECT_EQ(column(out, "codigo1"), (std::vector<std::string>{"D509", "A1", "A2", "A3", "", "A5", "A6"}));
  EXPECT_EQ(column(out, "labconf1"), (std::vector<std::string>{"LEV", "", "", "", "1", "", ""}));
  EXPECT_EQ(column(out, "num_reg"), (std::vector<std::string>{"1", "2", "2", "2", "2", "2", "2"}));
  const std::vector<std::string> names = field_names(out);
  EXPECT_EQ(names.size(), 32u);
  // The numbered slot columns fold into those of slot 1, so none of the later ones may remain.
  EXPECT_EQ(std::count(names.begin(), names.end(), "CODIGO2"), 0);
}

TEST_F(TranspositionTest, TheCodedSlotsTranspositionKeepsDistinctSlotsWhoseCodeIsNotZero) {
  std::vector<std::string> extra = {"disa N2"};
  for (const char letter : std::string("abcdef")) extra.push_back(std::string("codigo_") + letter + " N1");
  // Two rows alike in every kept field: the same slot of both gives one row.
  const std::string row = kKey + "num_reg=1 diagnost1=D codigo1=Z001 codigo_a=1 diagnost2=D codigo2=Z002 codigo_b=0";
  // Each record has slot 1 with code 1 and slot 2 with code 0. Slot 2 is dropped, and the two
  // equal rows for slot 1 merge, leaving a single Z001.
  write_rows(month() / "Cred.dbf", extra, {row, row});
  trasponerLogica5ah(session, "Cred", kMonth);
  const fs::path out = month() / "Cred.dbf";
  EXPECT_EQ(field_names(out),
            (std::vector<std::string>{"COD_2000", "ANO", "MES", "DIA", "NOM_LOTE", "NUM_PAG", "NUM_REG", "FICHAFAM", "DNI",
                                      "SEXO", "CODIGO", "DIAGNOST", "CODIGO_A", "ORD", "DISA"}));
  EXPECT_EQ(column(out, "codigo"), (std::vector<std::string>{"Z001"}));
  EXPECT_EQ(column(out, "ord"), (std::vector<std::string>{"1"}));
  EXPECT_FALSE(fs::exists(month() / "vok3_Cred.dbf"));
  // The run leaves an intermediate table named after the source plus "a" in Temp.
  EXPECT_TRUE(fs::exists(root() / "Temp/Creda.dbf"));
}

}  // namespace
}  // namespace vok::quilmaro::testing
