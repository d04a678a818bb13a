#pragma once
// The folder that the report and rule benchmarks share: a register month for the catalogs
// and a program folder whose synthetic year care tables are written once and kept.

#include <fmt/format.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "bench/bench_support.h"
#include "platform/dbf/table.h"
#include "tools/synth.h"

namespace vok::bench {

struct SharedYear {
  std::filesystem::path reg;      // the register's data folder
  std::filesystem::path program;  // the program folder
};

// True when `path` is a table of `records` records.
inline bool has_records(const std::filesystem::path& path, uint64_t records) {
  try {
    return std::filesystem::exists(path) && dbf::Table::open(path, dbf::Access::ReadOnly).record_count() == records;
  } catch (const dbf::TableError&) {
    return false;
  }
}

// The per-thousand shares of vector-borne, life-stage, health-promotion and non-communicable
// diseases records that a year table holds, as the marker beside it records them ("" for none).
inline std::string shares_text(uint32_t vector_borne, uint32_t life_stage, uint32_t health_promotion = 0,
                               uint32_t ncd = 0) {
  std::string text = vector_borne == 0 && life_stage == 0 ? std::string() : fmt::format("vector_borne {} life_stage {}\n", vector_borne, life_stage);
  if (health_promotion != 0) text += fmt::format("health_promotion {}\n", health_promotion);
  if (ncd != 0) text += fmt::format("ncd {}\n", ncd);
  return text;
}

inline std::string marker_text(const std::filesystem::path& marker) {
  std::ifstream in(marker);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Writes the year care table of `year` with `records` records at `path` unless it is there;
// with `programmes`, with the programme reports' share of records, and with the vector-borne,
// life-stage, health-promotion and non-communicable diseases shares per thousand (marker files
// beside the table say what a kept table has).
inline void keep_year_table(const std::filesystem::path& path, int year, uint64_t records, bool programmes = false,
                            uint32_t vector_borne = 0, uint32_t life_stage = 0, uint32_t health_promotion = 0,
                            uint32_t ncd = 0) {
  const std::filesystem::path marker = path.string() + ".programmes", shares = path.string() + ".shares";
  const std::string wanted = shares_text(vector_borne, life_stage, health_promotion, ncd);
  if (has_records(path, records) && std::filesystem::exists(marker) == programmes && marker_text(shares) == wanted) return;
  fmt::print("writing {} ({} records)\n", path.filename().string(), records);
  std::filesystem::create_directories(path.parent_path());
  std::filesystem::remove(marker);
  std::filesystem::remove(shares);
  synth::write_year_care_table(path, {.year = year, .first_month = 1, .last_month = 12, .records = records, .seed = 9,
                                      .programmes = programmes, .vector_borne_per_mille = vector_borne,
                                      .life_stage_per_mille = life_stage, .health_promotion_per_mille = health_promotion,
                                      .ncd_per_mille = ncd});
  if (programmes) std::ofstream(marker).put('\n');
  if (!wanted.empty()) std::ofstream(shares) << wanted;
}

// Lays out `program` as a fresh installation, and gives a folder kept from an earlier build
// the shipped files added since, as an update would; files already there stay, but for the
// templates, which an update replaces, so that a run always times the build's own.
inline void add_shipped_files(const std::filesystem::path& program, const std::filesystem::path& ready) {
  using std::filesystem::copy_options;
  std::filesystem::create_directories(program);
  std::filesystem::copy(ready, program, copy_options::recursive | copy_options::skip_existing);
  if (std::filesystem::exists(ready / "Plantillas"))
    std::filesystem::copy(ready / "Plantillas", program / "Plantillas",
                          copy_options::recursive | copy_options::overwrite_existing);
}

// The register under `base` (written when missing) and the program folder beside it, whose
// year tables a benchmark keeps with keep_year_table() once the folder is laid out.
inline SharedYear shared_year(const std::filesystem::path& base) {
  const SharedYear folder{base / "register", base / "program"};
  if (!std::filesystem::exists(folder.reg / "voka0119.dbf")) {
    fmt::print("writing a register month for the catalogs\n");
    synth::write_register(folder.reg, {.year = 2019, .first_month = 1, .last_month = 1, .records = 1000, .seed = 3});
  }
  return folder;
}

// The shared folder with its program folder ready for the driver `batch`: the files of the
// ready program folder `ready` added where missing and, the first time, the catalogs rebuilt
// from the register month.
inline SharedYear ready_shared_year(const std::filesystem::path& base, const std::string& batch,
                                    const std::filesystem::path& ready) {
  SharedYear year = shared_year(base);
  const bool catalogs = std::filesystem::exists(year.program / "Datos" / "establec.dbf");
  add_shipped_files(year.program, ready);
  if (!catalogs) run_driver(batch, {"--folder", year.program.string(), "_vmpathvokdat=" + year.reg.string() + "/", "rebuild"});
  return year;
}

}  // namespace vok::bench
