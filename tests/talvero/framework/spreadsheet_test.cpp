// Finished workbooks handed to the spreadsheet application, and what the user is told
// when the desktop does not open them.

#include "talvero/framework/spreadsheet.h"

#include <gtest/gtest.h>

#include "tests/talvero/framework/program_folder.h"

namespace vok::talvero {
namespace {

namespace fs = std::filesystem;

// A single sheet is enough for show_workbook to have something to write. The last test passes a
// workbook without sheets to take the other path.
workbook::Workbook one_sheet_book() {
  workbook::Workbook book;
  book.add_sheet("0 - - -");
  return book;
}

TEST(ShowWorkbook, OnlyAMissingApplicationShowsTheMissingSpreadsheetBoxWithTheFilesPath) {
  const struct {
    ui::Handoff handoff;
    const char* text;  // the box's text before the path; nullptr for no box
    ui::Icon icon;
  } cases[] = {
      {ui::Handoff::Opened, nullptr, ui::Icon::None},
      {ui::Handoff::NoApplication,
       "No se puede procesar el archivo porque no tiene la aplicación\rMicrosoft Excel instalada en su computador.",
       ui::Icon::Stop},
      {ui::Handoff::Failed, "No se puede abrir el archivo", ui::Icon::Exclamation},
  };
  // Each case builds its own folder, so opened and messages hold the records of one call and the
  // file is Libro1.xlsx every time.
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.handoff));
    testing::ProgramFolder f;
    f.ui.handoff = c.handoff;
    show_workbook(f.session, one_sheet_book());
    const fs::path written = f.root() / "Temp" / "Libro1.xlsx";
    EXPECT_GT(fs::file_size(written), 0u);
    // The path is handed over in all three cases, even those that end in a box. The file stays in
    // Temp after a failed handoff, since the box tells the user where it is.
    EXPECT_EQ(f.ui.opened, std::vector<fs::path>{written});
    if (c.text == nullptr) {
      EXPECT_TRUE(f.ui.messages.empty());
      continue;
    }
    // This has to stop the test on a wrong count, because the lines below index messages[0].
    ASSERT_EQ(f.ui.messages.size(), 1u);
    EXPECT_EQ(f.ui.messages[0].text, std::string(c.text) + "\r" + written.string());
    EXPECT_EQ(f.ui.messages[0].title, "VOK Reportes v4");
    EXPECT_EQ(f.ui.messages[0].icon, c.icon);
    EXPECT_EQ(f.ui.messages[0].buttons, ui::Buttons::Ok);
  }
}

TEST(ShowWorkbook, TheBoxNamesAFileInAMappedDriveInItsWindowsForm) {
  testing::ProgramFolder f;
  // Mapping the parent of the root makes the root's own name the first folder under C:\. With a
  // root of /tmp/x the box reads C:\x\Temp\Libro1.xlsx (/tmp/x/Temp/Libro1.xlsx), the Windows form
  // first and the host path in parentheses.
  f.session.drives.map('C', f.root().parent_path());
  f.ui.handoff = ui::Handoff::NoApplication;
  show_workbook(f.session, one_sheet_book());
  ASSERT_EQ(f.ui.messages.size(), 1u);
  EXPECT_EQ(f.ui.messages[0].text,
            std::string(kNoSpreadsheet) + "\rC:\\" + f.root().filename().string() + "\\Temp\\Libro1.xlsx (" +
                (f.root() / "Temp" / "Libro1.xlsx").string() + ")");
}

TEST(ShowWorkbook, AWorkbookForAFileIsWrittenThereAndHandedToNobody) {
  testing::ProgramFolder f;
  f.session.workbook_out = f.root() / "out.xlsx";
  // With no application available, a handoff made by mistake would show up twice, as an opened
  // path and as a box.
  f.ui.handoff = ui::Handoff::NoApplication;
  show_workbook(f.session, one_sheet_book());
  EXPECT_GT(fs::file_size(f.root() / "out.xlsx"), 0u);
  EXPECT_TRUE(f.ui.opened.empty());
  EXPECT_TRUE(f.ui.messages.empty());
}

// A report's word of success comes once its workbook is written, and never when it can't be.
TEST(ShowWorkbook, SaysDoneOnlyOnceTheWorkbookIsWritten) {
  testing::ProgramFolder f;
  // The folder falta is never created, so the write fails and the exception leaves show_workbook
  // before the status is set.
  f.session.workbook_out = f.root() / "falta" / "out.xlsx";
  EXPECT_THROW(show_workbook(f.session, one_sheet_book(), kReportDone), std::runtime_error);
  EXPECT_TRUE(f.ui.statuses.empty());

  // An empty workbook_out brings back the file in Temp and the handoff.
  f.session.workbook_out.clear();
  show_workbook(f.session, one_sheet_book(), kReportDone);
  EXPECT_EQ(f.ui.statuses, std::vector<std::string>{"Listo...."});
  EXPECT_EQ(f.ui.opened, std::vector<fs::path>{f.root() / "Temp" / "Libro1.xlsx"});
  show_workbook(f.session, workbook::Workbook(), kReportDone);  // nothing to write has nothing to fail
  EXPECT_EQ(f.ui.statuses, (std::vector<std::string>{"Listo....", "Listo...."}));
  // The count is still the one from the call before: a workbook without sheets is reported as done
  // but never handed over.
  EXPECT_EQ(f.ui.opened.size(), 1u);
}

}  // namespace
}  // namespace vok::talvero
