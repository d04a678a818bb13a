// The per-identity-number load: the rows of a month's valid records, the month replaced
// and never held twice, and the register's tables only read.

#include "talvero/import/dni/r_dni.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/files/byte_io.h"
#include "talvero/state/journal_file.h"
#include "tests/support/file_bytes.h"
#include "tests/talvero/framework/program_folder.h"
#include "tests/talvero/import/monthly/import_folder.h"

namespace vok::talvero {
namespace {

namespace fs = std::filesystem;
using fixtures::page;
using fixtures::rec;
using testing::read_rows;

// The order in which read_rows joins the fields of a row, so the expected texts below have to
// follow it.
const std::vector<std::string> kDniFields = {"cod_estab", "fecha",   "diagnost", "codigo", "labconf", "codpsal",
                                             "nombre",    "dni",     "nomLote",  "numPag", "numReg"};

// An import folder that also has the indexed staff catalog, from which the load takes the name for
// a page's staff code. The catalog is keyed on codpsal.
struct DniFolder : testing::ImportFolder {
  DniFolder() {
    testing::write_indexed(datos() / "mstrpers.dbf", testing::mstrpers_fields(),
                           {"00000000000|CODPSAL EN BLANCO|00", "12345678901|ANA RUIZ|01", "22222222222|LUIS PAZ|02"},
                           "codpsal");
  }
  fs::path dni_table(int year = 2019) const { return root() / std::to_string(year) / dni_file_name(year); }
  std::vector<std::string> dni_rows() const { return read_rows(dni_table(), kDniFields); }
  // A month of one valid record with two filled slots, on a sheet of LUIS PAZ.
  MonthFiles write_one_record_month(int month, fixtures::MonthLayout layout = fixtures::MonthLayout::DBase) const {
    return write_month({rec("dia=15 num_reg=7 dni=PER145678912", {"DZ001  1  ", "PA970     "})},
                       {page("num_pag=1 plaza=22222222222")}, 2019, month, layout);
  }
};

// The rows expected for one record: six of them, however few slots are filled. With two slots
// given, rows three to six get "||", which is a blank diagnost, codigo and labconf. The staff text
// has to hold codpsal, nombre and dni, and the place text nomLote, numPag and numReg, each joined
// by '|'.
std::vector<std::string> six_rows(const std::string& fecha, const std::string& staff, const std::string& place,
                                  const std::vector<std::string>& slots) {
  std::vector<std::string> rows;
  for (size_t k = 0; k < 6; ++k)
    rows.push_back("000006208|" + fecha + "|" + (k < slots.size() ? slots[k] : "||") + "|" + staff + "|" + place);
  return rows;
}

TEST(RDni, AValidRecordGivesSixRowsWithItsPagesStaffAndItsPlace) {
  DniFolder f;
  // Two of the five records are taken, the first and the fourth. The April record has a page of
  // its own, so it is left out for its month and not for want of staff.
  const MonthFiles files =
      f.write_month({rec("dia=15 num_reg=7 dni=PER145678912", {"DZ001  1  ", "PA970     "}),
                     rec("dia=16 num_pag=2"),  // no page: no staff
                     rec("dia=17 edad=0"),     // a person without an age
                     rec("dia=18 fichafam=APP001 edad=0 fi= et= establec= servicio=", {"AC0011 2  "}),
                     rec("dia=18 mes=4")},  // dated in another month
                    {page("num_pag=1 plaza=12345678901"), page("num_pag=1 mes=4 plaza=12345678901")});
  // Makes sure that the load itself has to create the year folder along with its table.
  ASSERT_FALSE(fs::exists(f.root() / "2019"));

  EXPECT_TRUE(r_dni(f.session, "2019", "03"));

  // A slot is taken apart into three fields: "DZ001  1  " becomes type D, code Z001 and lab value
  // 1, while "PA970     " has no lab value and ends in a bar.
  std::vector<std::string> expected =
      six_rows("20190315", "12345678901|ANA RUIZ|PER145678912", "001|1|7", {"D|Z001|1", "P|A970|"});
  // An activity sheet is taken on its staff and its date, as the import takes it.
  for (const std::string& row : six_rows("20190318", "12345678901|ANA RUIZ|", "001|1|4", {"A|C0011|2"}))
    expected.push_back(row);
  EXPECT_EQ(f.dni_rows(), expected);
  // The rows are compared without their padding, so the field widths have to be checked on the
  // table itself.
  const dbf::Table dni = dbf::Table::open(f.dni_table(), dbf::Access::ReadOnly);
  EXPECT_EQ(dni.field("nombre").length, 40);
  EXPECT_EQ(dni.field("nomLote").length, 3);
  EXPECT_EQ(dni.field("numPag").length, 3);
  EXPECT_EQ(dni.field("numReg").length, 2);
  // The first byte of a monthly table is its open or closed marker. The load changes it while it
  // works and has to put back 0x04, the closed value of this layout.
  for (const fs::path& table : {files.voka, files.vok1}) EXPECT_EQ(files::read_byte(table, 0), 0x04) << table;
  EXPECT_EQ(f.ui.statuses, (std::vector<std::string>{"Preparando los archivos de trabajo",
                                                     "Procesando los archivos de origen", "Procesando... DNI"}));
}

TEST(RDni, LoadingAMonthAgainReplacesItsRowsAndKeepsTheOtherMonths) {
  DniFolder f;
  f.write_one_record_month(2);
  f.write_one_record_month(3);
  ASSERT_TRUE(r_dni(f.session, "2019", "02"));
  ASSERT_TRUE(r_dni(f.session, "2019", "03"));  // rows after February's
  // Rows added instead of replaced would make 18 here: six for February and twelve for March. The
  // 12 expected show that March is held once.
  ASSERT_TRUE(r_dni(f.session, "2019", "03"));  // March written anew

  std::vector<std::string> expected;
  for (const char* fecha : {"20190215", "20190315"})
    for (const std::string& row : six_rows(fecha, "22222222222|LUIS PAZ|PER145678912", "001|1|7", {"D|Z001|1", "P|A970|"}))
      expected.push_back(row);
  EXPECT_EQ(f.dni_rows(), expected);
}

TEST(RDni, AMissingMonthlyTableIsNamedAndNothingIsWritten) {
  // Each case takes away one of the two monthly tables, since the load needs both and names the
  // one it misses.
  const struct {
    const char* what;
    bool records, pages;
    const char* status;
  } cases[] = {
      {"no record table", false, true, "No existe el archivo VOKA0319.dbf"},
      {"no page table", true, false, "No existe el archivo VOK10319.dbf"},
  };
  for (const auto& c : cases) {
    DniFolder f;
    // Both tables are written first and one is then removed, so the missing file is the only
    // difference from a month that loads.
    const MonthFiles files = f.write_one_record_month(3);
    if (!c.records) fs::remove(files.voka);
    if (!c.pages) fs::remove(files.vok1);

    EXPECT_FALSE(r_dni(f.session, "2019", "03")) << c.what;
    EXPECT_EQ(f.ui.statuses, std::vector<std::string>{c.status}) << c.what;
    EXPECT_EQ(f.ui.waits, std::vector<int>{10}) << c.what;
    // Even the year folder is absent, so the check for the tables comes before anything is
    // created.
    EXPECT_FALSE(fs::exists(f.root() / "2019")) << c.what;
  }
}

TEST(RDni, AnErrorHalfwayLeavesTheTableAsItWasAndTheMonthClosed) {
  const struct {
    fixtures::MonthLayout layout;
    // The marker a closed table carries depends on its layout, so each layout has its own value to
    // be put back.
    uint8_t closed;
  } cases[] = {{fixtures::MonthLayout::DBase, 0x04}, {fixtures::MonthLayout::FoxPro, 0x31}};
  for (const auto& c : cases) {
    DniFolder f;
    f.write_one_record_month(2);
    // February is loaded first so that the failing March load has an existing table it could
    // spoil.
    ASSERT_TRUE(r_dni(f.session, "2019", "02"));
    const std::string before = file_bytes::read(f.dni_table());
    const MonthFiles march = f.write_one_record_month(3, c.layout);
    // The staff catalog can't be opened once the monthly tables are marked open.
    fs::remove(f.datos() / "mstrpers.idx");

    EXPECT_ANY_THROW(r_dni(f.session, "2019", "03"));
    // Compared byte for byte, header included, so a changed record count would show as well as a
    // changed row.
    EXPECT_EQ(file_bytes::read(f.dni_table()), before);
    // The markers have to be put back while the exception passes through, or the monthly tables
    // would stay marked open.
    for (const fs::path& table : {march.voka, march.vok1}) EXPECT_EQ(files::read_byte(table, 0), c.closed) << table;
    // No journal is left behind, so the failed load leaves no unfinished transaction for a later
    // run.
    EXPECT_FALSE(fs::exists(journal_file(f.session.state)));
  }
}

}  // namespace
}  // namespace vok::talvero
