#pragma once
// Dialogs for the tests of the scope and filter procedures: each picker answers the text
// it was told (the empty text, a cancel, by default), and every opening is recorded.

#include <map>
#include <string>
#include <vector>

#include "talvero/filters/dialogs.h"
#include "talvero/filters/filtros.h"
#include "tests/talvero/framework/program_folder.h"

namespace vok::talvero::testing {

class FakeDialogs : public FilterDialogs {
 public:
  std::string open_picker(Picker picker) override {
    opened.push_back(picker);
    return answers[picker];
  }
  bool open_period() override {
    ++periods;
    return period_answer;
  }
  void open_age_groups() override { ++age_groups; }

  std::map<Picker, std::string> answers;
  std::vector<Picker> opened;
  bool period_answer = false;
  int periods = 0;
  int age_groups = 0;
};

// A program folder with the procedures over it.
struct FiltrosFixture {
  FiltrosFixture() {
    filtros.on_window_change([this] { ++window_changes; });
  }
  State& state() { return folder.session.state; }
  Settings& settings() { return folder.session.state.settings; }
  std::string prompt(std::string_view popup, int bar) const {
    const MenuPrompt* p = menu.find(popup, bar);
    return p ? p->text : "<unset>";
  }
  bool bold(std::string_view popup, int bar) const {
    const MenuPrompt* p = menu.find(popup, bar);
    return p && p->bold;
  }

  ProgramFolder folder;
  MainWindowModel& window = folder.session.board;
  MenuPrompts& menu = folder.session.prompts;
  FakeDialogs dialogs;
  Filtros filtros{folder.session, dialogs};
  int window_changes = 0;
};

// A text blank-padded to `width`, as a catalog stores it.
inline std::string padded(std::string_view text, size_t width) {
  std::string s(text);
  s.resize(width, ' ');
  return s;
}

}  // namespace vok::talvero::testing
