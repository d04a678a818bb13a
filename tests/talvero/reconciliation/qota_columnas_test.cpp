// The mapping table qota_columnas: the shipped table read from a program folder laid out from
// data/, each of its columns counting a dose of its group's vaccine in the era's rules and
// every such column named, and the checks of a table that is wrong.

#include "talvero/reconciliation/qota_columnas.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "platform/dbf/compare.h"
#include "platform/dbf/table.h"
#include "talvero/reconciliation/dose_rules.h"
#include "tests/support/temp_folder.h"
#include "tools/datagen.h"

namespace vok::talvero {
namespace {

namespace fs = std::filesystem;

// The vaccine codes of each group of the shipped dbfqotaigualar; a column counts for the group
// of its first procedure code, or of its diagnosis code when it has none.
const std::map<std::string, std::vector<std::string>> kGroups = {
    {"BCG", {"90585", "Z232"}},  {"HVB", {"90744", "Z246"}},  {"IPV", {"90713"}},           {"APO", {"90712", "Z240"}},
    {"PENTA", {"90723", "Z276"}}, {"ROTA", {"90681", "Z268"}}, {"NEUMO", {"90669", "Z238"}}, {"INFLU", {"90657", "Z2511"}},
    {"SPR", {"90707", "Z274"}},  {"AMA", {"90717", "Z243"}},  {"DPT", {"90701", "Z271"}},  {"SR", {"90708"}},
    {"DT", {"Z2781"}},           {"VARI", {"90716"}}};

// The vaccine codes a rule's items name, in order ("D90585 1  ", untyped "90585    ", "D90657 ").
std::vector<std::string> item_codes(const CountingRule& rule) {
  std::vector<std::string> codes;
  for (const RulePredicate& p : rule.predicates) {
    std::string code;
    if (p.kind == RulePredicate::Kind::Untyped && p.text.size() >= 6) code = p.text.substr(0, 6);
    if (p.kind == RulePredicate::Kind::Typed && p.text.size() >= 7 && std::string("DPR").find(p.text[0]) != std::string::npos)
      code = p.text.substr(1, 6);
    code = std::string(dbf::trim(code));
    if (!code.empty() && code != "Z2061") codes.push_back(code);
  }
  return codes;
}

// Per column of the era's rules, the group it counts for; columns of no group's codes left out.
std::map<uint32_t, std::string> group_columns(FormBEra era) {
  std::map<std::string, std::string> group_of;
  for (const auto& [group, codes] : kGroups)
    for (const std::string& c : codes) group_of[c] = group;
  std::map<uint32_t, std::vector<std::string>> codes;
  for (const CountingRule& rule : dose_rules(era).rules) {
    if (rule.action.kind == RuleAction::Kind::Add && rule.action.amount == 0) continue;
    std::vector<std::string>& list = codes[static_cast<uint32_t>(std::stoul(rule.targets.at(0).substr(2)))];
    for (const std::string& c : item_codes(rule))
      if (group_of.contains(c)) list.push_back(c);
  }
  std::map<uint32_t, std::string> out;
  for (const auto& [column, list] : codes) {
    const auto procedure = std::find_if(list.begin(), list.end(), [](const std::string& c) { return c[0] == '9'; });
    if (!list.empty()) out[column] = group_of[procedure != list.end() ? *procedure : list.front()];
  }
  return out;
}

TEST(QotaColumns, TheShippedTableNamesEveryDoseColumnOfEachGroup) {
  fixtures::TempFolder tmp;
  datagen::build_program_folder(VOK_DATA_DIR, tmp / "program");
  State state;
  state._pathdatos = tmp / "program" / "Datos";
  const QotaColumns table = QotaColumns::read(state);
  // The groups of the shipped masters.
  const dbf::Table igualar =
      dbf::Table::open(state._pathdatos / "QOTA_JUX" / "dbfmaestra" / "dbfqotaigualar.dbf", dbf::Access::ReadOnly);
  std::set<std::string> shipped;
  for (uint32_t r = 0; r < igualar.record_count(); ++r)
    shipped.insert(std::string(dbf::trim(igualar.row(r).raw(igualar.field("codvirtual")))));
  std::set<std::string> groups;
  for (const auto& [g, codes] : kGroups) groups.insert(g);
  EXPECT_EQ(shipped, groups);
  for (const auto& [year, era] : {std::pair{2012, FormBEra::Until2013}, {2015, FormBEra::Y2014To2016}, {2017, FormBEra::Y2017},
                                  {2019, FormBEra::From2018}}) {
    const std::map<uint32_t, std::string> expected = group_columns(era);
    std::map<uint32_t, std::string> named;
    for (const std::string& g : groups)  // a vaccine the form has no column of has its row "ninguna"
      for (const uint32_t c : table.columns(g, year)) EXPECT_TRUE(named.emplace(c, g).second) << year << " co" << c << " twice";
    EXPECT_EQ(named, expected) << year;
  }
  // Every group compares in every year the comparison's templates cover.
  for (int year = 2013; year <= 2030; ++year)
    for (const std::string& g : groups) EXPECT_NO_THROW(table.columns(g, year)) << g << " " << year;
  EXPECT_TRUE(table.columns("VARI", 2017).empty());
  EXPECT_TRUE(table.columns("SR", 2013).empty());
}

TEST(QotaColumns, AWrongTableIsRefusedNamingItsRow) {
  const auto row = [](uint32_t n, int desde, int hasta, std::string code, std::string columns) {
    return QotaColumnsRow{n, desde, hasta, std::move(code), QotaColumns::parse_columns(columns, n)};
  };
  const struct {
    std::vector<QotaColumnsRow> rows;
    const char* message;
  } cases[] = {
      {{row(1, 2018, 2099, "BCG", "co001 co245")}, "La tabla qota_columnas, fila 1: la columna co245 no está entre co001 y co244"},
      {{row(1, 2001, 2013, "BCG", "co001-co003"), row(2, 2010, 2013, "HVB", "co136")},
       "La tabla qota_columnas, fila 2: la columna co136 no está entre co001 y co135"},
      {{row(1, 2014, 2017, "BCG", "co001")}, "La tabla qota_columnas, fila 1: los años 2014 a 2017 son de dos formatos"},
      {{row(1, 2014, 2016, "BCG", "co001"), row(2, 2016, 2016, "BCG", "co002")},
       "La tabla qota_columnas, fila 2: los años de BCG se cruzan con los de la fila 1"},
      {{row(1, 2017, 2017, "POLIO-1", "co001")},
       "La tabla qota_columnas, fila 1: el código \"POLIO-1\" no es de una a siete letras, cifras o \"_\""},
      {{row(1, 2017, 2017, "ABCDEFGH", "co001")},
       "La tabla qota_columnas, fila 1: el código \"ABCDEFGH\" no es de una a siete letras, cifras o \"_\""},
  };
  for (const auto& c : cases) {
    try {
      QotaColumns table(c.rows);
      ADD_FAILURE() << "accepted: " << c.message;
    } catch (const QotaColumnsError& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
  for (const char* text : {"co1", "co003-co001", "col001", ""}) EXPECT_THROW(QotaColumns::parse_columns(text, 4), QotaColumnsError) << text;
  EXPECT_EQ(QotaColumns::parse_columns(" co001-co003  co010 ", 1), (std::vector<uint32_t>{1, 2, 3, 10}));
  const QotaColumns table({row(1, 2014, 2016, "BCG", "co001"), row(2, 2014, 2016, "VARI", " ninguna ")});
  EXPECT_EQ(table.columns("BCG", 2015), std::vector<uint32_t>{1});
  EXPECT_TRUE(table.columns("VARI", 2015).empty());
  try {
    table.columns("BCG", 2017);
    ADD_FAILURE();
  } catch (const QotaColumnsError& e) {
    EXPECT_STREQ(e.what(), "La tabla qota_columnas no tiene las columnas de BCG para el año 2017");
  }
}

// A row that names no column stands only as "ninguna", the era's form counting no dose of the
// vaccine; blank or beside columns it is refused.
TEST(QotaColumns, ARowOfNoColumnIsAcceptedOnlyAsNotCounted) {
  EXPECT_TRUE(QotaColumns::parse_columns("ninguna", 3).empty());
  const struct {
    const char* text;
    const char* message;
  } refused[] = {
      {"", "La tabla qota_columnas, fila 3: no nombra ninguna columna"},
      {"   ", "La tabla qota_columnas, fila 3: no nombra ninguna columna"},
      {"ninguna co001", "La tabla qota_columnas, fila 3: \"ninguna\" no es una columna ni un rango de columnas"},
      {"co001 ninguna", "La tabla qota_columnas, fila 3: \"ninguna\" no es una columna ni un rango de columnas"},
  };
  for (const auto& c : refused) {
    try {
      QotaColumns::parse_columns(c.text, 3);
      ADD_FAILURE() << "accepted: \"" << c.text << "\"";
    } catch (const QotaColumnsError& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
}

}  // namespace
}  // namespace vok::talvero
