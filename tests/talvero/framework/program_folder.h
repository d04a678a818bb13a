#pragma once
// A program folder for one test: Datos\, Temp\ and the 2019 year folder in a fresh
// temporary folder, a session over it with a recording user, and the period March 2019.
// Local catalogs are written with their index files, as the catalog rebuild leaves them.

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dbf/field.h"
#include "talvero/framework/local_catalogs.h"
#include "talvero/state/session.h"
#include "tests/support/recording_ui.h"
#include "tests/support/temp_folder.h"

namespace vok::fixtures {
struct Line;
}

namespace vok::talvero::testing {

struct ProgramFolder {
  ProgramFolder();

  std::filesystem::path root() const { return dir.path(); }
  std::filesystem::path datos() const { return session.state._pathdatos; }
  std::filesystem::path year_folder(int year) const;
  // Sets the period and the year folder of its start, as the period procedure does.
  void set_period(dbf::Date from, dbf::Date to);
  // The chosen level and the DISA, Red, Microred and establishment of the scope.
  void set_scope(int level, std::string disa = "", std::string red = "", std::string mic = "", std::string estab = "");
  // The year table of `year` holding `rows`, in its year folder.
  void write_year(int year, const std::vector<fixtures::Line>& rows);
  // The local catalog `c` in Datos, from "|" rows, with its index file.
  void write_catalog(const LocalCatalog& c, const std::vector<std::string>& rows);

  fixtures::TempFolder dir;
  fixtures::RecordingUi ui;
  Session session;
};

// The local catalogs' layouts.
const std::vector<dbf::FieldDef>& establec_fields();   // key cod_estab
const std::vector<dbf::FieldDef>& tabetnia_fields();   // key cod_etni
const std::vector<dbf::FieldDef>& mstrpers_fields();   // key codpsal
const std::vector<dbf::FieldDef>& red_fields();        // key cod_disa+cod_red

// Writes the table at `table` from "|" rows and its index file beside it (same name,
// extension ".idx" in the case of the table's extension) on `key`.
void write_indexed(const std::filesystem::path& table, const std::vector<dbf::FieldDef>& fields,
                   const std::vector<std::string>& rows, std::string_view key);

// Rewrites the table at `path` as `count` rows, row i a copy of its row kind(i) as it was:
// year tables of thousands of records from a few described ones (the fixture builder
// numbers num_reg, which holds two digits).
void repeat_rows(const std::filesystem::path& path, size_t count, const std::function<uint32_t(size_t)>& kind);

// establec, tabetnia and mstrpers in Datos, with their index files.
void write_record_catalogs(const ProgramFolder& folder, const std::vector<std::string>& establec,
                           const std::vector<std::string>& tabetnia, const std::vector<std::string>& mstrpers);
// The same in the folder `datos` (a program folder's Datos that the driver laid out).
void write_record_catalogs(const std::filesystem::path& datos, const std::vector<std::string>& establec,
                           const std::vector<std::string>& tabetnia, const std::vector<std::string>& mstrpers);

}  // namespace vok::talvero::testing
