// bench_import: the monthly import of a synthetic month into a year that already holds
// eleven months, against copying the month's two table files.
//
//   bench_import [FOLDER] [RECORDS]      defaults: /tmp/vok_bench_import, 1000000
//
// FOLDER keeps the synthetic register (December 2019, RECORDS records) and a pristine
// vok_2019.dbf of January to November (11 x RECORDS records) between runs. Each run lays
// out a fresh program folder from the build's ready one, puts the pristine year in place,
// times a durable copy of the month's two files (read, write, fsync) and then the import
// as the import dialog runs it (catalog rebuild, Gen_Form answered Yes), and prints the
// ratio import time / copy time. Target: at most 5. With VOK_BENCH_STEPS=1 it also prints
// when each step of the import began; with VOK_BENCH_NO_EXPORT=1 it declines the export of
// the observed records to a workbook, to time the import without it.

#include <fcntl.h>
#include <fmt/format.h>
#include <unistd.h>

#include <charconv>
#include <cstdlib>
#include <chrono>
#include <filesystem>
#include <string_view>
#include <vector>

#include "bench/bench_support.h"
#include "platform/dbf/table.h"
#include "talvero/import/catalogs/reindexvok.h"
#include "talvero/import/monthly/gen_form.h"
#include "tools/synth.h"

namespace {

namespace fs = std::filesystem;
using namespace vok;
using vok::bench::Clock;
using vok::bench::seconds_since;

// Answers every question Yes and counts what it was told; shows nothing.
class QuietUser final : public ui::UserInterface {
 public:
  void status(std::string_view t) override {
    ++texts;
    if (getenv("VOK_BENCH_STEPS") && !t.starts_with("- "))
      fmt::print("{:8.3f} {}\n", std::chrono::duration<double>(Clock::now() - born).count(), t);
  }
  Clock::time_point born = Clock::now();
  void status_wait(std::string_view, int) override { ++texts; }
  void clear_status() override {}
  ui::Answer message(std::string_view t, std::string_view, ui::Icon, ui::Buttons b) override {
    if (getenv("VOK_BENCH_NO_EXPORT") && t.find("Excel") != std::string_view::npos) return ui::Answer::No;
    ++texts;
    return b == ui::Buttons::YesNo || b == ui::Buttons::YesNoDefaultNo ? ui::Answer::Yes : ui::Answer::Ok;
  }
  void browse_table(const fs::path&, std::string_view) override {}
  ui::Handoff open_workbook(const fs::path&) override { return ui::Handoff::Opened; }
  uint64_t texts = 0;
};

bool has_records(const fs::path& path, uint64_t records) {
  try {
    return fs::exists(path) && dbf::Table::open(path, dbf::Access::ReadOnly).record_count() == records;
  } catch (const dbf::TableError&) {
    return false;
  }
}

void durable_copy(const fs::path& from, const fs::path& to) {
  const int in = ::open(from.c_str(), O_RDONLY);
  const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (in < 0 || out < 0) throw std::runtime_error("can't copy " + from.string());
  std::vector<char> block(1 << 20);
  for (ssize_t n; (n = ::read(in, block.data(), block.size())) > 0;)
    if (::write(out, block.data(), static_cast<size_t>(n)) != n) throw std::runtime_error("can't write " + to.string());
  ::fsync(out);
  ::close(in);
  ::close(out);
}

}  // namespace

int main(int argc, char** argv) {
  const fs::path base = argc > 1 ? fs::path(argv[1]) : fs::path("/tmp/vok_bench_import");
  uint64_t records = 1'000'000;
  if (argc > 2) std::from_chars(argv[2], argv[2] + std::string_view(argv[2]).size(), records);
  try {
    const fs::path reg = base / "register", pristine = base / "pristine" / "vok_2019.dbf";
    fs::create_directories(reg);
    fs::create_directories(pristine.parent_path());
    if (!has_records(reg / "voka1219.dbf", records)) {
      fmt::print("writing the register's December 2019 ({} records)\n", records);
      synth::write_register(reg, {.year = 2019, .first_month = 12, .last_month = 12, .records = records, .seed = 7});
    }
    if (!has_records(pristine, records * 11)) {
      fmt::print("writing vok_2019 of January to November ({} records)\n", records * 11);
      synth::write_year_care_table(pristine,
                                   {.year = 2019, .first_month = 1, .last_month = 11, .records = records * 11, .seed = 8});
    }
    const fs::path program = base / "program";
    fs::remove_all(program);
    fs::copy(VOK_READY_PROGRAM_FOLDER, program, fs::copy_options::recursive);
    fs::create_directories(program / "2019");
    fs::copy_file(pristine, program / "2019" / "vok_2019.dbf");
    ::sync();  // the year's copy is on disk before anything is timed, as an installed year is

    const fs::path copies = base / "copies";
    fs::create_directories(copies);
    auto start = Clock::now();
    for (const char* name : {"voka1219.dbf", "vok11219.dbf"}) durable_copy(reg / name, copies / name);
    const double copy_time = seconds_since(start);

    QuietUser user;
    talvero::Session session(user, files::DriveMap{});
    session.state._pathraiz = program;
    session.state._pathdatos = program / "Datos";
    session.state.settings._vmpathvokdat = reg.string() + "/";
    start = Clock::now();
    talvero::reindexvok(session);
    talvero::Gen_Form(session, "2019", "12");
    const double import_time = seconds_since(start);

    const dbf::Table year = dbf::Table::open(program / "2019" / "vok_2019.dbf", dbf::Access::ReadOnly);
    fmt::print("year care table now: {} records\n", year.record_count());
    fmt::print("copy of the month's two tables: {:.3f} s\n", copy_time);
    fmt::print("import of the month: {:.3f} s, {:.0f} records/s\n", import_time, records / import_time);
    fmt::print("import / copy: {:.2f} (target: at most 5)\n", import_time / copy_time);
  } catch (const std::exception& e) {
    fmt::print(stderr, "bench_import: {}\n", e.what());
    return 1;
  }
  return 0;
}
