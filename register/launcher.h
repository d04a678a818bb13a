#pragma once
// Starting another program and leaving it running: the register's launcher brenvale,
// which both programs start once, when they end.
//
// There is no Windows shell here: an executable program file is spawned directly, any
// other file is handed to xdg-open (the desktop's handler for the file).

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files/drive_map.h"
#include "platform/files/process.h"

namespace vok::reg {

// Where the register's launcher is installed; a constant of both programs, not a setting.
inline constexpr std::string_view kBrenvaleFolder = "C:\\brenvale\\";
inline constexpr std::string_view kBrenvaleProgram = "brenvale.exe";

// Starts at most one program per run: the object lives as long as the run.
class Launcher {
 public:
  // `starter` must outlive the Launcher.
  Launcher(files::DriveMap drives, files::ProcessStarter& starter);
  Launcher(const Launcher&) = delete;
  Launcher& operator=(const Launcher&) = delete;

  // Starts the program file `ruta` (Windows or host form, found without regard to case)
  // with the folder part of `ruta` as its working folder, and returns at once. Returns
  // true when it started it now; false, doing nothing, when a program was already started
  // in this run, when `ruta` names no existing file (or an unmapped drive) or when the
  // start failed. `folder` is the caller's working folder to keep: this process's own
  // working folder is never changed, so it is taken as it is and not used.
  bool AbrirPrograma(std::string_view ruta, std::string_view folder);
  // AbrirPrograma on brenvale.exe of C:\brenvale\.
  bool abrir_brenvale();

  bool started() const { return started_; }

 private:
  files::DriveMap drives_;
  files::ProcessStarter& starter_;
  bool started_ = false;  // a program was started in this run
};

}  // namespace vok::reg
