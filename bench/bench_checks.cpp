// bench_checks: quilmaro's stages 2 and 3 (the working record table and checks 001-092) on a
// synthetic month, as a ratio to one plain copy of the month's record table.
//
//   bench_checks [FOLDER] [RECORDS]      defaults: /tmp/vok_bench_checks, 1000000
//
// Writes the synthetic register of September 2019 when it is missing, and from it what stage
// 1 would leave (vok_inic with every record joined to its page and establishment, Establec)
// and Final; then times the copy and the two stages (best of three each). Target: within 4x.

#include <fmt/format.h>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <string>
#include <unordered_map>

#include "bench/bench_support.h"
#include "platform/dbf/table.h"
#include "quilmaro/checks/consistencia.h"
#include "quilmaro/checks/logica.h"
#include "register/tables.h"
#include "tests/quilmaro/checks/check_folders.h"
#include "tests/support/recording_ui.h"
#include "tools/datagen.h"
#include "tools/synth.h"

namespace {

namespace fs = std::filesystem;
using vok::bench::Clock;
using vok::bench::seconds_since;
using vok::dbf::FieldDef;

constexpr int kRounds = 3;

// The record layout is the month's own fields followed by the twelve that the join adds.
// write_stage_one_output fills them by name, so a name changed here has to change there too.
std::vector<FieldDef> vok_inic_fields() {
  std::vector<FieldDef> f = vok::reg::voka_fields();
  for (FieldDef d : {FieldDef::character("codif", 1), FieldDef::character("cod_servsa", 6),
                     FieldDef::character("plaza", 11), FieldDef::numeric("disa", 2),
                     FieldDef::character("desc_estab", 100), FieldDef::character("cod_disa", 2),
                     FieldDef::character("cod_red", 2), FieldDef::character("cod_mic", 2),
                     FieldDef::character("tipoestab", 1), FieldDef::character("dpto_eess", 2),
                     FieldDef::character("prov_eess", 2), FieldDef::character("dist_eess", 2)})
    f.push_back(d);
  return f;
}

// Copies the fields `names` of `from` into `to` under the names `as`.
void copy_fields(const vok::dbf::Table& from_table, const vok::dbf::Row& from, const vok::dbf::Table& to_table,
                 vok::dbf::RecordBuffer& to, std::initializer_list<const char*> names,
                 std::initializer_list<const char*> as) {
  // The two lists advance in step, the first of `names` into the first of `as`, so `as` needs at
  // least as many entries as `names`; nothing checks this. Field contents move raw, without
  // parsing, so paired fields should agree in type and width.
  auto a = as.begin();
  for (const char* name : names) to.set_raw(to_table.field(*a++), from.raw(from_table.field(name)));
}

// vok_inic and Establec as stage 1 leaves them, over every record that has a page and an
// establishment (all DISAs), and Final with one row per establishment.
void write_stage_one_output(const fs::path& base, const fs::path& result, const fs::path& establecimientos) {
  using vok::dbf::Table;
  const Table voka = Table::open(base / "voka0919.dbf", vok::dbf::Access::ReadOnly);
  const Table vok1 = Table::open(base / "vok10919.dbf", vok::dbf::Access::ReadOnly);
  const Table establec = Table::open(base / "establec.dbf", vok::dbf::Access::ReadOnly);
  // Joins the five fields that identify a page into one string. Table fields have a fixed width
  // and keep their padding in raw form, so the parts need no separator, but both tables must
  // declare these fields with equal widths for their keys to match.
  auto page_key = [](const Table& t, const vok::dbf::Row& r) {
    std::string k;
    for (const char* n : {"cod_2000", "ano", "mes", "nom_lote", "num_pag"}) k += r.raw(t.field(n));
    return k;
  };
  // Both maps lead from a key to a record number, and the row is fetched again when a record joins
  // to it. emplace leaves an existing entry alone, so the first row with a given key wins.
  std::unordered_map<std::string, uint32_t> pages, estabs;
  vok1.scan([&](const vok::dbf::Row& r) { pages.emplace(page_key(vok1, r), r.recno()); });
  establec.scan([&](const vok::dbf::Row& r) { estabs.emplace(r.raw(establec.field("cod_estab")), r.recno()); });

  // The copy has the fields of the source plus two more. desc_disa is never set below and stays as
  // blank_record leaves it.
  std::vector<FieldDef> copy_defs = establec.fields();
  copy_defs.push_back(FieldDef::character("desc_disa", 40));
  copy_defs.push_back(FieldDef::numeric("disa", 2));
  Table copy = Table::create(result / "Establec.dbf", copy_defs, {.format = vok::dbf::Format::FoxPro});
  Table final_table = Table::create(establecimientos / "Final.dbf",
                                    {FieldDef::numeric("disa", 2), FieldDef::character("cod_disa", 2),
                                     FieldDef::character("cod_estab", 9), FieldDef::character("cat_estab", 5).as_nullable(),
                                     FieldDef::numeric("ambito", 1).as_nullable()},
                                    {.format = vok::dbf::Format::FoxPro});
  // One pass over the establishments fills both tables, so each gets one row per source row in the
  // same order.
  establec.scan([&](const vok::dbf::Row& r) {
    vok::dbf::RecordBuffer c = copy.blank_record();
    for (const FieldDef& d : establec.fields()) c.set_raw(copy.field(d.name), r.raw(establec.field(d.name)));
    // The code is text and the disa fields are numeric: "01" is stored as 1.
    const int64_t disa = vok::dbf::parse_integer(r.text(establec.field("cod_disa")));
    c.set_integer(copy.field("disa"), disa);
    copy.append(c);
    vok::dbf::RecordBuffer f = final_table.blank_record();
    f.set_integer(final_table.field("disa"), disa);
    copy_fields(establec, r, final_table, f, {"cod_disa", "cod_estab"}, {"cod_disa", "cod_estab"});
    // Category and ambito are the same for every establishment.
    f.set_text(final_table.field("cat_estab"), "I-1");
    f.set_integer(final_table.field("ambito"), 1);
    final_table.append(f);
  });

  Table inic = Table::create(result / "vok_inic.dbf", vok_inic_fields(), {.format = vok::dbf::Format::FoxPro});
  std::vector<vok::dbf::RecordBuffer> block;
  voka.scan([&](const vok::dbf::Row& r) {
    const auto page = pages.find(page_key(voka, r));
    // The lookup compares raw bytes, padding included, with the cod_estab keys collected above.
    const auto estab = estabs.find(std::string(r.raw(voka.field("cod_2000"))));
    // An inner join: a record that lacks either match is left out, so vok_inic can hold fewer rows
    // than voka.
    if (page == pages.end() || estab == estabs.end()) return;
    vok::dbf::RecordBuffer b = inic.blank_record();
    for (const FieldDef& d : voka.fields()) b.set_raw(inic.field(d.name), r.raw(voka.field(d.name)));
    const vok::dbf::Row p = vok1.row(page->second), e = establec.row(estab->second);
    copy_fields(vok1, p, inic, b, {"codif", "cod_servsa", "plaza"}, {"codif", "cod_servsa", "plaza"});
    // The establishment's location codes take new names on the way, cod_dpto becoming dpto_eess
    // for instance.
    copy_fields(establec, e, inic, b,
                {"desc_estab", "cod_disa", "cod_red", "cod_mic", "tipoestab", "cod_dpto", "cod_prov", "cod_dist"},
                {"desc_estab", "cod_disa", "cod_red", "cod_mic", "tipoestab", "dpto_eess", "prov_eess", "dist_eess"});
    b.set_integer(inic.field("disa"), vok::dbf::parse_integer(e.text(establec.field("cod_disa"))));
    block.push_back(std::move(b));
    // Records go out in blocks of 4096, which bounds the memory held however long the month is.
    if (block.size() == 4096) inic.append_all(block), block.clear();
  });
  // Writes the last, partly filled block. With 10000 joined records the scan appends two blocks,
  // 8192 records, and the other 1808 are written here.
  inic.append_all(block);
  inic.flush();
}

// Runs `f` kRounds times and returns the shortest time in seconds. The minimum is the round least
// disturbed by other load or a cold cache, and `f` must be repeatable.
template <class F>
double best_of(F&& f) {
  double best = 1e30;
  for (int i = 0; i < kRounds; ++i) {
    const auto start = Clock::now();
    f();
    best = std::min(best, seconds_since(start));
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    const auto args = vok::bench::bench_arguments(argc, argv, "/tmp/vok_bench_checks", 1000000);
    const fs::path base = args.folder / "VOK/VOKV4/VOKDAT", root = args.folder / "vok_";
    const fs::path result = root / "Tablas Calidad/Septiembre2019", establecimientos = root / "Tablas Establecimientos";
    // The kept data is judged by voka0919.dbf alone: it must exist and hold exactly the requested
    // number of records. The existence test comes first so that a missing table is never opened.
    // After a change to write_stage_one_output, empty the folder, or the old tables stay in use.
    const bool fresh = !fs::exists(base / "voka0919.dbf") ||
                       vok::dbf::Table::open(base / "voka0919.dbf", vok::dbf::Access::ReadOnly).record_count() !=
                           args.records;
    for (const fs::path& p : {base, result, establecimientos}) fs::create_directories(p);
    if (fresh) {
      vok::synth::write_register(base, {.year = 2019, .first_month = 9, .last_month = 9, .records = args.records});
      write_stage_one_output(base, result, establecimientos);
    }
    vok::datagen::write_ubigeo_tiempo_tables(VOK_DATA_DIR, root / "Tablas Ubigeo_tiempo");

    vok::fixtures::RecordingUi ui;
    vok::files::DriveMap drives;
    // Paths on drive C: resolve inside the benchmark folder, so the session's folders must lead to
    // the ones created above.
    drives.map('C', args.folder);
    vok::quilmaro::Session session(ui, drives);
    vok::quilmaro::testing::set_september_2019_folders(session.state);

    // Opening the source is part of the timed copy.
    const double copy = best_of([&] {
      const auto voka = vok::dbf::Table::open(base / "voka0919.dbf", vok::dbf::Access::ReadOnly);
      vok::dbf::copy_to(voka, args.folder / "voka_copy.dbf");
    });
    // Both stages are timed as one sum, stage 2 first because stage 3 checks the working table it
    // builds. All rounds share one session.
    const double stages = best_of([&] {
      vok::quilmaro::Ejecutar_Consistencia(session);
      vok::quilmaro::Ejecutar_logica(session);
    });
    // This is the working table in the result folder, which shares its file name with the
    // register's table in `base`. It is opened after the timing, and its row count shows how much
    // the stages had to process.
    const auto work = vok::dbf::Table::open(result / "voka0919.dbf", vok::dbf::Access::ReadOnly);
    fmt::print("records {}  working rows {}\n", args.records, work.record_count());
    // The ratio divides the best times of each side: a copy of 0.5 s and stages of 1.5 s print
    // 3.00. A miss of the target does not change the exit code.
    fmt::print("copy of voka      {:.3f} s\nstages 2 and 3    {:.3f} s\nratio             {:.2f} (target <= 4)\n", copy,
               stages, stages / copy);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_checks: %s\n", e.what());
    return 1;
  }
  return 0;
}
