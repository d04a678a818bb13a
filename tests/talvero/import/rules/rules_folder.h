#pragma once
// A program folder for one rule-engine test: Datos\ with the year templates, the 2019 year
// folder, a session with a recording user, and the import of March 2019.

#include <string>
#include <vector>

#include "platform/dbf/table.h"
#include "talvero/import/import_month.h"
#include "talvero/state/session.h"
#include "tests/support/recording_ui.h"
#include "tests/support/register_builder.h"
#include "tests/support/temp_folder.h"

namespace vok::talvero::testing {

// One row of for_<yyyy> as a test reads it back.
struct Cell {
  std::string repo_cod;  // trimmed
  int repo_row = 0;
  int repo_col = 0;
  double repo_valor = 0;
  std::string fecha;  // "YYYYMMDD"
  bool operator==(const Cell&) const = default;
};

struct RulesFolder {
  RulesFolder();

  // Writes Datos\ByPass.dbf from "|" rows (codigo|repo_cod|repo_row|repo_col|formula1|
  // excepcion|n_dxs|valor) and its index bypass.idx on codigo.
  void write_bypass(const std::vector<std::string>& rows) const;
  // Writes the year's care table vok_2019.dbf.
  void write_care(const std::vector<fixtures::Line>& rows) const;
  std::filesystem::path for_table() const;
  // The rows of for_2019.dbf in stored order.
  std::vector<Cell> cells() const;
  // Their repo_cod, trimmed.
  std::vector<std::string> codes() const;

  fixtures::TempFolder dir;
  fixtures::RecordingUi ui;
  Session session;
  ImportMonth march;
};

// A rule cell of the imported month, dated 20 March, with this repo_cod, in the layout of
// `table`.
dbf::RecordBuffer march_cell(const dbf::Table& table, const std::string& code);

}  // namespace vok::talvero::testing
