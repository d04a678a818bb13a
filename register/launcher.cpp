/*
 * Starts one outside program and leaves it running: the path is mapped to a host file, checked,
 * made into an argument list and handed to the starter. Only a successful start sets started_, so
 * a failed attempt can be repeated.
 */
#include "register/launcher.h"

#include <unistd.h>

#include <string>
#include <system_error>

#include "platform/files/file_error.h"

namespace vok::reg {
namespace {

bool names_a_file(const std::filesystem::path& p) {
  std::error_code ec;
  // The error_code form reports a failed lookup as false instead of throwing.
  return std::filesystem::is_regular_file(p, ec);
}

}  // namespace

Launcher::Launcher(files::DriveMap drives, files::ProcessStarter& starter) : drives_(std::move(drives)), starter_(starter) {}

bool Launcher::AbrirPrograma(std::string_view ruta, std::string_view /*folder*/) {
  if (started_) return false;
  std::filesystem::path program;
  try {
    program = drives_.locate(ruta);
  } catch (const files::FileError&) {
    return false;  // an unmapped drive holds no program
  }
  if (!names_a_file(program)) return false;
  std::vector<std::string> argv;
  // Without execute permission, the file becomes xdg-open's argument.
  if (::access(program.c_str(), X_OK) != 0) argv.push_back("xdg-open");
  argv.push_back(program.string());
  started_ = starter_.start_detached(argv, program.parent_path());
  return started_;
}

bool Launcher::abrir_brenvale() {
  std::string ruta(kBrenvaleFolder);
  ruta += kBrenvaleProgram;
  return AbrirPrograma(ruta, kBrenvaleFolder);
}

}  // namespace vok::reg
