// vok-datagen: lays out the program folder from the shipped data's text sources.
//
//   vok-datagen DATA-FOLDER PROGRAM-FOLDER
//
// The build runs it whenever data/ or the tool changes; see data/README.md.

#include <cstdio>
#include <exception>

#include "tools/datagen.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: vok-datagen DATA-FOLDER PROGRAM-FOLDER\n", stderr);
    return 2;
  }
  try {
    vok::datagen::build_program_folder(argv[1], argv[2]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "vok-datagen: %s\n", e.what());
    return 1;
  }
  return 0;
}
