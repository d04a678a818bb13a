// talvero-batch: runs talvero's commands without windows, for benchmarks and end-to-end
// checks (not for users).
//
//   talvero-batch --folder DIR [OPTION ...] COMMAND [ARGUMENTS]
//
//   DIR         the program folder; a missing or empty one is laid out as a fresh
//               installation from the build's ready program folder
//   NAME=VALUE  sets one saved setting after talvero.mem is restored
//               (_vmpathvokdat=/host/path/, _vmfechaini=01-03-2019: dates day-month-year)
//   --scope LEVEL CODE   chooses the scope as the level's picker would, the row whose code
//               is CODE ("--scope 2 34", "--scope 5 000006208"); may be repeated, in order
//   --out FILE.xlsx      writes the workbook there instead of handing it to a spreadsheet
//   rebuild     the catalog rebuild
//   import YYYY MM   the monthly import, its questions answered Yes
//   run MODULE [ARGUMENT]   a report or utility by its menu command ("run r_gene11 A")
//
// Every status text, message and question goes to standard output. Exit status 0 when the
// command ran to its end, 1 on an unexpected error (its box printed), 2 on a usage error.

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files/drive_map.h"
#include "talvero/filters/filtros.h"
#include "talvero/import/catalogs/reindexvok.h"
#include "talvero/import/monthly/gen_form.h"
#include "talvero/menu/command_registry.h"
#include "talvero/menu/filter_commands.h"
#include "talvero/reports/single_code/single_code_report.h"
#include "talvero/reports/report_commands.h"
#include "talvero/shell/command_runner.h"
#include "talvero/shell/inicializa.h"
#include "talvero/shell/settings_file.h"
#include "tools/batch/batch_dialogs.h"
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
  std::fprintf(stderr,
               "talvero-batch: %s\nusage: talvero-batch --folder DIR [NAME=VALUE] [--scope LEVEL CODE] [--out FILE]"
               " rebuild | import YYYY MM | run MODULE [ARGUMENT]\n",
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

struct Scope {
  int level;
  std::string code;
};

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string_view> args(argv + 1, argv + argc);
  if (args.size() < 3 || args[0] != "--folder") return usage("the program folder comes first");
  const fs::path folder = fs::absolute(fs::path(args[1]));
  std::vector<std::string_view> assignments;
  std::vector<Scope> scopes;
  fs::path out;
  size_t next = 2;
  for (; next < args.size(); ++next) {
    const std::string_view a = args[next];
    if (a == "--scope") {
      if (next + 2 >= args.size()) return usage("--scope takes a level and a code");
      const std::string level(args[next + 1]);
      if (level.empty() || level.find_first_not_of("0123456789") != std::string::npos || level.size() > 2)
        return usage("--scope takes a level from 2 to 11");
      scopes.push_back({std::stoi(level), std::string(args[next + 2])});
      next += 2;
    } else if (a == "--out") {
      if (next + 1 >= args.size()) return usage("--out takes a file");
      out = fs::absolute(fs::path(args[++next]));
    } else if (a.find('=') != std::string_view::npos) {
      assignments.push_back(a);
    } else {
      break;
    }
  }
  if (next == args.size()) return usage("no command given");
  const std::string_view command = args[next];
  const std::vector<std::string_view> rest(args.begin() + static_cast<long>(next) + 1, args.end());
  if (command == "import" && (rest.size() != 2 || rest[0].size() != 4 || rest[1].size() != 2))
    return usage("import takes the year as YYYY and the month as MM");
  if (command == "run" && (rest.empty() || rest.size() > 2)) return usage("run takes a module and at most one argument");
  if (command != "import" && command != "rebuild" && command != "run") return usage("unknown command");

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
  if (command == "run") {
    batch::BatchDialogs dialogs(session);
    talvero::Filtros filtros(session, dialogs);
    talvero::menu::CommandRegistry commands;
    talvero::menu::add_scope_and_filter_commands(commands, filtros);
    talvero::add_report_commands(commands, session);
    // The single-code report's dialog hands its code on as the argument here.
    commands.add("especifico", [&session](std::string_view code) {
      talvero::especifico(session, talvero::especifico_code(code));
    });
    const std::string module(rest[0]);
    if (!commands.contains(module)) return usage(("no such command: " + module).c_str());
    session.workbook_out = out;
    if (!runner.run("Inicializa", [&] { talvero::show_settings(state, filtros); })) return 1;
    for (const Scope& scope : scopes) {
      dialogs.choose(scope.code);
      if (!runner.run("ZonaTrab", [&] { filtros.ZonaTrab(scope.level); })) return 1;
      if (!dialogs.found()) {
        std::printf("No hay una fila con el código %s para el nivel %d\n", scope.code.c_str(), scope.level);
        return 2;
      }
    }
    const std::string argument = rest.size() > 1 ? std::string(rest[1]) : std::string();
    done = runner.run(module, [&] { commands.run(module, argument); });
  } else if (command == "rebuild") {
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
