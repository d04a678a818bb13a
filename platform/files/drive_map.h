#pragma once
// Where the Windows paths that the programs keep ("C:\VOK\VOKV4\VOKDAT\", "C:\brenvale\",
// "C:\vok_\") live on this host. Every such path goes through one DriveMap.
//
// Configuration: a text file `drives.conf`, one drive per line; lines that begin with '#'
// are comments, blank lines are skipped:
//
//     # the register's drive
//     C=/home/ana/vok/C
//     D=/media/ana/usb
//
// The letter is taken in either case; the folder must be an absolute host path. The file
// is looked for at $XDG_CONFIG_HOME/vok/drives.conf, or at ~/.config/vok/drives.conf when
// XDG_CONFIG_HOME is unset or not absolute. Without a file, drive C is ~/vok/C and no other
// drive is mapped.
//
// Mapping: "C:\VOK\VOKV4\VOKDAT\" becomes "<folder of C>/VOK/VOKV4/VOKDAT". Backslashes
// (and slashes) separate components, which keep their spelling; empty and "." components
// are dropped, ".." steps back but never above the drive's folder, and a trailing
// separator is dropped. A path that starts with '/' is a host path and is used as it is;
// a path without a drive letter is relative and stays relative.

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace vok::files {

class DriveMap {
 public:
  DriveMap() = default;  // no drive mapped

  // Maps drive `letter` (A-Z, either case) to `host_folder`, replacing an earlier mapping.
  // Throws FileError when the letter is no drive letter or the folder is not absolute.
  void map(char letter, const std::filesystem::path& host_folder);
  // The host folder of drive `letter`, or nullopt when it is not mapped.
  std::optional<std::filesystem::path> host_folder(char letter) const;

  // The host form of `path` (Windows form or host form), spelled as given.
  // Throws FileError for a drive that is not mapped, and for a path that begins with a
  // backslash (a path without its drive, or a network path).
  std::filesystem::path to_host(std::string_view path) const;
  // to_host() followed by resolve(): the spelling the file has on disk.
  std::filesystem::path locate(std::string_view path) const;
  // The Windows form of the absolute host path `host` ("C:\VOK\Temp\Libro1.xlsx", "C:\"
  // for a drive's own folder) when it lies in a mapped drive's folder, the deepest such
  // drive; nullopt when it lies in none. ".." and "." are applied first; the file system is
  // not consulted.
  std::optional<std::string> to_windows(const std::filesystem::path& host) const;
  // `host` as a message names it: its Windows form followed by the host path in
  // parentheses, so that the user finds the file on this desktop too; the host path alone
  // when it lies in no mapped drive.
  std::string shown(const std::filesystem::path& host) const;
  // The same for a path as the program writes it (Windows form, or a host path): the path,
  // then in parentheses the host path it stands for when that differs; the path alone when
  // no drive maps it.
  std::string shown_as_written(std::string_view path) const;

  // Reads the lines of a drives.conf text; `source` names it in errors. Throws FileError
  // naming the source and the line for a line that is not "<letter>=<absolute folder>",
  // and for a drive given twice.
  static DriveMap parse(std::string_view text, const std::filesystem::path& source);
  // parse() of the file at `config`. Throws FileError when it can't be read.
  static DriveMap load_file(const std::filesystem::path& config);

  // Where drives.conf is looked for, given the values of XDG_CONFIG_HOME and HOME
  // (nullptr when unset). Throws FileError when neither gives an absolute folder.
  static std::filesystem::path default_config_path(const char* xdg_config_home, const char* home);
  // The file at default_config_path() when it exists; else drive C at <home>/vok/C.
  static DriveMap load_default(const char* xdg_config_home, const char* home);
  // load_default() with this process's XDG_CONFIG_HOME and HOME.
  static DriveMap load_default();

 private:
  std::array<std::optional<std::filesystem::path>, 26> drives_;
};

}  // namespace vok::files
