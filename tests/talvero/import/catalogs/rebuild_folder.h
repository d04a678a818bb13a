#pragma once
// A program folder and a register folder for one catalog-rebuild test, in a fresh
// temporary folder: Datos\ with the shipped tables bypass, etareo and grup_000, and the
// register's catalogs written from kRegister (every edge case of the rebuild in a few rows).

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "talvero/state/session.h"
#include "tests/support/recording_ui.h"
#include "tests/support/temp_folder.h"

namespace vok::talvero::testing {

// The register's catalogs: name, "|" rows in the register's layouts.
const std::map<std::string, std::vector<std::string>>& register_rows();

struct RebuildFolder {
  RebuildFolder();

  std::filesystem::path datos() const { return session.state._pathdatos; }
  // Writes (or rewrites) one register catalog.
  void write_register(const std::string& name, const std::vector<std::string>& rows) const;

  fixtures::TempFolder dir;
  std::filesystem::path register_folder;  // _vmpathvokdat, as a host path
  fixtures::RecordingUi ui;
  Session session;
};

// The live rows of the table at `path`, each its fields trimmed and joined by "|".
std::vector<std::string> rows_of(const std::filesystem::path& path);

}  // namespace vok::talvero::testing
