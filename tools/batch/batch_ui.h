#pragma once
// The user of the headless driver: every status text, message and question is printed, one
// per line; questions are answered Yes, the error box Abort; nothing waits.

#include <cstdio>
#include <string>

#include "platform/ui/user_interface.h"

namespace vok::batch {

class BatchUi final : public ui::UserInterface {
 public:
  explicit BatchUi(std::FILE* out) : out_(out) {}

  void status(std::string_view text) override { line(text); }
  void status_wait(std::string_view text, int) override { line(text); }
  void clear_status() override {}
  ui::Answer message(std::string_view text, std::string_view title, ui::Icon, ui::Buttons buttons) override;
  // Prints the title and the table's rows, one a line.
  void browse_table(const std::filesystem::path& table, std::string_view title) override;
  // Prints the workbook's path; the driver has no desktop to hand it to.
  ui::Handoff open_workbook(const std::filesystem::path& workbook) override;

 private:
  void line(std::string_view text);
  std::FILE* out_;
};

}  // namespace vok::batch
