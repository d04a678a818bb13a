#include "talvero/reports/immunization/formb_extramural/extramural_rules.h"

#include <fmt/format.h>

#include <array>
#include <set>
#include <stdexcept>

#include "rule_tables/r_inmun_ve_b1_b2_2017.h"
#include "rule_tables/r_inmun_ve_b1_b2_2018.h"

namespace vok::talvero {
namespace {

// A block of the sheet: its columns and how many rules count into how many of them.
struct Block {
  uint32_t first, last;
  size_t rules, columns;
};

// The children under two, of two to four with the polio boosters, diphtheria-tetanus and
// influenza by age, and risk groups with the later vaccines.
constexpr std::array<Block, 4> kBlocks2017 = {{{1, 50, 81, 50}, {51, 112, 87, 62}, {113, 169, 68, 57}, {170, 235, 108, 66}}};
constexpr std::array<Block, 4> kBlocks2018 = {{{1, 51, 82, 51}, {52, 116, 89, 64}, {117, 173, 68, 57}, {174, 244, 112, 71}}};

// Every rule counts into one column of a block, and each block has its totals; every
// column of the form has a rule but those in `idle`.
void check(const RuleTable& table, const std::array<Block, 4>& blocks, const std::set<uint32_t>& idle) {
  const auto fail = [&](const std::string& what) { throw std::logic_error(fmt::format("{}: {}", table.name, what)); };
  std::array<size_t, 4> rules{};
  std::array<std::set<uint32_t>, 4> columns;
  for (const CountingRule& rule : table.rules) {
    if (rule.targets.size() != 1) fail("a rule counts into more than one column");
    const uint32_t c = static_cast<uint32_t>(std::stoul(rule.targets.front().substr(2)));
    size_t b = 0;
    while (b < blocks.size() && c > blocks[b].last) ++b;
    if (b == blocks.size() || c < blocks[b].first || idle.contains(c)) fail(fmt::format("{} has a rule", rule.targets.front()));
    ++rules[b];
    columns[b].insert(c);
  }
  for (size_t b = 0; b < blocks.size(); ++b) {
    const Block& k = blocks[b];
    if (rules[b] != k.rules || columns[b].size() != k.columns)
      fail(fmt::format("{} rules in {} columns of {}-{}, not {} in {}", rules[b], columns[b].size(), formb_counter_name(k.first),
                       formb_counter_name(k.last), k.rules, k.columns));
  }
}

RuleTable parsed(std::string_view name, std::string_view text, const std::array<Block, 4>& blocks,
                 const std::set<uint32_t>& idle) {
  RuleTable t = RuleTable::parse(name, text);
  check(t, blocks, idle);
  return t;
}

}  // namespace

const RuleTable& extramural_rules_2017() {
  static const RuleTable table =
      parsed(rule_tables::r_inmun_ve_b1_b2_2017_name, rule_tables::r_inmun_ve_b1_b2_2017, kBlocks2017, {});
  return table;
}

const RuleTable& extramural_rules_2018() {
  static const RuleTable table =
      parsed(rule_tables::r_inmun_ve_b1_b2_2018_name, rule_tables::r_inmun_ve_b1_b2_2018, kBlocks2018, {116});
  return table;
}

const RulePlan& extramural_plan(FormBEra era, bool residence) {
  switch (era) {
    case FormBEra::Y2017: {
      static const RulePlan plan(extramural_rules_2017());
      return plan;
    }
    case FormBEra::From2018: {
      static const RulePlan plan(extramural_rules_2018());
      return plan;
    }
    case FormBEra::Until2013:
    case FormBEra::Y2014To2016: break;
  }
  return formb_plan(era, residence);
}

}  // namespace vok::talvero
