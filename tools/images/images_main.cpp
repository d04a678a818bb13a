// vok-images: draws the program folder's pictures (vok.png, "acerca de.png", VOK.ICO).
//
//   vok-images PROGRAM-FOLDER
//
// The build runs it when the tool changes; it needs no display and no fonts.

#include <QDir>
#include <QFile>

#include <cstdio>
#include <exception>

#include "tools/images/program_images.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: vok-images PROGRAM-FOLDER\n", stderr);
    return 2;
  }
  try {
    vok::images::write_program_images(QDir(QFile::decodeName(argv[1])));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "vok-images: %s\n", e.what());
    return 1;
  }
  return 0;
}
