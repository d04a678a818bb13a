// bench_rules: a template report's counting pass through a table of 2,000 counting rules over
// 400 distinct codes, over a synthetic year of care records, against one plain sequential
// read of that table.
//
//   bench_rules [FOLDER] [RECORDS]      defaults: /tmp/vok_bench_report, 10000000
//
// Shares its program folder and year table with bench_report (written once, kept between
// runs). The rules mix the kinds the programme reports use: texts of the coded-item string,
// codes with and without a type, whole items, lab values added per slot, age bands, sex,
// the condition at the establishment and negations. Counts go into a row per establishment,
// as a per-unit report keeps them. Prints the pass's best time of three as a ratio to the
// read (target: at most 2).

#include <fcntl.h>
#include <fmt/format.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include "bench/bench_support.h"
#include "bench/shared_year.h"
#include "platform/dbf/compare.h"
#include "platform/dbf/table.h"
#include "platform/ui/user_interface.h"
#include "register/care_record.h"
#include "talvero/framework/opener.h"
#include "talvero/import/catalogs/reindexvok.h"
#include "talvero/records/rule_plan.h"
#include "talvero/reports/template/counting_pass.h"
#include "tools/synth.h"

namespace {

namespace fs = std::filesystem;
using vok::bench::Clock;
using vok::bench::plain_read;
using vok::bench::seconds_since;
using namespace vok;

constexpr int kRounds = 3;
constexpr size_t kCodes = 400;

class QuietUi final : public ui::UserInterface {
 public:
  void status(std::string_view) override {}
  void status_wait(std::string_view, int) override {}
  void clear_status() override {}
  ui::Answer message(std::string_view, std::string_view, ui::Icon, ui::Buttons) override { return ui::Answer::Yes; }
  void browse_table(const fs::path&, std::string_view) override {}
  ui::Handoff open_workbook(const fs::path&) override { return ui::Handoff::Opened; }
};

// The codes of the year's records, the most frequent first, and more that no record holds
// up to kCodes: most codes a report counts are rare.
std::vector<std::string> rule_codes(const fs::path& year) {
  const dbf::Table table = dbf::Table::open(year, dbf::Access::ReadOnly);
  const reg::SlotFields slots(table);
  std::map<std::string, uint64_t> seen;
  const uint32_t sample = std::min<uint32_t>(table.record_count(), 200'000);
  for (uint32_t i = 0; i < sample; ++i) {
    const dbf::Row row = table.row(i);
    for (const reg::Slot& slot : slots) {
      const std::string_view code = dbf::trim(row.text(slot.codigo));
      if (!code.empty()) ++seen[std::string(code)];
    }
  }
  std::vector<std::pair<uint64_t, std::string>> by_count;
  for (const auto& [code, count] : seen) by_count.emplace_back(count, code);
  std::sort(by_count.rbegin(), by_count.rend());
  std::vector<std::string> codes;
  for (const auto& entry : by_count) {
    if (codes.size() == kCodes) break;
    codes.push_back(entry.second);
  }
  for (int n = 0; codes.size() < kCodes; ++n) codes.push_back(fmt::format("Q{:04}", n));
  return codes;
}

// Five rules a code.
std::string rule_table_text(const std::vector<std::string>& codes) {
  std::string text = fmt::format("%rules {}\n", codes.size() * 5);
  for (size_t i = 0; i < codes.size(); ++i) {
    const std::string& c = codes[i];
    text += fmt::format("r{}a: \"D{:<6}\"\n", i, c);
    text += fmt::format("r{}b: code \"{}\" and age 101-199\n", i, c);
    text += fmt::format("r{}c per slot: code \"{}\" => + lab\n", i, c);
    text += fmt::format("r{}d: item D \"{}\" \"1\" or (code P \"{}\" and sex F)\n", i, c, c);
    text += fmt::format("r{}e: \"{:<6}\" and not labs \"G  \" and establec N R\n", i, c);
  }
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  const auto [base, records] = bench::bench_arguments(argc, argv, "/tmp/vok_bench_report", 10'000'000);
  try {
    const auto [reg, program] = bench::shared_year(base);
    bench::add_shipped_files(program, VOK_READY_PROGRAM_FOLDER);
    QuietUi quiet;
    talvero::Session session(quiet, files::DriveMap());
    talvero::State& state = session.state;
    state._pathraiz = program;
    state._pathdatos = program / "Datos";
    state.settings._vmpathvokdat = reg.string() + "/";
    if (!fs::exists(program / "Datos" / "establec.dbf")) talvero::reindexvok(session);
    const fs::path year = program / "2019" / "vok_2019.dbf";
    bench::keep_year_table(year, 2019, records);
    state._pathanno = program / "2019";
    state.settings._vmfechaini = dbf::Date::from_ymd(2019, 1, 1);
    state.settings._vmfechafin = dbf::Date::from_ymd(2019, 12, 31);

    const talvero::RuleTable table = talvero::RuleTable::parse("bench.rules", rule_table_text(rule_codes(year)));
    const talvero::RulePlan plan(table);
    fmt::print("{} rules over {} codes, {} counters\n", plan.rule_count(), kCodes, plan.target_count());

    double read = 1e300, pass = 1e300;
    uint64_t hits = 0;
    for (int round = 0; round < kRounds; ++round) {
      auto start = Clock::now();
      plain_read(year);
      read = std::min(read, seconds_since(start));

      if (!talvero::AbrirBD(session, "VOK")) throw std::runtime_error("the year can't be opened");
      const dbf::Field cod_estab = session.areas.area(talvero::kLadataArea).table().field("cod_estab");
      std::unordered_map<std::string, std::vector<double>> rows;
      hits = 0;
      start = Clock::now();
      talvero::count_by_rules(
          session, plan, [&](const dbf::Row& row) { return row.raw(cod_estab); },
          [&](std::string_view key, std::span<const talvero::CountedCell> cells) {
            auto [it, added] = rows.try_emplace(std::string(key));
            if (added) it->second.assign(plan.target_count(), 0);
            for (const talvero::CountedCell& cell : cells) cell.apply(it->second[cell.target]);
            hits += cells.size();
          });
      pass = std::min(pass, seconds_since(start));
      session.areas.close_all();
    }
    fmt::print("plain read of the year table: {:.3f} s\n", read);
    fmt::print("counting pass: {:.3f} s, {} records, {} cells delivered\n", pass, records, hits);
    fmt::print("counting / read: {:.2f} (target: at most 2)\n", pass / read);
  } catch (const std::exception& e) {
    fmt::print(stderr, "bench_rules: {}\n", e.what());
    return 1;
  }
  return 0;
}
