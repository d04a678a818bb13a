// The diagnosis pass: definitive diagnoses of the month's care records, once per slot
// that does not repeat an earlier one.

#include "talvero/import/monthly/genera_cod.h"

#include <gtest/gtest.h>

#include "tests/talvero/import/monthly/import_folder.h"

namespace vok::talvero {
namespace {

namespace fs = std::filesystem;
using fixtures::rec;
using testing::ImportFolder;
using testing::read_rows;
using testing::run_genera_cod;

struct Case {
  const char* what;
  // Each slot text has ten characters: the type, six for the code and three for the lab value.
  // "DZ001  1  " is type D, code Z001, lab value 1.
  fixtures::Line record;
  std::vector<std::string> rows;  // diagnost|codigo|labconf|cod_posi
};

// A slot is dropped only when type, code and lab value all repeat an earlier slot, and cod_posi
// keeps the slot's place in the care record. From D A00, D B00, D A00 come the positions 1 and 2;
// a first slot without a code still counts, so D C00 in slot three keeps position 3.
TEST(GeneraCod, KeepsTheDefinitiveSlotsThatRepeatNoEarlierSlot) {
  const Case cases[] = {
      {"one D slot", rec("", {"DZ001  1  "}), {"D|Z001|1|1"}},
      {"three equal D slots", rec("", {"DA00      ", "DA00      ", "DA00      "}), {"D|A00||1"}},
      {"a D slot repeating a P slot's code", rec("", {"PA00      ", "DA00      "}), {"D|A00||2"}},
      {"D slots with other lab values", rec("", {"DA00   1  ", "DA00   2  "}), {"D|A00|1|1", "D|A00|2|2"}},
      {"a repeat after another slot", rec("", {"DA00      ", "DB00      ", "DA00      "}), {"D|A00||1", "D|B00||2"}},
      {"a D slot without a code", rec("", {"D         ", "R         ", "DC00      "}), {"D|C00||3"}},
      {"other types", rec("", {"PA00      ", "RB00      "}), {}},
      {"a blank sexo", rec("sexo=", {"DA00      "}), {}},
      {"edad 0", rec("edad=0", {"DA00      "}), {}},
      {"slot six", rec("", {"PA00      ", "PA01      ", "PA02      ", "PA03      ", "PA04      ", "DA05      "}),
       {"D|A05||6"}},
  };
  // The blank sexo and edad 0 cases hold a good D slot, so their empty result comes from the
  // record itself and not from its diagnoses.
  for (const Case& c : cases) {
    ImportFolder f;
    fs::create_directories(f.root() / "2019");
    fixtures::Line line = c.record;
    // The date goes in front of the case's own fields with a blank between them. The line is a
    // copy because the cases are const.
    line.fields = "fecha=2019-03-05 " + line.fields;
    fixtures::write_year_table(f.root() / "2019", "vok", 2019, {line});
    // The range {0, 1} is the first row and the number of rows: the only record of the care table.
    run_genera_cod(f, f.month(2019, 3, 1), {0, 1});
    // Cases that expect no rows still open the table, so the pass has to leave a diagnosis table
    // even when it writes nothing to it.
    EXPECT_EQ(read_rows(f.year_table("cod", 2019), {"diagnost", "codigo", "labconf", "cod_posi"}), c.rows) << c.what;
  }
}

// Of the old diagnoses, OLD2 of February stays and OLD3 of March goes. The February care record
// has a definitive diagnosis too, but FEB must not appear, as that record is outside the rows
// handed to the pass.
TEST(GeneraCod, CarriesTheCareRecordAndReplacesOnlyTheMonth) {
  ImportFolder f;
  fs::create_directories(f.root() / "2019");
  fixtures::write_year_table(f.root() / "2019", "cod", 2019,
                             {rec("fecha=2019-02-01 codigo=OLD2"), rec("fecha=2019-03-01 codigo=OLD3")});
  fixtures::write_year_table(
      f.root() / "2019", "vok", 2019,
      {rec("fecha=2019-02-01", {"DFEB      "}),  // another month, before the month's new rows
       rec("fecha=2019-03-07 cod_estab=000000077 plaza=99999999999 sexo=M edad=204 cod_servsa=300000 cod_fina=11 "
           "cod_etni=05",
           {"DK021  2  "})});

  // The range starts at row 1, which skips the February record at row 0.
  run_genera_cod(f, f.month(2019, 3, 1), {1, 1});

  // The March values all differ from those in the kept February row, so a field filled from a
  // default or from the wrong record would show here.
  EXPECT_EQ(read_rows(f.year_table("cod", 2019), {"cod_estab", "plaza", "fecha", "sexo", "edad", "diagnost", "codigo",
                                                  "labconf", "cod_servsa", "cod_fina", "cod_etni", "cod_posi"}),
            (std::vector<std::string>{"000006208|12345678901|20190201|F|130|D|OLD2||301101|01|80|1",
                                      "000000077|99999999999|20190307|M|204|D|K021|2|300000|11|05|1"}));
}

}  // namespace
}  // namespace vok::talvero
