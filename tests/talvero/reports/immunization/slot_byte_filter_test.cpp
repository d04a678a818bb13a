// The raw-byte test that passes over the records no rule of a register's tables can count:
// the texts each rule needs, the bytes chosen for them, and records it passes and passes over.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "talvero/reports/immunization/superseded/slot_byte_filter.h"
#include "tests/support/register_builder.h"
#include "tests/support/rule_runner.h"
#include "tests/support/temp_folder.h"

namespace vok::talvero {
namespace {

using fixtures::rec;

TEST(SlotByteFilter, TheTextsARuleNeeds) {
  using Texts = std::optional<std::vector<std::string>>;
  const struct {
    const char* rule;
    Texts needed;
  } cases[] = {
      {"c: age <= 30 and \"Z232     \"", std::vector<std::string>{"Z232     "}},
      {"c: age = 1 and (untyped \"90585    \" or \"DZ232     \")", std::vector<std::string>{"90585    ", "DZ232     "}},
      {"c: age = 1 and not code \"Z2061\" and code in (\"Z2061\" \"A1\")", std::vector<std::string>{"Z2061", "A1"}},
      {"c: (\"A\" or \"B\") and \"C\"", std::vector<std::string>{"C"}},
      {"c: age = 1 or \"Z2\"", std::nullopt},
      {"c: not \"Z2\"", std::nullopt},
      {"c: \"   \" and sex F", std::nullopt},          // a blank text may be the fitting of a field
      {"c: labs \"DA \"", std::nullopt},
  };
  for (const auto& c : cases) {
    const RuleTable table = RuleTable::parse("t", c.rule);
    EXPECT_EQ(slot_texts_needed(table.rules.at(0)), c.needed) << c.rule;
  }
}

TEST(SlotByteFilter, PassesOverOnlyRecordsNoRuleCounts) {
  const std::string rules = "col01: age <= 61 and \"Z240  1  \"\ncol02: age = 101 and untyped \"90585    \"\n";
  const struct {
    fixtures::Line record;
    bool may_count;
  } cases[] = {
      {rec("edad=30", {"DZ240  1  "}), true},
      {rec("edad=101", {"DJ069     ", "P90585    "}), true},
      {rec("edad=101", {"DJ169  0  "}), true},   // the byte alone lets it through
      {rec("edad=150", {"DZ240  1  "}), false},  // no rule at that age
      {rec("edad=30", {"DJ169     ", "PA1234 1  "}), false},
      {rec("edad=30"), false},
  };
  const RuleTable table = RuleTable::parse("t", rules);
  std::vector<fixtures::Line> records;
  for (const auto& c : cases) records.push_back(c.record);
  fixtures::TempFolder tmp;
  const dbf::Table year = dbf::Table::open(fixtures::write_year_table(tmp.path(), "vok", 2019, records), dbf::Access::ReadOnly);
  const SlotByteFilter filter(year, {&table});
  EXPECT_EQ(filter.key_bytes(), "0");
  for (uint32_t r = 0; r < year.record_count(); ++r) {
    EXPECT_EQ(filter.may_count(year.row(r)), cases[r].may_count) << r;
    if (!cases[r].may_count) {
      EXPECT_TRUE(fixtures::nonzero(fixtures::run_rules(rules, {cases[r].record}, {})).empty()) << r;
    }
  }

  // More key bytes than a word is tested against: each byte of the slots is looked up.
  const RuleTable many = RuleTable::parse("t", "c: \"AB\" or \"CD\" or \"EF\" or \"GH\" or \"IJ\"\n");
  const SlotByteFilter by_table(year, {&many});
  EXPECT_EQ(by_table.key_bytes(), "ACEGI");
  EXPECT_TRUE(by_table.may_count(year.row(4)));   // the A of "PA1234"
  EXPECT_FALSE(by_table.may_count(year.row(2)));  // "DJ169  0  "

  // A rule that needs no text leaves the ages alone to decide.
  const RuleTable any_text = RuleTable::parse("t", rules + "col03: age = 5 and sex F\n");
  const SlotByteFilter by_ages(year, {&table, &any_text});
  EXPECT_EQ(by_ages.key_bytes(), "");
  EXPECT_TRUE(by_ages.may_count(year.row(4)));
  EXPECT_FALSE(by_ages.may_count(year.row(3)));
}

}  // namespace
}  // namespace vok::talvero
