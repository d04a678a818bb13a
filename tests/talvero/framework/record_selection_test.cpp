// The compiled selection takes exactly the records that SetFilterX's condition and
// f_Validado take, for every scope level and every filter.

#include "talvero/framework/record_selection.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "program_folder.h"
#include "talvero/framework/opener.h"
#include "talvero/framework/record_filter.h"
#include "tests/support/register_builder.h"

namespace vok::talvero {
namespace {

using fixtures::rec;
using testing::ProgramFolder;

// Establishment 1: hospital, sector 1, DISA 01 Red 01 Microred 01, in 15/01/01; 2: health
// centre, sector 2, DISA 01 Red 02 Microred 00, in 15/02/01; 3: health post, sector 0, DISA
// 02 with neither Red nor Microred, in 16/01/01. Staff A is a doctor (43), B is not (23), C
// a doctor (05). Ethnicities 80 (group 08) and 81 (group 09).
const std::vector<std::string> kEstablec = {"000000001|H UNO|01|01|01||||15|01|01|1|1",
                                            "000000002|CS DOS|01|02|00||||15|02|01|2|2",
                                            "000000003|PS TRES|02|00|00||||16|01|01|3|0"};
const std::vector<std::string> kTabetnia = {"80|MESTIZO|08", "81|QUECHUA|09"};
const std::vector<std::string> kMstrpers = {"AAAAAAAAAAA|ANA|43", "BBBBBBBBBBB|BETO|23", "CCCCCCCCCCC|CARLA|05"};

// Records mixing every value above with codes no catalog has, dates at and beyond the
// edges of March 2019, a blank date and dates that are no calendar dates.
struct Records {
  // The last code has no row in kEstablec, so a quarter of the records have no establishment.
  static constexpr const char* kEstab[] = {"000000001", "000000002", "000000003", "000000099"};
  static constexpr const char* kFecha[] = {"2019-03-01", "2019-03-31", "2019-04-01", "2019-02-28", "", "2019-03-15"};
  // The last staff code is missing from kMstrpers, as is ethnicity 99 below from kTabetnia, so
  // related lookups that fail are covered too.
  static constexpr const char* kPlaza[] = {"AAAAAAAAAAA", "BBBBBBBBBBB", "CCCCCCCCCCC", "DDDDDDDDDDD"};
  static constexpr const char* kEtni[] = {"80", "81", "99"};
  static constexpr const char* kHome[] = {"cod_dpto=15 cod_prov=01 cod_dist=01", "cod_dpto=16 cod_prov=01 cod_dist=01",
                                          "cod_dpto=15 cod_prov=02 cod_dist=02"};
  static constexpr const char* kServsa[] = {"301203", "301204"};
  static constexpr const char* kFina[] = {"02", "03", "04"};
  static constexpr int kCount = 96;
};

// Steps through the lists at different rates, so that the values meet in many combinations without
// listing them. Record 17, for example, gets 2019-03-15 (17 % 6 = 5), establishment 2 (17 % 4 =
// 1), staff A (8 % 4 = 0), ethnicity 99 (5 % 3 = 2) and a home in 16/01/01 (4 % 3 = 1).
std::vector<fixtures::Line> record_lines() {
  std::vector<fixtures::Line> lines;
  for (int i = 0; i < Records::kCount; ++i) {
    const std::string fecha = Records::kFecha[i % 6];
    lines.push_back(rec(std::string("cod_estab=") + Records::kEstab[i % 4] + (fecha.empty() ? " fecha=" : " fecha=" + fecha) +
                        " plaza=" + Records::kPlaza[(i / 2) % 4] + " cod_etni=" + Records::kEtni[(i / 3) % 3] + " " +
                        Records::kHome[(i / 4) % 3] + " cod_servsa=" + Records::kServsa[(i / 5) % 2] +
                        " cod_fina=" + Records::kFina[(i / 7) % 3]));
  }
  return lines;
}

// The rows each way takes, by row number, and the establec row of each record.
struct Taken {
  std::vector<uint32_t> period_and_scope;
  std::vector<uint32_t> validado;
  std::vector<uint32_t> establishment;  // UINT32_MAX: none

  // Compares the three lists element by element, so a row taken twice or in another order counts
  // as a difference.
  bool operator==(const Taken&) const = default;
};

std::vector<uint32_t> visible(xbase::WorkArea& ladata) {
  std::vector<uint32_t> rows;
  ladata.for_each([&](const dbf::Row& row) { rows.push_back(row.recno()); });
  return rows;
}

// Expects ladata to carry the filter of SetFilterX on entry, because the first list is read
// through it. It leaves ladata with no filter.
Taken by_conditions(Session& session) {
  xbase::WorkArea& ladata = session.areas.area(kLadataArea);
  xbase::WorkArea& establec = session.areas.area("establec");
  Taken taken;
  taken.period_and_scope = visible(ladata);
  ladata.set_filter(f_Validado(session));
  taken.validado = visible(ladata);
  // The establishment list must cover the records that the filters refuse as well, since
  // by_selection notes one for each row it scans.
  ladata.clear_filter();
  // establec moves along with ladata, and standing at its end means that the record's code was not
  // found.
  ladata.for_each([&](const dbf::Row&) { taken.establishment.push_back(establec.eof() ? UINT32_MAX : establec.recno()); });
  return taken;
}

// Scans the table itself, so neither a work area's filter nor its relations take part in the
// result.
Taken by_selection(const RecordSelection& selection, const dbf::Table& records) {
  Taken taken;
  records.scan([&](const dbf::Row& row) {
    // Looked up once per row and handed to both checks, which take the establishment as an index
    // instead of finding it again.
    const uint32_t e = selection.establishment(row);
    if (selection.in_period_and_scope(row, e)) taken.period_and_scope.push_back(row.recno());
    if (selection.validado(row, e)) taken.validado.push_back(row.recno());
    // The selection's last index stands for a record without an establishment. It is turned into
    // UINT32_MAX, the mark by_conditions uses, so that the two lists can be compared.
    taken.establishment.push_back(e == selection.establishment_count() - 1 ? UINT32_MAX : e);
  });
  return taken;
}

class RecordSelectionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::write_record_catalogs(folder_, kEstablec, kTabetnia, kMstrpers);
    const std::filesystem::path year = fixtures::write_year_table(folder_.year_folder(2019), "vok", 2019, record_lines());
    // Stored dates that are no calendar dates, inside and outside the period's text.
    dbf::Table table = dbf::Table::open(year);
    const dbf::Field fecha = table.field("fecha");
    // set_raw stores the text as it is. Compared as text, 20190230 comes before 20190301 and so
    // lies outside March, while 2019031X falls between 20190301 and 20190331.
    table.replace(5, fecha, [&](dbf::RecordBuffer& r) { r.set_raw(fecha, "20190230"); });
    table.replace(11, fecha, [&](dbf::RecordBuffer& r) { r.set_raw(fecha, "2019031X"); });
    // Record 17 has a March date, so both ways must treat a deleted row alike for their lists to
    // agree.
    table.set_deleted(17, true);
  }

  // Opens the tables as a general report's pass does, with the settings changed by `set`
  // once the year table is open.
  void open_as_a_pass(const std::function<void(State&)>& set) {
    Session& session = folder_.session;
    ASSERT_TRUE(opendbf(session, "vok"));
    set(session.state);
    // Comes after `set`, because the filter is made from the level, codes and dates in the state.
    SetFilterX(session);
    opendbf(session, "tabetnia");
    opendbf(session, "mstrpers");
    xbase::WorkArea& ladata = session.areas.area(kLadataArea);
    // A record holds only a staff code and an ethnicity code; the professional group and the
    // ethnic group stand in these catalogs. Both tables must be open before they can be related.
    ladata.relate(session.areas.area("mstrpers"), "plaza");
    ladata.relate(session.areas.area("tabetnia"), "cod_etni");
  }

  ProgramFolder folder_;
};

TEST_F(RecordSelectionTest, TakesWhatTheConditionsTake) {
  struct Case {
    const char* name;
    std::function<void(State&)> set;
  };
  // Makes a setter for one scope level. Level and codes are captured by value, since the
  // parameters are gone by the time the setter runs. Levels 2 to 4 fill the administrative codes
  // and levels 6 and up the geographic ones; codes not given become empty, as province and
  // district do in scope(6, "15").
  const auto scope = [](int level, std::string a = "", std::string b = "", std::string c = "") {
    return [=](State& s) {
      s.settings._vmnivel = level;
      if (level >= 2 && level <= 4) std::tie(s._cdisa, s._cred, s._cmred) = std::tie(a, b, c);
      if (level == 5) s._ccodestab = a;
      if (level >= 6) std::tie(s._cdpto, s._cprov, s._cdist) = std::tie(a, b, c);
    };
  };
  const std::vector<Case> cases = {
      {"all", [](State&) {}},
      {"DISA", scope(2, "01")},
      {"DISA without establishments in it", scope(2, "07")},
      {"Red", scope(3, "01", "02")},
      {"Microred", scope(4, "01", "01", "01")},
      {"no Microred", scope(4, "01", "02", "00")},
      {"establishment", scope(5, "000000002")},
      {"establishment that establec lacks", scope(5, "000000099")},
      {"department", scope(6, "15")},
      {"province", scope(7, "15", "02")},
      {"district", scope(8, "15", "01", "01")},
      {"residence department", scope(9, "15")},
      {"residence province", scope(10, "15", "01")},
      {"residence district", scope(11, "16", "01", "01")},
      {"type", [](State& s) { s.settings._vmtipoestablecimiento = "2"; }},
      {"care unit", [](State& s) { s.settings._vmservicio = "301203"; }},
      {"group", [](State& s) { s.settings._vmgrupoprofesional = "23"; }},
      {"staff", [](State& s) { s.settings._vmpersonal = "AAAAAAAAAAA"; }},
      {"doctors", [](State& s) { s.settings._vmgrupomedicos = true; }},
      {"financer", [](State& s) { s.settings._vmfinanciador = "03"; }},
      {"ethnic group", [](State& s) { s.settings._vmgrupoetnico = "09"; }},
      {"ethnicity", [](State& s) { s.settings._vmetnia = "80"; }},
      {"sector", [](State& s) { s.settings._vmambitoeess = "2"; }},
      {"sector that no establishment has", [](State& s) { s.settings._vmambitoeess = "9"; }},
      {"unreadable sector", [](State& s) { s.settings._vmambitoeess = "x"; }},
      {"open start", [](State& s) { s.settings._vmfechaini = dbf::Date(); }},
      {"one day", [](State& s) { s.settings._vmfechaini = s.settings._vmfechafin; }},
      {"end before start",
       [](State& s) { std::swap(s.settings._vmfechaini, s.settings._vmfechafin); }},
      {"doctors of a sector in a DISA",
       [&](State& s) {
         // Applies the scope at once and then adds the filters to the same state. Record 12 meets
         // them all: establishment 1 is in DISA 01 and sector 1, staff C is a doctor, the
         // ethnicity is 81 and the date is 2019-03-01.
         scope(2, "01")(s);
         s.settings._vmgrupomedicos = true;
         s.settings._vmambitoeess = "1";
         s.settings._vmetnia = "81";
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    State& state = folder_.session.state;
    // A copy, because `state` refers to the session's own state, which the case is about to
    // change. It is put back at the end of the round.
    const State before = state;
    open_as_a_pass(c.set);
    // Built while the tables are open and before by_conditions replaces the filter on ladata.
    const RecordSelection selection(folder_.session);
    const Taken expected = by_conditions(folder_.session);
    EXPECT_EQ(by_selection(selection, folder_.session.areas.area(kLadataArea).table()), expected);
    // Keeps a case from agreeing merely because both ways found nothing. One list may be empty, as
    // the period and scope list is for DISA 07, but not both.
    EXPECT_FALSE(expected.period_and_scope.empty() && expected.validado.empty()) << "a case that takes nothing";
    // Closes the tables so that the next case opens them afresh through open_as_a_pass.
    folder_.session.areas.close_all();
    state = before;
  }
}

// Scopes of establishments (levels 1 to 4 and 6 to 8) depend on the establishment alone;
// the others read the record.
TEST_F(RecordSelectionTest, TellsWhenTheScopeIsASetOfEstablishments) {
  const std::vector<std::pair<int, bool>> levels = {{1, true}, {2, true},  {3, true},   {4, true},
                                                    {5, false}, {6, true}, {8, true}, {9, false}, {11, false}};
  for (const auto& [level, by_establishment] : levels) {
    SCOPED_TRACE(level);
    open_as_a_pass([level = level](State& state) {
      state.settings._vmnivel = level;
      // DISA 01 holds establishments 1 and 2, but no establishment is in department 01, so at
      // levels 6 and 8 both answers should be no for each record.
      state._cdisa = state._cdpto = "01";
      state._ccodestab = "000000001";
    });
    const RecordSelection selection(folder_.session);
    // An assertion that ends the test, so establishment_in_scope is not asked at a level whose
    // scope depends on the record.
    ASSERT_EQ(selection.scope_by_establishment(), by_establishment);
    if (by_establishment) {
      folder_.session.areas.area(kLadataArea).table().scan([&](const dbf::Row& row) {
        const uint32_t e = selection.establishment(row);
        // The answer for the index alone must equal the answer for the record. Records of
        // 000000099 are scanned too, which covers the index that stands for no establishment.
        EXPECT_EQ(selection.in_scope(row, e), selection.establishment_in_scope(e));
      });
    }
    folder_.session.areas.close_all();
  }
}

}  // namespace
}  // namespace vok::talvero
