#pragma once
// A program folder for one import test, in a fresh temporary folder: Datos\ with the empty
// year templates, Temp\, a register data folder for the month tables, and a session whose
// user answers as the test says and reads the observed records while they are shown.

#include <filesystem>
#include <functional>
#include <string_view>
#include <string>
#include <vector>

#include "talvero/import/import_month.h"
#include "talvero/import/monthly/month_files.h"
#include "talvero/state/session.h"
#include "tests/support/recording_ui.h"
#include "tests/support/register_builder.h"
#include "tests/support/temp_folder.h"

namespace vok::talvero::testing {

// Rows of a table, each "value|value|..." of the fields asked: text without trailing
// blanks, numbers as integers, dates as YYYYMMDD (blank when empty).
std::vector<std::string> read_rows(const std::filesystem::path& table, const std::vector<std::string>& fields);

// A recording user that also keeps, for each browse window, the rows it showed.
class BrowsingUi : public fixtures::RecordingUi {
 public:
  void browse_table(const std::filesystem::path& table, std::string_view title) override;
  std::vector<std::string> browse_fields = {"num_reg", "plaza", "cod_servsa"};
  std::vector<std::vector<std::string>> browsed_rows;
};

struct ImportFolder {
  ImportFolder();

  std::filesystem::path root() const { return dir.path(); }
  std::filesystem::path datos() const { return dir / "Datos"; }
  std::filesystem::path register_folder() const { return dir / "VOKDAT"; }
  std::filesystem::path year_table(const std::string& kind, int year) const;

  // The month's tables in the register folder (March 2019 unless told otherwise).
  MonthFiles write_month(const std::vector<fixtures::Line>& records, const std::vector<fixtures::Line>& pages,
                         int year = 2019, int month = 3,
                         fixtures::MonthLayout layout = fixtures::MonthLayout::DBase) const;
  // The import parameters of that month, as Gen_Form makes them (its year folder created).
  ImportMonth month(int year = 2019, int month = 3, uint32_t lregistros = 0) const;

  fixtures::TempFolder dir;
  BrowsingUi ui;
  Session session;
};

// An import folder for a dialog's tests: the dialog's commands run at once, their names kept.
struct DialogFolder : ImportFolder {
  using Starter = std::function<void(std::string_view name, const std::function<void()>& work)>;
  Starter starter() {
    return [this](std::string_view name, const std::function<void()>& work) {
      started.emplace_back(name);
      work();
    };
  }
  std::vector<std::string> started;
};

// The care pass as the import runs it, in a transaction committed at once; where the
// month's rows landed.
ImportedRows run_genera_vok(ImportFolder& folder, const ImportMonth& month, const MonthFiles& files);
// The diagnosis pass over the rows `rows` of the year's care table, committed at once.
void run_genera_cod(ImportFolder& folder, const ImportMonth& month, const ImportedRows& rows);

// The month of four records of which three fail (March 2019): no page, a person of age
// 0, bad conditions with a blank ethnicity. The valid one, of age 25 years, financer "1",
// has a definitive diagnosis Z001 in slot 1.
MonthFiles write_acceptance_month(const ImportFolder& folder);

}  // namespace vok::talvero::testing
