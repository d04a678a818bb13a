// bench_export: "Exportar Todos" over the report folder of a synthetic month cut at the whole
// DISA (case 1000), against one plain copy of that folder.
//
//   bench_export [FOLDER] [RECORDS]   defaults: /tmp/vok_bench_export, 1000000
//
// Writes a synthetic September 2019 of RECORDS records of DISA 01 into FOLDER/reg and
// evaluates and reports it through quilmaro-batch into FOLDER/root (once, kept between runs).
// Then times a plain copy of every file of the report folder and "Exportar Todos" into the
// month's export folder (target: at most 2x), with a durable copy of the folder beside them
// for scale (export files are renamed into place complete, but not flushed to the disk).
// Timings are the best of three rounds.

#include <fmt/format.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>

#include "bench/bench_support.h"
#include "platform/dbf/table.h"
#include "platform/files/file_ops.h"
#include "quilmaro/results/exportar.h"
#include "register/tables.h"
#include "tools/synth.h"

namespace {

namespace fs = std::filesystem;
using namespace vok;
using vok::bench::Clock;
using vok::bench::seconds_since;

constexpr int kRounds = 3;

double best(const std::function<double()>& run) { return vok::bench::best_of(kRounds, run); }

// The month and its report folder, made unless a run before left them for `records` records.
void keep_report(const fs::path& folder, uint64_t records) {
  const fs::path voka = folder / "reg" / reg::voka_file_name(9, 2019);
  const fs::path generales = folder / "root/Informes/Setiembre2019/Generales.dbf";
  if (fs::exists(voka) && fs::exists(generales) &&
      dbf::Table::open(voka, dbf::Access::ReadOnly).record_count() == records)
    return;
  fmt::print("writing {} records into {} and reporting them\n", records, (folder / "reg").string());
  fs::remove_all(folder / "reg");
  fs::remove_all(folder / "root");
  synth::write_register(folder / "reg", {.year = 2019, .first_month = 9, .last_month = 9, .records = records, .seed = 1,
                                         .disa = "01", .page_lines = 25});
  vok::bench::run_timed({VOK_QUILMARO_BATCH, "--root", (folder / "root").string(), "--register",
                         (folder / "reg").string(), "evaluate", "2019", "09", "01", "report", "2019", "09"});
}

double copy_folder(const fs::path& from, const fs::path& to) {
  fs::remove_all(to);
  fs::create_directories(to);
  const auto start = Clock::now();
  for (const fs::directory_entry& e : fs::directory_iterator(from)) fs::copy_file(e.path(), to / e.path().filename());
  return seconds_since(start);
}

// The same copy made durable file by file: written beside, flushed, renamed.
double durable_copy(const fs::path& from, const fs::path& to) {
  fs::remove_all(to);
  fs::create_directories(to);
  const auto start = Clock::now();
  for (const fs::directory_entry& e : fs::directory_iterator(from))
    files::copy_file_atomically(e.path(), to / e.path().filename());
  return seconds_since(start);
}

double export_all(const fs::path& folder) {
  vok::bench::SilentUi yes;
  files::DriveMap drives;
  drives.map('R', folder / "root");
  quilmaro::Session session(yes, drives);
  quilmaro::State& s = session.state;
  s.rutadiagnosticos = "R:\\Tablas Diagnosticos_servicios\\";
  s.rutainformes = "R:\\Informes\\Setiembre2019\\";
  s.rutaexportados = "R:\\Exportados\\Setiembre2019\\";
  // The program's end took listado away; the report step makes it as this copy of relacion.
  const fs::path diagnosticos = folder / "root/Tablas Diagnosticos_servicios";
  dbf::copy_to(dbf::Table::open(diagnosticos / "relacion.dbf", dbf::Access::ReadOnly), diagnosticos / "listado.dbf");
  fs::remove_all(folder / "root/Exportados/Setiembre2019");
  fs::create_directories(folder / "root/Exportados/Setiembre2019");
  const auto start = Clock::now();
  quilmaro::Exp_todos(session, [] {});
  return seconds_since(start);
}

}  // namespace

int main(int argc, char** argv) {
  const vok::bench::BenchArguments args = vok::bench::bench_arguments(argc, argv, "/tmp/vok_bench_export", 1000000);
  keep_report(args.folder, args.records);
  const fs::path informes = args.folder / "root/Informes/Setiembre2019";
  uint64_t bytes = 0;
  for (const fs::directory_entry& e : fs::directory_iterator(informes)) bytes += e.file_size();
  const double copy = best([&] { return copy_folder(informes, args.folder / "copy"); });
  const double durable = best([&] { return durable_copy(informes, args.folder / "copy"); });
  fs::remove_all(args.folder / "copy");
  const double exported = best([&] { return export_all(args.folder); });
  fmt::print("report folder                {:8.1f} MB\n", static_cast<double>(bytes) / 1e6);
  fmt::print("plain copy of the folder     {:8.3f} s\n", copy);
  fmt::print("durable copy of the folder   {:8.3f} s  {:5.2f}x the copy\n", durable, durable / copy);
  fmt::print("Exportar Todos               {:8.3f} s  {:5.2f}x the copy (target: at most 2x)\n", exported,
             exported / copy);
  return 0;
}
