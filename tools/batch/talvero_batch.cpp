// talvero-batch: runs talvero's commands without windows, for benchmarks and end-to-end
// checks (not for users).
//
//   talvero-batch --folder DIR [NAME=VALUE ...] COMMAND [ARGUMENTS]
//
//   DIR         the program folder; a missing or empty one is laid out as a fresh
//               installation from the build's ready program folder
//   NAME=VALUE  sets one saved setting after talvero.mem is restored
//               (_vmpathvokdat=/host/path/, _vmfechaini=01-03-2019: dates day-month-year)
//   rebuild     the catalog rebuild
//   import YYYY MM   the monthly import, its questions answered Yes
//
// Every status text, message and question goes to standard output. Exit status 0 when the
// command ran to its end, 1 on an unexpected error (its box printed), 2 on a usage error.

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files/drive_map.h"
#include "talvero/import/catalogs/reindexvok.h"
#include "talvero/import/monthly/gen_form.h"
#include "talvero/shell/command_runner.h"
#include "talvero/shell/inicializa.h"
#include "talvero/shell/settings_file.h"
#include "tools/batch/batch_ui.h"

namespace {

namespace fs = std::filesystem;
using namespace vok;

// The start and end of the program need no desktop here.
class NoDesktop final : public talvero::Frontend {
 public:
  void hide_application_window() override {}
  void show_acerca() override {}
  void build_menu() override {}
  void open_main_window() override {}
  void show_application_window(const talvero::ApplicationWindowLook&) override {}
  void set_shutdown_hook(std::function<void()>) override {}
  void open_catalog_rebuild() override {}
  void run_event_loop() override {}
  void end_event_loop() override {}
};

int usage(const char* why) {
  std::fprintf(stderr, "talvero-batch: %s\nusage: talvero-batch --folder DIR [NAME=VALUE ...] rebuild | import YYYY MM\n",
               why);
  return 2;
}

// A missing or empty program folder gets the files of a fresh installation; files already
// there are never replaced.
void lay_out_program_folder(const fs::path& folder) {
  fs::create_directories(folder);
  const fs::path ready = VOK_READY_PROGRAM_FOLDER;
  if (!fs::is_empty(folder) || !fs::exists(ready)) return;
  fs::copy(ready, folder, fs::copy_options::recursive | fs::copy_options::skip_existing);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string_view> args(argv + 1, argv + argc);
  if (args.size() < 3 || args[0] != "--folder") return usage("the program folder comes first");
  const fs::path folder = fs::absolute(fs::path(args[1]));
  std::vector<std::string_view> assignments;
  size_t next = 2;
  for (; next < args.size() && args[next].find('=') != std::string_view::npos; ++next) assignments.push_back(args[next]);
  if (next == args.size()) return usage("no command given");
  const std::string_view command = args[next];
  const std::vector<std::string_view> rest(args.begin() + static_cast<long>(next) + 1, args.end());
  if (command == "import" && (rest.size() != 2 || rest[0].size() != 4 || rest[1].size() != 2))
    return usage("import takes the year as YYYY and the month as MM");
  if (command != "import" && command != "rebuild") return usage("unknown command");

  batch::BatchUi user(stdout);
  files::DriveMap drives;
  try {
    drives = files::DriveMap::load_default();
    lay_out_program_folder(folder);
  } catch (const std::exception& e) {
    std::printf("%s\n", e.what());
    return 1;
  }
  talvero::Session session(user, drives);
  talvero::State& state = session.state;
  state._pathraiz = folder;
  state._pathdatos = folder / "Datos";
  const int year = talvero::current_year();
  state.settings = talvero::restore_settings(folder / talvero::kSettingsFileName, year);
  state.settings._vmambitoeess = "0";
  for (const std::string_view a : assignments) {
    const size_t eq = a.find('=');
    if (!talvero::set_setting(state.settings, a.substr(0, eq), a.substr(eq + 1)))
      return usage(("not a setting or not its form: " + std::string(a)).c_str());
  }

  NoDesktop desktop;
  talvero::CommandRunner runner(session, desktop);
  bool done = false;
  if (command == "rebuild") {
    done = runner.run("reindexvok", [&] { talvero::reindexvok(session); });
  } else {
    done = runner.run("importar", [&] {
      talvero::reindexvok(session);
      talvero::Gen_Form(session, rest[0], rest[1]);
    });
  }
  if (!done) return 1;
  state.settings._vmambitoeess = "0";
  talvero::save_settings(folder / talvero::kSettingsFileName, state.settings);
  return 0;
}
