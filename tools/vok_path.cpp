// vok-path: prints the host folder that a Windows-form path of the programs maps to,
// through the same drive map the programs use (drives.conf, else drive C at ~/vok/C).
//
//   vok-path 'C:\VOK\VOKV4\VOKDAT\'

#include <cstdio>
#include <exception>

#include "platform/files/drive_map.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: vok-path WINDOWS_PATH\n", stderr);
    return 2;
  }
  try {
    std::puts(vok::files::DriveMap::load_default().to_host(argv[1]).c_str());
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "vok-path: %s\n", e.what());
    return 1;
  }
}
