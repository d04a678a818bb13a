#pragma once
// A UserInterface for tests: records every status text and message, answers message boxes
// from a queue of chosen answers (Ok, or the default button, when the queue is empty; Cancel
// for Retry and Cancel, which would otherwise ask for ever) and
// never waits.

#include <deque>
#include <string>
#include <vector>

#include "platform/ui/user_interface.h"

namespace vok::fixtures {

class RecordingUi : public ui::UserInterface {
 public:
  struct Message {
    std::string text;
    std::string title;
    ui::Icon icon;
    ui::Buttons buttons;
    std::string status_beside;  // the status text still shown when the box appeared
  };

  void status(std::string_view text) override {
    statuses.emplace_back(text);
    shown_status = text;
  }
  // A timed text is gone when the wait ends.
  void status_wait(std::string_view text, int seconds = 10) override {
    statuses.emplace_back(text);
    waits.push_back(seconds);
    shown_status.clear();
  }
  void clear_status() override {
    ++clears;
    shown_status.clear();
  }
  ui::Answer message(std::string_view text, std::string_view title, ui::Icon icon, ui::Buttons buttons) override {
    messages.push_back({std::string(text), std::string(title), icon, buttons, shown_status});
    if (!answers.empty()) {
      const ui::Answer a = answers.front();
      answers.pop_front();
      return a;
    }
    switch (buttons) {
      case ui::Buttons::YesNo: return ui::Answer::Yes;
      case ui::Buttons::YesNoDefaultNo: return ui::Answer::No;
      case ui::Buttons::AbortRetryIgnore: return ui::Answer::Abort;
      case ui::Buttons::RetryCancel: return ui::Answer::Cancel;  // a Retry unanswered would loop
      default: return ui::Answer::Ok;
    }
  }

  void browse_table(const std::filesystem::path& table, std::string_view title) override {
    browsed.push_back({table, std::string(title)});
  }
  ui::Handoff open_workbook(const std::filesystem::path& workbook) override {
    opened.push_back(workbook);
    return handoff;
  }

  struct Browse {
    std::filesystem::path table;
    std::string title;
  };

  std::vector<std::string> statuses;  // status() and status_wait() texts, in order
  std::vector<int> waits;             // the seconds of each status_wait()
  int clears = 0;
  std::string shown_status;  // what the status window shows now: the last status() not cleared
  std::vector<Message> messages;
  std::deque<ui::Answer> answers;     // the next message boxes' answers
  std::vector<Browse> browsed;        // tables shown in browse windows
  std::vector<std::filesystem::path> opened;  // workbooks handed to the spreadsheet application
  ui::Handoff handoff = ui::Handoff::Opened;  // what every open_workbook() answers
};

}  // namespace vok::fixtures
