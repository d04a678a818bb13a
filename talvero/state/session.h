#pragma once
// What every command of talvero works with: the program-wide state, the work areas of
// the open tables, the drive map of Windows-form paths, the user, and what the main
// window and the menu prompts show (the reports' criteria line reads it).

#include <filesystem>

#include "platform/files/drive_map.h"
#include "platform/ui/user_interface.h"
#include "platform/xbase/work_areas.h"
#include "register/marker_journal.h"
#include "talvero/state/main_window_model.h"
#include "talvero/state/state.h"

namespace vok::talvero {

struct Session {
  Session(ui::UserInterface& user, files::DriveMap drive_map) : drives(std::move(drive_map)), ui(user) {}
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  State state;
  xbase::WorkAreas areas;
  files::DriveMap drives;
  ui::UserInterface& ui;
  MainWindowModel board;
  MenuPrompts prompts;
  // The register tables this run has marked open, kept in the program folder once the run
  // has it.
  reg::MarkerJournal markers;
  // Where finished workbooks are written instead of a new book under Temp\ handed to the
  // spreadsheet application (the headless driver's --out); empty for the desktop.
  std::filesystem::path workbook_out;
  // Set when a report gives up on one of its own messages (a year never imported, a
  // refused period, a missing template) before doing its work; the headless driver's exit
  // status tells it.
  bool ended_early = false;
  // Set when a report made a workbook without sheets, which is never written: no unit of
  // the scope had records. The headless driver says so.
  bool book_without_sheets = false;
};

}  // namespace vok::talvero
