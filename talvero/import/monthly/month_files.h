#pragma once
// The two register tables of the month being imported, and the first-byte marker that is
// switched open around every reading of them.

#include <filesystem>
#include <optional>

#include "talvero/import/import_month.h"
#include "talvero/state/session.h"

namespace vok::talvero {

struct MonthFiles {
  std::filesystem::path voka;  // the monthly record table, host path as spelled on disk
  std::filesystem::path vok1;  // the monthly page table
};

// The month's voka<mm><yy>.dbf and vok1<mm><yy>.dbf in the register's data folder
// _vmpathvokdat, found without regard to case. When one is missing (the record table is
// looked for first), shows "No existe el archivo VOKA<mm><yy>.dbf" (or VOK1...) in the
// status window for 10 seconds and returns nullopt.
// Throws files::FileError when _vmpathvokdat names a drive that is not mapped.
std::optional<MonthFiles> find_month_files(Session& session, const ImportMonth& month);

// Holds both monthly tables marked open (FAbrir, the page table first) for its lifetime
// and marks them closed again (FCerrar, the page table first) when it goes, also when an
// exception ends the reading. The marker byte is the only byte it writes.
class MonthMarker {
 public:
  explicit MonthMarker(const MonthFiles& files);
  MonthMarker(const MonthMarker&) = delete;
  MonthMarker& operator=(const MonthMarker&) = delete;
  ~MonthMarker();

 private:
  MonthFiles files_;
};

}  // namespace vok::talvero
