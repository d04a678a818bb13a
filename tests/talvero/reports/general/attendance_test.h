#pragma once
// The fixture of the attendance reports' tests: the report folder of ReportTest at the
// scope of its establishment, the age-group set "902" of two groups chosen, and the
// written workbook read back as a listing.

#include <map>
#include <string>
#include <vector>

#include "talvero/framework/local_catalogs.h"
#include "tests/support/register_builder.h"
#include "tests/talvero/reports/report_test.h"

namespace vok::talvero::testing {

inline const std::vector<dbf::FieldDef> kEtareoFields = {
    {"reporte", 'C', 3, 0, false},    {"eta_cod", 'N', 2, 0, false},    {"eta_desc", 'C', 25, 0, false},
    {"eta_abrev", 'C', 11, 0, false}, {"eta_ed_ini", 'N', 3, 0, false}, {"eta_ed_fin", 'N', 3, 0, false}};

// The written workbook: the sheets' names in order, and each sheet's cells and merges.
struct Listing {
  explicit Listing(const std::string& text) : parsed(read_listing(text)), sheets(sheet_names(parsed)) {
    for (const SheetListing& sheet : parsed) {
      cells.push_back(sheet.values);
      merges.push_back(sheet.merges);
    }
  }
  std::vector<std::string> row(size_t sheet, int r) const { return parsed[sheet].row(r); }

  std::vector<SheetListing> parsed;
  std::vector<std::string> sheets;
  std::vector<std::map<std::string, std::string>> cells;
  std::vector<std::vector<std::string>> merges;
};

class AttendanceTest : public ReportTest {
 protected:
  void SetUp() override {
    ReportTest::SetUp();
    if (IsSkipped()) return;
    write_indexed(folder.datos() / "etareo.dbf", kEtareoFields,
                  {"901|1|TODOS|TODOS|1|199", "902|2|MAYORES|MAY|112|199", "902|1|MENORES|MEN|1|111"}, "eta_cod");
    Session& session = folder.session;
    Settings& s = session.state.settings;
    s._vmgrupoetareo = "902";
    s._vmnivel = 5;
    session.state._ccodestab = "000000001";
    session.board.txtEdad = "Según MIS GRUPOS";
  }

  // DISA 34 with establishment 1 in a Red, 2 in no Red but in a Microred, 3 in neither;
  // establishment 4 in DISA 35.
  void write_disa_catalogs() {
    write_record_catalogs(folder,
                          {"000000001|CS UNO|34|02|05|LIMA SUR|RED VILLA|MR SAN JUAN|15|01|40|2|1",
                           "000000002|CS DOS|34|00|03|LIMA SUR|SIN RED|MR TRES|15|01|40|2|1",
                           "000000003|PS TRES|34|00|00|LIMA SUR|SIN RED|SIN MICRORED|15|01|40|3|1",
                           "000000004|PS OTRA|35|01|01|LIMA ESTE|RED ESTE|MR ESTE|15|01|40|3|1"},
                          {"80|MESTIZO|08"}, {"00000000000|CODPSAL EN BLANCO|00"});
    write_indexed(folder.datos() / "disa.dbf", field_defs(kDisa), {"34|LIMA SUR", "35|LIMA ESTE"}, kDisa.key);
    write_indexed(folder.datos() / "red.dbf", field_defs(kRed), {"34|02|LIMA SUR|RED VILLA"}, kRed.key);
    write_indexed(folder.datos() / "microred.dbf", field_defs(kMicrored),
                  {"34|02|05|LIMA SUR|RED VILLA|MR SAN JUAN", "34|00|03|LIMA SUR|SIN RED|MR TRES"}, kMicrored.key);
  }
};

}  // namespace vok::talvero::testing
