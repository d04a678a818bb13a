// The comparison's detail window without its window: establishments found by part of their
// name, and one establishment's months for every vaccine or one.

#include "talvero/reconciliation/detaqotajux.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "talvero/reconciliation/qota_jux.h"
#include "tests/support/register_builder.h"
#include "tests/talvero/framework/program_folder.h"

namespace vok::talvero::testing {
namespace {

TEST(DetailWindow, FindsEstablishmentsAndShowsTheirMonths) {
  ProgramFolder folder;
  std::filesystem::create_directories(folder.datos() / "QOTA_JUX" / "dbfmaestra");
  // The descriptive tail shared by three rows: name, department, province, district, two network
  // names and the DISA name.
  const std::string lima = "LIMA NORTE CS|LIMA|HUAURA|HUACHO|RED TRES|MR UNO|DIRIS LIMA";
  // April is written before March so that the month order expected below has to come from sorting.
  // The last row belongs to another establishment and must not show up in the detail of 000006208.
  fixtures::write_table(folder.datos() / "QOTA_JUX" / "dbfmaestra" / "dbfmedesta.dbf", qota_jux::medesta_fields(),
                        {"000006208|2019|4|150201|M1|BCG|1.00|10|2|1|10|" + lima,
                         "000006208|2019|3|150201|M1|BCG|1.00|10|5|0|0|" + lima,
                         "000006208|2019|3|150201|M9|NO|0.00|0|0|3|3|" + lima,
                         "000007000|2019|3|070101|M1|BCG|1.00|10|1|0|0|CS CALLAO|CALLAO|CALLAO|CALLAO|RED C|MR C|DIRESA CALLAO"});
  const State& st = folder.session.state;
  // The search ignores the outer blanks and the letter case: " lima " finds LIMA NORTE CS. Its
  // three rows give one entry, not three.
  const std::vector<DetailEstablishment> found = search_establishments(st, " lima ");
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].cod_2000 + "|" + found[0].desc_estab + "|" + found[0].nomb_disa + "|" + found[0].ubigeo,
            "000006208|LIMA NORTE CS|DIRIS LIMA|LIMA/HUAURA/HUACHO");
  // An empty text filters nothing, so both establishments come back.
  EXPECT_EQ(search_establishments(st, "").size(), 2u);
  const auto months = [&](const std::string& vaccine) {
    std::vector<std::string> out;
    for (const DetailRow& r : establishment_detail(st, "000006208", vaccine))
      out.push_back(fmt::format("{}|{}|{}|{}|{}|{}|{}", r.periodo, r.establishment, r.des_vacu, r.cantqota, r.cant_jux,
                                r.ren_jux, r.ubigeo));
    return out;
  };
  // "Seleccione..." counts as no vaccine chosen, so each vaccine is listed. Year 2019 and month 3
  // become 2019-03, and rows go by period, then BCG before NO. The place is joined with " / " here
  // but with a bare "/" in the search result.
  EXPECT_EQ(months("Seleccione..."),
            (std::vector<std::string>{"2019-03|LIMA NORTE CS|BCG|5|0|0|LIMA / HUAURA / HUACHO",
                                      "2019-03|LIMA NORTE CS|NO|0|3|3|LIMA / HUAURA / HUACHO",
                                      "2019-04|LIMA NORTE CS|BCG|2|1|10|LIMA / HUAURA / HUACHO"}));
  // Naming a vaccine drops the NO row: 3 - 1 = 2.
  EXPECT_EQ(months("BCG").size(), 2u);
}

}  // namespace
}  // namespace vok::talvero::testing
