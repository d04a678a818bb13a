// quilmaro-batch: runs quilmaro's commands without windows, for benchmarks and end-to-end
// checks (not for users).
//
//   quilmaro-batch --root DIR --register DIR [--tables DIR] COMMAND ...
//
//   --root DIR      the program root C:\vok_\; a missing or empty one is laid out as a fresh
//                   installation (renaes.dbf from the register's, or empty in its layout)
//   --register DIR  the register's data folder
//   --tables DIR    the folder of the month's tables, as "..." would choose it (default:
//                   the register's folder)
//   refresh         the menu's "Actualizar Tablas de Establecimientos"
//   evaluate YYYY MM DISA  (MM of two digits, "09")
//                   "Confirmar" for the year and month as the lists show them, then "OK"
//                   with the DISA of code DISA chosen as the combo would ("-": none chosen)
//   report YYYY MM [--admin] [--disa all|CODE] [--red all|CODE|""] [--micro all|CODE|""]
//          [--estab all|CODE|""]
//                   the results window opened as the menu entry opens it (an open one is
//                   closed first); --admin its administrator switch; the scope options in
//                   the order given (all: the first option; a code: the second option with
//                   that entry picked; "": the second option with none picked); then the
//                   period chosen and "Ejecutar". A choice the window does not offer is a
//                   usage error.
//   show TABLE      in the open results window, the category of TABLE's relacion entry
//                   chosen, then the entry, as the two combos would; then each row of the
//                   grid made current in turn, its coloured cells printed as "Grid1 ROW:
//                   FIELD R,G,B ..." (the shown columns whose colour is not white) and Edit1
//                   as "Edit1 ROW: TEXT", one line of it each
//   correct ROW FIELD=VALUE ...
//                   "Corregir" (when the grid is still locked), then the edits of the grid's
//                   row ROW (1 for the first) and a move to another row, which stores them
//   save            "Guardar cambios"
//   filter ID       "Más" of the results window, the general error ID chosen in its list,
//                   "Filtrar"; the list's rows and the grid's label are printed. An error
//                   the list does not hold, or "Más" not shown, is a usage error.
//   export-table [FILE]
//                   "Exportar Tabla", the save dialog answered with FILE (a host path, or
//                   Windows form), or with the file it proposes when FILE is not given
//   export-all      "Exportar Todos"; the results window closes after it
//   export-filtered FILE
//                   "Exportar" of the filtered view, the save dialog answered with FILE
//
// The opening sequence runs first, then the commands in the order given, then the exit
// sequence, which prints the launcher's start instead of doing it. Every status text,
// message and question goes to standard output, one per line; questions are answered Yes.
// Exit status 0 when the commands ran to their end; 1 after an unexpected error (its box
// printed) or a command ended on one of the program's messages; 2 on a usage error.
// With VOK_STAGE_TIMES set in the environment, each check stage's wall time, and the report
// step's as "report", goes to standard error as "stage NAME SECONDS", for the benchmarks.

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dbf/table.h"
#include "platform/files/drive_map.h"
#include "platform/files/file_ops.h"
#include "platform/files/resolve.h"
#include "platform/ui/exception_text.h"
#include "quilmaro/shell/environment.h"
#include "quilmaro/checks/stages.h"
#include "quilmaro/results/cobertura.h"
#include "quilmaro/results/colour_rules.h"
#include "quilmaro/results/exportar.h"
#include "quilmaro/shell/general.h"
#include "quilmaro/results/detalles.h"
#include "quilmaro/shell/establishment_tables.h"
#include "quilmaro/shell/localizacion.h"
#include "quilmaro/shell/menu1.h"
#include "quilmaro/shell/principal.h"
#include "quilmaro/shell/program.h"
#include "register/launcher.h"
#include "register/tables.h"
#include "tools/batch/batch_ui.h"

namespace {

namespace fs = std::filesystem;
using namespace vok;

// The folders reach the program as drives of their own, so that its paths keep their
// Windows form: R: the root, G: the register, T: the month's tables.
constexpr std::string_view kRoot = "R:\\", kRegister = "G:\\", kTables = "T:\\";

int usage(const std::string& why) {
  std::fprintf(stderr,
               "quilmaro-batch: %s\nuso: quilmaro-batch --root CARPETA --register CARPETA [--tables CARPETA] "
               "{refresh | evaluate AAAA MM DISA | report AAAA MM [--admin] [--disa|--red|--micro|--estab "
               "all|CÓDIGO|\"\"]... | show TABLA | correct FILA CAMPO=VALOR ... | save | filter ID | export-table [ARCHIVO] | "
               "export-all | export-filtered ARCHIVO} ...\n",
               why.c_str());
  return 2;
}

// One scope option of `report`: the window's level and what was given for it.
struct ScopeOption {
  std::optional<quilmaro::ScopeLevel> level;  // nullopt: --admin
  std::string value;                          // "all", a code, or "" (the second option, nothing picked)
};

struct Command {
  std::string name;  // "refresh", "evaluate", "report", "show", "correct", "save" or "filter"
  std::string anio;  // evaluate, report: the year as the list shows it
  int mes = 0;       // evaluate, report: the month's position in its list
  std::string disa;  // evaluate: the DISA's code; empty for none chosen
  std::vector<ScopeOption> options;  // report: in the order given
  std::string table;                 // show: the nom_tabla
  std::string file;  // export-table, export-filtered: the save dialog's answer; empty: the proposed file
  uint32_t row = 0;                  // correct: the grid's row
  std::vector<quilmaro::CellEdit> edits;  // correct: in the order given
  std::string error_id;              // filter: the general error's id
};

// "correct ROW FIELD=VALUE ...": the words from argv[at] on; nullopt when ROW is no row
// number or no edit follows. `used` counts the words taken.
std::optional<Command> correct_command(int argc, char** argv, int at, int& used) {
  if (at >= argc) return std::nullopt;
  const std::string_view row = argv[at];
  if (row.empty() || !std::all_of(row.begin(), row.end(), [](unsigned char c) { return std::isdigit(c); }) ||
      row.size() > 9)
    return std::nullopt;
  Command command{"correct"};
  command.row = static_cast<uint32_t>(std::stoul(std::string(row)));
  used = 1;
  for (int i = at + 1; i < argc; ++i) {
    const std::string_view word = argv[i];
    const size_t eq = word.find('=');
    if (eq == std::string_view::npos || eq == 0) break;
    command.edits.push_back({std::string(word.substr(0, eq)), std::string(word.substr(eq + 1))});
    ++used;
  }
  if (command.edits.empty()) return std::nullopt;
  return command;
}

// What the window shows of each grid row, the row made current in turn: its coloured cells
// among the shown columns, as the grid draws them ("Grid1 2: ano 110,10,0 mes 110,110,0"),
// then Edit1, one line of it each ("Edit1 2: * ..."; "Edit1 2:" when it is empty).
void print_grid(quilmaro::Session& session, quilmaro::Browser& browser) {
  const quilmaro::GridSource& grid = browser.controls().grid;
  if (grid.table.empty()) return;
  const dbf::Table table = dbf::Table::open(quilmaro::host(session, grid.table), dbf::Access::ReadOnly);
  const quilmaro::CellColours colours(quilmaro::colour_rules(), quilmaro::colour_rules_of(browser.controls()), table);
  const size_t shown = std::min({grid.shown_columns, grid.fields.size(), table.fields().size()});
  for (uint32_t position = 1; position <= grid.rows; ++position) {
    const dbf::Row row = table.row(position - 1);
    std::string line = fmt::format("Grid1 {}:", position);
    for (size_t column = 0; column < shown; ++column) {
      const std::optional<ui::Rgb> colour = colours.colour(row, column);
      if (colour && *colour != ui::kWhite)
        line += fmt::format(" {} {},{},{}", grid.fields[column], colour->red, colour->green, colour->blue);
    }
    std::printf("%s\n", line.c_str());
    browser.cell_moved(position);
    const std::string& edit1 = browser.controls().Edit1;
    if (edit1.empty()) std::printf("Edit1 %u:\n", position);
    for (size_t at = 0, end; at < edit1.size(); at = end + 1) {
      end = std::min(edit1.find('\n', at), edit1.size());
      std::printf("Edit1 %u: %s\n", position, edit1.substr(at, end - at).c_str());
    }
  }
}

// "show TABLE": its category, then the entry, as the combos choose them; then the grid's
// colours and Edit1 row by row. Whether the window showed it; nullopt when the report
// step's catalogue has no entry for `table`.
std::optional<bool> show_table(quilmaro::Session& session, quilmaro::Cobertura& window, const std::string& table) {
  for (const quilmaro::RelacionEntry& e : quilmaro::read_relacion(session)) {
    if (e.nom_tabla != table) continue;
    if (!window.browser().categoria_chosen(e.categoria) || !window.browser().tabla_chosen(table)) return false;
    print_grid(session, window.browser());
    return true;
  }
  return std::nullopt;
}

// "correct ROW FIELD=VALUE ...": "Corregir" while the grid is locked, then the row's edits.
bool correct_row(quilmaro::Session& session, quilmaro::Cobertura& window, const Command& command) {
  quilmaro::Browser& browser = window.browser();
  if (!browser.controls().grid.editable && !browser.corregir()) {
    session.ui.status("\"Corregir\" no está disponible");
    return false;
  }
  if (const std::optional<std::string> refused = browser.store_row(command.row, command.edits)) {
    session.ui.status(*refused);
    return false;
  }
  return true;
}

// "save": "Guardar cambios", done when it wrote or refused nothing it was asked to write.
bool save_changes(quilmaro::Session& session, quilmaro::Cobertura& window) {
  if (!window.browser().controls().btnGuardar.enabled) {
    session.ui.status("\"Guardar cambios\" no está disponible");
    return false;
  }
  const quilmaro::WriteBackResult result = window.btnGuardar();
  return !result.refused_period && !result.failed && result.refused_rows == 0;
}

// The driver's save dialog: prints what it was asked and answers `file`, or the proposed file
// when `file` is empty.
quilmaro::SaveDialog answering(batch::BatchUi& out, const std::string& file) {
  return [&out, file](std::string_view prompt, std::string_view type, std::string_view proposed) {
    out.status(std::string(prompt) + " " + std::string(type) + " " + std::string(proposed));
    const std::string answer = file.empty() ? std::string(proposed) : file;
    out.status("-> " + answer);
    return std::optional<std::string>(answer);
  };
}

// True for a word that begins a command, so that it is not taken for an optional FILE.
bool is_command_word(std::string_view word) {
  for (const std::string_view command : {"refresh", "evaluate", "report", "show", "correct", "save", "filter",
                                         "export-table", "export-all", "export-filtered"})
    if (word == command) return true;
  return false;
}

// A file named on the command line: Windows form as it stands, a host path made absolute.
std::string export_file(std::string_view given) {
  if (given.size() >= 3 && given[1] == ':' && given[2] == '\\') return std::string(given);
  return fs::absolute(fs::path(given)).string();
}

// "export-table [FILE]": "Exportar Tabla" when the panel offers it.
bool export_table(quilmaro::Session& session, batch::BatchUi& out, quilmaro::Cobertura& window, const std::string& file) {
  if (quilmaro::Exp_excel(session, window.browser(), answering(out, file))) return true;
  session.ui.status("\"Exportar Tabla\" no está disponible");
  return false;
}

// "export-filtered FILE": the filtered view's "Exportar" when it is shown.
bool export_filtered(quilmaro::Session& session, batch::BatchUi& out, quilmaro::Cobertura& window,
                     const std::string& file) {
  if (quilmaro::btnExpGeneral(session, window.browser(), answering(out, file))) return true;
  session.ui.status("\"Exportar\" no está disponible");
  return false;
}

// "export-all": "Exportar Todos", then the results window closes.
bool export_all(quilmaro::Session& session, std::unique_ptr<quilmaro::Cobertura>& window) {
  if (!quilmaro::Exp_todos(session, window->browser())) {
    session.ui.status("\"Exportar Todos\" no está disponible");
    return false;
  }
  window->close();
  window.reset();
  return true;
}

// The position of the year and month as the lists offer them; 0 when they don't.
int period_position(std::string_view anio, std::string_view mes) {
  if (std::find(quilmaro::kAnios.begin(), quilmaro::kAnios.end(), anio) == quilmaro::kAnios.end()) return 0;
  if (mes.size() != 2 || !std::isdigit(static_cast<unsigned char>(mes[0])) ||
      !std::isdigit(static_cast<unsigned char>(mes[1])))
    return 0;
  const int position = (mes[0] - '0') * 10 + (mes[1] - '0');
  return position >= 1 && position <= 12 ? position : 0;
}

std::optional<Command> evaluate_command(std::string_view anio, std::string_view mes, std::string_view disa) {
  const int position = period_position(anio, mes);
  if (position == 0 || disa.empty()) return std::nullopt;
  return Command{"evaluate", std::string(anio), position, disa == "-" ? std::string() : std::string(disa), {}};
}

std::optional<quilmaro::ScopeLevel> scope_option_level(std::string_view word) {
  using L = quilmaro::ScopeLevel;
  if (word == "--disa") return L::Disa;
  if (word == "--red") return L::Red;
  if (word == "--micro") return L::Microred;
  if (word == "--estab") return L::Establishment;
  return std::nullopt;
}

// Applies one option as the controls would; false when the window does not offer it.
bool apply_scope_option(quilmaro::Cobertura& window, const ScopeOption& option) {
  if (!option.level) {
    window.switch_to_administrator();
    return true;
  }
  if (option.value == "all") return window.option_chosen(*option.level, 1);
  if (!window.option_chosen(*option.level, 2)) return false;
  return option.value.empty() || window.entry_chosen(*option.level, option.value);
}

// "Más", the error chosen, "Filtrar", as the error-detail window's controls run them. Returns
// the choice the windows do not offer, or nullopt; `done` tells whether the steps ran to
// their end.
std::optional<std::string> filter_command(quilmaro::Program& running, quilmaro::Session& session,
                                          quilmaro::Cobertura* window, const std::string& id, bool& done) {
  if (!window || !window->browser().controls().btnMas.shown) {
    done = false;
    return "el botón \"Más\" no está a la vista";
  }
  std::optional<std::string> refused;
  done = running.run_command("detalles", [&] {
    quilmaro::Detalles detalles(session);
    for (const quilmaro::ErrorEntry& e : detalles.List1())
      std::printf("List1: %s | %s | %lld\n", e.id.c_str(), e.tip_error.c_str(), static_cast<long long>(e.num_reg));
    if (!detalles.id_chosen(id)) {
      refused = "el error general " + id + " no está en la lista";
      return;
    }
    detalles.btnFiltrar(window->browser());
    std::printf("lblGrid: %s\n", window->browser().controls().lblGrid.c_str());
  });
  return refused;
}

// Runs the commands inside the event loop, as the user would pick them from the menu.
class BatchDesktop final : public quilmaro::Frontend {
 public:
  BatchDesktop(std::function<void()> commands, std::optional<std::string> tables)
      : commands_(std::move(commands)), tables_(std::move(tables)) {}
  void build_menu() override {}
  std::optional<std::string> choose_folder(std::string_view) override { return tables_; }
  // "OK" opens no window here: the report command opens the results window as the menu does.
  void open_cobertura() override {}
  void hide_application_window() override {}
  void open_principal() override {}
  void set_shutdown_hook(std::function<void()>) override {}
  void run_event_loop() override { commands_(); }
  void end_event_loop() override {}

 private:
  std::function<void()> commands_;
  std::optional<std::string> tables_;
};

// A fresh installation: the folder tree, renaes.dbf and the shipped tables.
void lay_out_fresh_root(const fs::path& root, const fs::path& register_folder) {
  const bool fresh = !fs::exists(root) || fs::is_empty(root);
  quilmaro::lay_out_root(root);
  if (!fresh) return;
  // A fresh installation takes the register's renaes where it has one, then the shipped
  // files of the build's ready root that it lacks.
  const fs::path renaes = root / "Tablas Establecimientos" / std::string(quilmaro::kRenaes);
  const fs::path theirs = files::resolve(register_folder / std::string(quilmaro::kRenaes));
  if (files::path_exists(theirs)) files::copy_file_atomically(theirs, renaes);
  const fs::path ready = VOK_READY_QUILMARO_ROOT;
  if (fs::exists(ready)) fs::copy(ready, root, fs::copy_options::recursive | fs::copy_options::skip_existing);
  if (!files::path_exists(renaes)) dbf::Table::create(renaes, reg::register_catalog_fields("renaes"));
}

// The check stages, each timed to standard error when VOK_STAGE_TIMES is set.
std::vector<quilmaro::PipelineStage> batch_stages() {
  std::vector<quilmaro::PipelineStage> stages = quilmaro::pipeline_stages();
  if (!std::getenv("VOK_STAGE_TIMES")) return stages;
  for (quilmaro::PipelineStage& stage : stages)
    stage.run = [name = stage.name, run = std::move(stage.run)](quilmaro::Session& session) {
      const auto start = std::chrono::steady_clock::now();
      run(session);
      const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
      std::fprintf(stderr, "stage %s %.3f\n", name.c_str(), took.count());
    };
  return stages;
}

}  // namespace

int main(int argc, char** argv) {
  std::optional<fs::path> root, register_folder, tables;
  std::vector<Command> commands;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    std::optional<fs::path>* option = arg == "--root" ? &root : arg == "--register" ? &register_folder
                                    : arg == "--tables" ? &tables : nullptr;
    if (option) {
      if (++i == argc) return usage("a una opción le falta su carpeta");
      *option = fs::absolute(argv[i]);
    } else if (arg == "refresh") {
      commands.push_back({"refresh"});
    } else if (arg == "evaluate") {
      if (argc - i <= 3) return usage("evaluate lleva AAAA MM DISA");
      const std::optional<Command> command = evaluate_command(argv[i + 1], argv[i + 2], argv[i + 3]);
      if (!command) return usage("evaluate: un año o mes que las listas no ofrecen: " + std::string(argv[i + 1]) + " " +
                                 std::string(argv[i + 2]));
      commands.push_back(*command);
      i += 3;
    } else if (arg == "report") {
      if (argc - i <= 2) return usage("report lleva AAAA MM");
      Command command{"report", argv[i + 1], period_position(argv[i + 1], argv[i + 2]), "", {}};
      if (command.mes == 0) return usage("report: un año o mes que las listas no ofrecen: " + std::string(argv[i + 1]) +
                                         " " + std::string(argv[i + 2]));
      for (i += 2; i + 1 < argc;) {
        const std::string_view word = argv[i + 1];
        if (word == "--admin") {
          command.options.push_back({std::nullopt, ""});
          ++i;
        } else if (const std::optional<quilmaro::ScopeLevel> level = scope_option_level(word)) {
          if (i + 2 == argc) return usage("report: a " + std::string(word) + " le falta su valor");
          command.options.push_back({level, argv[i + 2]});
          i += 2;
        } else {
          break;
        }
      }
      commands.push_back(std::move(command));
    } else if (arg == "show") {
      if (++i == argc) return usage("show lleva TABLA");
      Command command{"show"};
      command.table = argv[i];
      commands.push_back(std::move(command));
    } else if (arg == "correct") {
      int used = 0;
      const std::optional<Command> command = correct_command(argc, argv, i + 1, used);
      if (!command) return usage("correct lleva FILA CAMPO=VALOR ...");
      commands.push_back(*command);
      i += used;
    } else if (arg == "save") {
      commands.push_back({"save"});
    } else if (arg == "filter") {
      if (++i == argc) return usage("filter lleva el ID del error");
      Command command{"filter"};
      command.error_id = argv[i];
      commands.push_back(std::move(command));
    } else if (arg == "export-table" || arg == "export-filtered") {
      Command command{std::string(arg)};
      if (i + 1 < argc && !is_command_word(argv[i + 1])) command.file = export_file(argv[++i]);
      if (arg == "export-filtered" && command.file.empty()) return usage("export-filtered lleva ARCHIVO");
      commands.push_back(std::move(command));
    } else if (arg == "export-all") {
      commands.push_back({"export-all"});
    } else {
      return usage("no existe la orden " + std::string(arg));
    }
  }
  if (!root || !register_folder) return usage("--root y --register son obligatorios");

  batch::BatchUi out(stdout);
  std::optional<files::FolderLock> lock;
  try {
    lay_out_fresh_root(*root, *register_folder);
    lock = quilmaro::take_root(*root);
  } catch (const std::exception& e) {
    std::printf("%s\n", ui::shown_text(e).c_str());
    return 1;
  }
  if (!lock) {
    std::printf("%s\n", quilmaro::root_in_use_text(root->string()).c_str());
    return 1;
  }

  files::DriveMap drives;
  drives.map(kRoot[0], *root);
  drives.map(kRegister[0], *register_folder);
  drives.map(kTables[0], tables ? *tables : *register_folder);
  quilmaro::Session session(out, drives);
  bool all_done = true;
  std::optional<std::string> unknown_disa, refused_choice;
  std::unique_ptr<quilmaro::Cobertura> cobertura;
  quilmaro::Program* running = nullptr;
  // "Confirmar", then "OK" when the period was confirmed. True when the DISA was accepted,
  // or none was chosen.
  const auto evaluate = [&](const Command& command, quilmaro::PrincipalDesktop& desktop) {
    const quilmaro::PrincipalControls& c = session.state.principal;
    const bool confirmed = running->run_command("btnPeriodo", [&] {
      quilmaro::ComboAnio_changed(session.state, command.anio);
      quilmaro::ComboMes_changed(session.state, command.mes);
      quilmaro::btnPeriodo(session);
    });
    if (!confirmed || !c.btnLocalizacion_enabled) return false;
    if (!command.disa.empty() && std::none_of(c.ComboDisa_items.begin(), c.ComboDisa_items.end(),
                                              [&](const quilmaro::DisaEntry& e) { return e.cod_disa == command.disa; })) {
      unknown_disa = command.disa;
      return false;
    }
    quilmaro::ComboDisa_changed(session.state, command.disa);
    const bool done = running->run_command("btnLocalizacion", [&] {
      quilmaro::btnLocalizacion(session, desktop, batch_stages());
    });
    return done && (command.disa.empty() || !c.btnLocalizacion_enabled);
  };
  // The menu entry opens the window; the options, the period and "Ejecutar" follow.
  const auto report = [&](const Command& command) {
    if (quilmaro::results_disabled(session.state)) {
      refused_choice = "report: la opción del menú \"Resultados, Evaluación y Corrección\" está desactivada";
      return false;
    }
    if (cobertura) cobertura->close();
    bool offered = true;
    const bool done = running->run_command("cobertura", [&] {
      cobertura = std::make_unique<quilmaro::Cobertura>(session);
      for (const ScopeOption& option : command.options) {
        if (!apply_scope_option(*cobertura, option)) {
          offered = false;
          return;
        }
      }
      cobertura->ComboAnioCobertura_changed(command.anio);
      cobertura->ComboMesCobertura_changed(command.mes);
      const auto start = std::chrono::steady_clock::now();
      cobertura->btnConfirmar();
      if (std::getenv("VOK_STAGE_TIMES")) {
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        std::fprintf(stderr, "stage report %.3f\n", took.count());
      }
    });
    if (!offered) refused_choice = "report: una elección del ámbito que la ventana de resultados no ofrece";
    return done && offered;
  };
  BatchDesktop desktop(
      [&] {
        if (tables) running->run_command("cmdRuta", [&] { quilmaro::cmdRuta(session, desktop); });
        for (const Command& command : commands) {
          if (command.name == "refresh") all_done &= running->run_command("menu1", [&] { quilmaro::refresh(session); });
          if (command.name == "evaluate") all_done &= evaluate(command, desktop);
          if (command.name == "report") all_done &= report(command);
          if (command.name == "filter") {
            bool done = false;
            if (const std::optional<std::string> refused =
                    filter_command(*running, session, cobertura.get(), command.error_id, done))
              refused_choice = "filter: " + *refused;
            all_done &= done;
          }
          if (command.name == "show" || command.name == "correct" || command.name == "save") {
            if (!cobertura) {
              refused_choice = command.name + " necesita antes la ventana de resultados de una orden report";
              return;
            }
            all_done &= running->run_command("cobertura", [&] {
              std::optional<bool> shown;
              if (command.name == "show") {
                shown = show_table(session, *cobertura, command.table);
                if (!shown) {
                  refused_choice =
                      fmt::format("show: la tabla {} no está entre las tablas del paso de reporte", command.table);
                  return;
                }
              }
              const bool done = command.name == "show"      ? *shown
                                : command.name == "correct" ? correct_row(session, *cobertura, command)
                                                            : save_changes(session, *cobertura);
              if (!done) throw quilmaro::CommandAbandoned{};
            });
          }
          if (command.name.starts_with("export-")) {
            if (!cobertura) {
              refused_choice = command.name + " necesita antes la ventana de resultados de una orden report";
              return;
            }
            all_done &= running->run_command("cobertura", [&] {
              const bool done = command.name == "export-all"     ? export_all(session, cobertura)
                                : command.name == "export-table" ? export_table(session, out, *cobertura, command.file)
                                                                 : export_filtered(session, out, *cobertura, command.file);
              if (!done) throw quilmaro::CommandAbandoned{};
            });
          }
          if (running->aborted() || unknown_disa || refused_choice) return;
        }
        if (cobertura) running->run_command("cobertura", [&] { cobertura->close(); });
      },
      tables ? std::optional<std::string>(kTables) : std::nullopt);
  quilmaro::Program program(session, desktop, [&] {
    out.status("AbrirPrograma " + std::string(reg::kBrenvaleFolder) + std::string(reg::kBrenvaleProgram));
  });
  running = &program;
  program.run({std::string(kRoot), std::string(kRegister)});
  if (unknown_disa) return usage("evaluate: no hay en la lista una DISA de código " + *unknown_disa);
  if (refused_choice) return usage(*refused_choice);
  return program.aborted() || !all_done ? 1 : 0;
}
