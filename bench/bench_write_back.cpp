// bench_write_back: "Guardar cambios" of 1,000 corrected rows into a synthetic month,
// against one plain copy of the month's record table.
//
//   bench_write_back [FOLDER] [RECORDS]   defaults: /tmp/vok_bench_write_back, 1000000
//
// Writes a synthetic September 2019 of RECORDS records into FOLDER/reg (once, kept between
// runs), a shown copy of 1,000 of its records spread over the month, each with its
// ethnicity changed, and times the save (the backup copy, the key order of the month built
// once, the records replaced in place, the flush) against a plain copy of voka0919.dbf
// (target: at most 3x), and prints a durable copy of the table, which the backup is, beside
// it. Timings are the best of three rounds.

#include <fmt/format.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "bench/bench_support.h"
#include "platform/dbf/table.h"
#include "platform/files/file_ops.h"
#include "quilmaro/results/correccion.h"
#include "quilmaro/results/write_back.h"
#include "register/tables.h"
#include "tools/synth.h"

namespace {

namespace fs = std::filesystem;
using namespace vok;
using vok::bench::Clock;
using vok::bench::seconds_since;

constexpr int kRounds = 3;
constexpr uint32_t kRows = 1000;

// The best of kRounds runs; every text dropped: the bench times the save, not its boxes.
double best_of(const std::function<double()>& run) { return vok::bench::best_of(kRounds, run); }

void keep_month(const fs::path& reg, uint64_t records) {
  const fs::path voka = reg / reg::voka_file_name(9, 2019);
  if (fs::exists(voka) && dbf::Table::open(voka, dbf::Access::ReadOnly).record_count() == records) return;
  fmt::print("writing {} records into {}\n", records, reg.string());
  fs::remove_all(reg);
  synth::write_register(reg, {.year = 2019, .first_month = 9, .last_month = 9, .records = records, .seed = 1,
                              .disa = "01", .page_lines = 25});
}

// The shown copy: every step-th record of the month, in the month's layout.
void write_shown(const fs::path& voka, const fs::path& shown) {
  const dbf::Table month = dbf::Table::open(voka, dbf::Access::ReadOnly);
  dbf::create_like(month, shown);
  dbf::Table out = dbf::Table::open(shown, dbf::Access::Exclusive);
  const uint32_t step = std::max<uint32_t>(1, month.record_count() / kRows);
  std::vector<dbf::RecordBuffer> rows;
  for (uint32_t r = 0; r < month.record_count() && rows.size() < kRows; r += step) rows.push_back(month.read_record(r));
  out.append_all(rows);
  out.flush();
}

double save_once(const fs::path& folder) {
  vok::bench::SilentUi quiet;
  files::DriveMap drives;
  drives.map('R', folder / "root");
  drives.map('G', folder / "reg");
  quilmaro::Session session(quiet, drives);
  quilmaro::State& s = session.state;
  s.rutamatriz = "R:\\";
  s.lruta = "G:\\";
  s.nombrevoka = "voka0919";
  s.nombrevok1 = "vok10919";
  s.rutaarchivovoka = "G:\\voka0919.dbf";
  s.rutaarchivovok1 = "G:\\vok10919.dbf";
  fs::create_directories(folder / "root");
  const fs::path shown = folder / "root/Generales.dbf";
  write_shown(folder / "reg/voka0919.dbf", shown);
  quilmaro::Corrections corrections;
  std::vector<std::string> values;
  {
    // Each row given an ethnicity other than its own, so that every row is a change.
    const dbf::Table t = dbf::Table::open(shown, dbf::Access::ReadOnly);
    const dbf::Field et = t.field("et");
    for (uint32_t r = 0; r < t.record_count(); ++r) values.push_back(t.row(r).text(et).starts_with("80") ? "58" : "80");
  }
  for (uint32_t row = 1; row <= values.size(); ++row)
    if (corrections.store_row(shown, "Generales", row, {{"et", values[row - 1]}})) return -1;
  std::string caption;
  const auto start = Clock::now();
  const quilmaro::WriteBackResult result = quilmaro::write_back(session, corrections, caption, "2019", 9);
  const double seconds = seconds_since(start);
  if (result.failed || result.refused_rows > 0) fmt::print("the save refused {} rows\n", result.refused_rows);
  return seconds;
}

}  // namespace

int main(int argc, char** argv) {
  const vok::bench::BenchArguments args = vok::bench::bench_arguments(argc, argv, "/tmp/vok_bench_write_back", 1000000);
  keep_month(args.folder / "reg", args.records);
  const fs::path voka = args.folder / "reg/voka0919.dbf";
  const double copy = best_of([&] {
    fs::remove(args.folder / "copy.dbf");
    const auto start = Clock::now();
    fs::copy_file(voka, args.folder / "copy.dbf");
    return seconds_since(start);
  });
  // The backup is a durable copy: written, flushed to the disk and renamed into place.
  const double durable = best_of([&] {
    const auto start = Clock::now();
    files::copy_file_atomically(voka, args.folder / "copy.dbf");
    return seconds_since(start);
  });
  fs::remove(args.folder / "copy.dbf");
  const double save = best_of([&] { return save_once(args.folder); });
  fmt::print("plain copy of the record table {:8.3f} s\n", copy);
  fmt::print("durable copy of it            {:8.3f} s  {:5.2f}x the copy\n", durable, durable / copy);
  fmt::print("save of {} corrected rows     {:8.3f} s  {:5.2f}x the copy (target: at most 3x)\n", kRows, save,
             save / copy);
  return 0;
}
