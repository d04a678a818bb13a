// talvero-batch: runs talvero's commands without windows, for benchmarks and end-to-end
// checks (not for users).
//
//   talvero-batch --folder DIR [OPTION ...] COMMAND [ARGUMENTS]
//
//   DIR         the program folder; a missing or empty one is laid out as a fresh
//               installation from the build's ready program folder. The options below
//               may stand before or after the command.
//   NAME=VALUE  sets one saved setting after talvero.mem is restored
//               (_vmpathvokdat=/host/path/, _vmfechaini=01-03-2019: dates day-month-year)
//               and holds for the run: the sector (_vmambitoeess) is chosen after the
//               start-up, as the main window's sector choice would choose it; any other
//               setting the start-up would not keep (a code its catalog lacks, say) is a
//               usage error
//   --scope LEVEL CODE   chooses the scope as the level's picker would, the row whose code
//               is CODE ("--scope 3 3401": DISA 34, then its Red 01; --help lists each
//               level's form); may be repeated, in order
//   --help      the usage and the form of each level's code
//   --out FILE.xlsx      writes the workbook there instead of handing it to a spreadsheet
//   rebuild     the catalog rebuild
//   import YYYY MM   the monthly import, its questions answered Yes
//   dni YYYY MM      the per-identity-number load of a month ("Cargar Datos" of fdni)
//   run MODULE [ARGUMENT]   a report or utility by its menu command ("run r_gene11 A")
//   audit YYYY MM    the source-month audit ("Iniciar" of ccalidad; MM 00 for no month)
//   reconcile STEP   a button of the reconciliation's launcher, its list printed after it:
//                    "extract" (1), "consumption FILE" (2) with FILE picked, "compare" (3)
//                    with its question answered Yes and the comparison pass of the form it opens;
//                    "resumen|grafico OPTION FROM TO" and "detallado" the form's workbook buttons
//                    (OPTION Establecimiento, Regiones or Diresa; every row marked; Yes)
//
// Every status text, message and question goes to standard output. Exit status 0 when the
// command did its work; 3 when it ended early on one of the program's own messages (a
// refused year or period, a missing table, template or folder, nothing to import, the
// program folder in use by another run), the message
// printed; 1 on an unexpected error (its box printed) or when the settings can't be saved;
// 2 on a usage error.

#include <fmt/format.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dbf/compare.h"
#include "platform/files/drive_map.h"
#include "platform/ui/exception_text.h"
#include "talvero/filters/filtros.h"
#include "talvero/filters/period.h"
#include "talvero/import/catalogs/reindexvok.h"
#include "talvero/import/monthly/gen_form.h"
#include "talvero/menu/command_registry.h"
#include "talvero/menu/filter_commands.h"
#include "talvero/reconciliation/comparison_pass.h"
#include "talvero/reconciliation/comparison_summary.h"
#include "talvero/reconciliation/proc_inmuni.h"
#include "talvero/import/dni/miscelaneas2.h"
#include "talvero/import/dni/r_dni.h"
#include "talvero/import/audit/reglascc.h"
#include "talvero/import/equivalence/equivale2013.h"
#include "talvero/reports/single_code/especifico.h"
#include "talvero/reports/report_commands.h"
#include "talvero/shell/command_runner.h"
#include "talvero/shell/inicializa.h"
#include "talvero/shell/program.h"
#include "talvero/shell/program_folder.h"
#include "talvero/shell/settings_file.h"
#include "talvero/state/main_window_model.h"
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

constexpr const char* kUsage =
    "uso: talvero-batch --folder CARPETA [NOMBRE=VALOR] [--scope NIVEL CÓDIGO] [--out ARCHIVO]"
    " rebuild | import AAAA MM | dni AAAA MM | audit AAAA MM | run MÓDULO [ARGUMENTO]"
    " | reconcile extract|consumption ARCHIVO|compare|resumen OPCIÓN DESDE HASTA|grafico OPCIÓN DESDE HASTA|detallado\n";

// How --scope takes each level's code: as the first column of the level's picker shows it.
constexpr const char* kScopeCodes =
    "--scope NIVEL CÓDIGO, el CÓDIGO como lo muestra la primera columna del selector del nivel:\n"
    "  2  una DISA: su código (34)\n"
    "  3  una Red: DISA y Red (3401)\n"
    "  4  una Microred: DISA, Red y Microred (340101)\n"
    "  5  un establecimiento: su código de nueve cifras (000006208)\n"
    "  6, 9   un departamento: su código (15)\n"
    "  7, 10  una provincia: departamento y provincia (1501)\n"
    "  8, 11  un distrito: departamento, provincia y distrito (150101)\n"
    "Una clave completa nombra su cadena: los niveles de encima se eligen antes, tomados de ella.\n";

int usage(const std::string& why) {
  std::fprintf(stderr, "talvero-batch: %s\n%s", why.c_str(), kUsage);
  return 2;
}

constexpr int kEndedEarly = 3;

// A program folder that holds nothing but its lock file gets the files of a fresh
// installation; files already there are never replaced.
void lay_out_program_folder(const fs::path& folder) {
  const fs::path ready = VOK_READY_PROGRAM_FOLDER;
  if (!fs::exists(ready)) return;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder))
    if (entry.path().filename() != talvero::kFolderLockFileName) return;
  fs::copy(ready, folder, fs::copy_options::recursive | fs::copy_options::skip_existing);
}

// The period dialog's checks, for a period given on the command line; the refusal's text.
std::optional<std::string_view> period_refusal(const talvero::Settings& settings, int current_year) {
  talvero::Settings checked = settings;
  talvero::PeriodForm form(checked, current_year);
  form.txtAnno = fmt::format("{:04}", checked._vmfechaini.year());
  if (const std::optional<talvero::PeriodRefusal> refusal = form.aceptar()) return refusal->message;
  return std::nullopt;
}

bool is_digits(std::string_view text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

struct Scope {
  int level;
  std::string code;
};

// The picks that choose `scope`: a Red's, Microred's, province's or district's full key
// ("340101": Microred 01 of Red 01 of DISA 34) names its chain, so the levels above it
// are chosen first, each from the key's leading codes. Any other code is picked alone.
std::vector<Scope> chain_picks(const Scope& scope) {
  const int top = scope.level == 3 || scope.level == 4     ? 2
                  : scope.level == 7 || scope.level == 8   ? 6
                  : scope.level == 10 || scope.level == 11 ? 9
                                                           : scope.level;
  std::vector<Scope> picks;
  if (scope.code.size() == 2 * static_cast<size_t>(scope.level - top + 1))
    for (int level = top; level < scope.level; ++level)
      picks.push_back({level, scope.code.substr(0, 2 * static_cast<size_t>(level - top + 1))});
  picks.push_back(scope);
  return picks;
}

// The first setting given on the command line that no longer holds: the start-up's show
// procedures put a code their catalog lacks, or a mixture no window offers, back to all.
// The scope pair is left to --scope when one is given.
std::optional<std::string_view> dropped_setting(const talvero::Settings& settings,
                                                const std::vector<std::string_view>& assignments, bool scope_given) {
  for (const std::string_view a : assignments) {
    const std::string_view name = a.substr(0, a.find('='));
    if (scope_given && (name == "_vmnivel" || name == "_vmentorno")) continue;
    talvero::Settings given = settings;
    talvero::set_setting(given, name, a.substr(a.find('=') + 1));
    if (!(given == settings)) return a;
  }
  return std::nullopt;
}

// The option "Por:" of the comparison form by its caption.
std::optional<talvero::SummaryLevel> summary_level(std::string_view option) {
  if (option == "Establecimiento") return talvero::SummaryLevel::Establecimiento;
  if (option == "Regiones") return talvero::SummaryLevel::Regiones;
  if (option == "Diresa") return talvero::SummaryLevel::Diresa;
  return std::nullopt;
}

// A workbook button of the comparison form, opened afresh: every department and DISA row
// marked, as at opening.
void summarize(talvero::Session& session, const std::vector<std::string_view>& rest) {
  const talvero::ComparisonOpening opening = talvero::read_comparison_opening(session.state);
  if (rest[0] == "detallado") {
    talvero::detail_workbooks(session, talvero::selection_rows(session.state, talvero::SummaryLevel::Establecimiento),
                              opening.year);
    return;
  }
  const talvero::SummaryLevel level = *summary_level(rest[1]);
  talvero::summary_workbooks(session, rest[0] == "grafico", level, opening.vaccines,
                             talvero::selection_rows(session.state, level), std::stoi(std::string(rest[2])),
                             std::stoi(std::string(rest[3])), opening.year);
}

// One button of the reconciliation's launcher, opened afresh, and its list after it.
void reconcile(talvero::Session& session, std::string_view step, const std::string& file) {
  talvero::ProcInmuni launcher(session);
  if (step == "extract") {
    launcher.procesar();
  } else if (step == "consumption") {
    launcher.ubicar(fs::absolute(fs::path(file)));
    if (!launcher.text1().empty()) std::printf("%s\n", launcher.text1().c_str());
  } else if (launcher.procesar_comparativo()) {
    // The comparison form, opened on Yes, and its button "(3) Procesar Comparativo(QOTA=JUX)".
    if (!talvero::procesar_comparativo_qota_jux(session, talvero::read_comparison_opening(session.state)))
      session.ended_early = true;
    return;
  }
  for (const std::string& line : launcher.list()) std::printf("%s\n", line.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string_view> args(argv + 1, argv + argc);
  if (args.size() == 1 && args[0] == "--help") {
    std::printf("%s%s", kUsage, kScopeCodes);
    return 0;
  }
  if (args.size() < 3 || args[0] != "--folder") return usage("la carpeta del programa va primero (--folder CARPETA)");
  const fs::path folder = fs::absolute(fs::path(args[1]));
  std::vector<std::string_view> assignments;
  std::vector<Scope> scopes;
  fs::path out;
  // Options may stand before or after the command; the other words are the command and
  // its arguments, in their order.
  std::vector<std::string_view> words;
  for (size_t next = 2; next < args.size(); ++next) {
    const std::string_view a = args[next];
    if (a == "--scope") {
      if (next + 2 >= args.size()) return usage("--scope lleva un nivel y un código");
      const std::string level(args[next + 1]);
      if (level.empty() || level.find_first_not_of("0123456789") != std::string::npos || level.size() > 2)
        return usage("--scope lleva un nivel de 2 a 11");
      scopes.push_back({std::stoi(level), std::string(args[next + 2])});
      next += 2;
    } else if (a == "--out") {
      if (next + 1 >= args.size()) return usage("--out lleva un archivo");
      out = fs::absolute(fs::path(args[++next]));
    } else if (a.starts_with("-")) {
      return usage("no existe la opción " + std::string(a));
    } else if (a.find('=') != std::string_view::npos) {
      assignments.push_back(a);
    } else {
      words.push_back(a);
    }
  }
  if (words.empty()) return usage("falta la orden");
  const std::string_view command = words[0];
  const std::vector<std::string_view> rest(words.begin() + 1, words.end());
  const bool takes_month = command == "import" || command == "dni";
  if (takes_month && (rest.size() != 2 || rest[0].size() != 4 || rest[1].size() != 2 || !is_digits(rest[0]) ||
                      !is_digits(rest[1]) || rest[1] < "01" || rest[1] > "12"))
    return usage(std::string(command) + " lleva el año como AAAA y el mes como MM (01 a 12)");
  if (command == "run" && (rest.empty() || rest.size() > 2)) return usage("run lleva un módulo y a lo sumo un argumento");
  if (command == "audit" && (rest.size() != 2 || rest[0].size() != 4 || rest[1].size() != 2 || !is_digits(rest[0]) ||
                             !is_digits(rest[1]) || rest[1] > "12"))
    return usage("audit lleva el año como AAAA y el mes como MM (00 a 12)");
  const bool summary_step = !rest.empty() && (rest[0] == "resumen" || rest[0] == "grafico");
  if (command == "reconcile" &&
      !((rest.size() == 1 && (rest[0] == "extract" || rest[0] == "compare" || rest[0] == "detallado")) ||
        (rest.size() == 2 && rest[0] == "consumption") ||
        (summary_step && rest.size() == 4 && summary_level(rest[1]) && is_digits(rest[2]) && is_digits(rest[3]))))
    return usage("reconcile lleva extract, consumption ARCHIVO, compare, resumen|grafico OPCIÓN DESDE HASTA o detallado");
  if (!takes_month && command != "rebuild" && command != "run" && command != "audit" && command != "reconcile")
    return usage("no existe la orden " + std::string(command));

  batch::BatchUi user(stdout);
  const int year = talvero::current_year();
  // The import dialog's year check (fdni's too) comes before anything is touched.
  if (takes_month) {
    if (const std::optional<std::string_view> refusal = talvero::import_year_refusal(std::stoi(std::string(rest[0])), year)) {
      user.status_wait(*refusal, 10);
      return kEndedEarly;
    }
  }
  files::DriveMap drives;
  std::optional<files::FolderLock> lock;
  try {
    drives = files::DriveMap::load_default();
    fs::create_directories(folder);
    lock = talvero::open_program_folder(folder);
    if (!lock) {
      user.status(talvero::folder_in_use_text(folder));
      return kEndedEarly;
    }
    lay_out_program_folder(folder);
  } catch (const std::exception& e) {
    std::printf("%s\n", ui::shown_text(e).c_str());
    return 1;
  }
  talvero::Session session(user, drives);
  talvero::State& state = session.state;
  state._pathraiz = folder;
  state._pathdatos = folder / "Datos";
  state.settings = talvero::restore_settings(folder / talvero::kSettingsFileName, year);
  state.settings._vmambitoeess = "0";
  bool period_given = false;
  std::optional<std::string> sector;
  for (const std::string_view a : assignments) {
    const size_t eq = a.find('=');
    if (!talvero::set_setting(state.settings, a.substr(0, eq), a.substr(eq + 1)))
      return usage("no es una configuración, o no en su forma: " + std::string(a));
    period_given = period_given || a.substr(0, eq) == "_vmfechaini" || a.substr(0, eq) == "_vmfechafin";
    if (a.substr(0, eq) == "_vmambitoeess") {
      sector = std::string(a.substr(eq + 1));
      if (talvero::combo_caption(talvero::kAmbitoItems, dbf::trim(*sector)).empty())
        return usage("no es una opción del ámbito de los EE.SS.: " + std::string(a));
    }
  }
  if (period_given) {
    if (const std::optional<std::string_view> refusal = period_refusal(state.settings, year)) {
      user.status_wait(*refusal, 10);
      return kEndedEarly;
    }
  }

  NoDesktop desktop;
  talvero::CommandRunner runner(session, desktop);
  if (!runner.run("talvero", [&] { talvero::resume_marker_journal(session); })) return 1;
  bool ran = false;
  bool did_its_work = true;
  if (command == "run" || command == "reconcile") {
    batch::BatchDialogs dialogs(session);
    talvero::Filtros filtros(session, dialogs);
    talvero::menu::CommandRegistry commands;
    talvero::menu::add_scope_and_filter_commands(commands, filtros);
    talvero::add_report_commands(commands, session);
    // The single-code report's dialog hands its code on as the argument here.
    commands.add("especifico", [&session](std::string_view code) {
      talvero::especifico(session, talvero::especifico_code(code));
    });
    commands.add("equivale2013", [&session] { talvero::equivale2013(session); });
    commands.add("miscelaneas2", [&session] { talvero::miscelaneas2(session); });
    const std::string module(command == "run" ? rest[0] : "proc_inmuni");
    if (command == "run" && !commands.contains(module)) return usage("no existe el módulo " + module);
    const std::string argument = rest.size() > 1 ? std::string(rest[1]) : std::string();
    if (command == "run" && !commands.takes(module, argument))
      return usage(argument.empty() ? fmt::format("el módulo {} lleva un argumento", module)
                                    : fmt::format("el módulo {} no admite el argumento \"{}\"", module, argument));
    session.workbook_out = out;
    if (!runner.run("Inicializa", [&] {
          talvero::show_settings(state, filtros);
          // The start-up puts the sector back to all; a sector given is chosen after it.
          if (sector) filtros.p_AmbitoEESS(*sector);
        }))
      return 1;
    for (const Scope& given : scopes) {
      for (const Scope& scope : chain_picks(given)) {
        dialogs.choose(scope.code);
        if (!runner.run("ZonaTrab", [&] { filtros.ZonaTrab(scope.level); })) return 1;
        if (!dialogs.found()) {
          std::printf("No hay una fila con el código %s para el nivel %d\n", scope.code.c_str(), scope.level);
          return 2;
        }
      }
    }
    if (const std::optional<std::string_view> dropped = dropped_setting(state.settings, assignments, !scopes.empty()))
      return usage("el inicio o el ámbito elegido no mantienen la configuración " + std::string(*dropped));
    session.ended_early = false;
    if (command == "run") {
      ran = runner.run(module, [&] { commands.run(module, argument); });
    } else {
      ran = runner.run(module, [&] {
        if (rest[0] == "resumen" || rest[0] == "grafico" || rest[0] == "detallado") summarize(session, rest);
        else reconcile(session, rest[0], argument);
      });
    }
    did_its_work = !session.ended_early;
    if (ran && session.book_without_sheets)
      std::printf("No se escribió ningún libro: ninguna unidad del ámbito tiene registros\n");
  } else if (command == "audit") {
    session.workbook_out = out;
    ran = runner.run("ccalidad", [&] {
      did_its_work = talvero::ccalidad_iniciar(session, std::stoi(std::string(rest[0])), std::stoi(std::string(rest[1])), year) &&
                     !session.ended_early;
    });
  } else if (command == "rebuild") {
    ran = runner.run("reindexvok", [&] { did_its_work = talvero::reindexvok(session); });
  } else if (command == "dni") {
    ran = runner.run("r_dni", [&] { did_its_work = talvero::r_dni(session, rest[0], rest[1]); });
  } else {
    ran = runner.run("importar", [&] {
      talvero::reindexvok(session);
      did_its_work = talvero::Gen_Form(session, rest[0], rest[1]);
    });
  }
  if (!ran) return 1;
  state.settings._vmambitoeess = "0";
  try {
    talvero::save_settings(folder / talvero::kSettingsFileName, state.settings);
  } catch (const std::exception& e) {
    std::printf("No se pudo guardar la configuración: %s\n", ui::shown_text(e).c_str());
    return 1;
  }
  return did_its_work ? 0 : kEndedEarly;
}
