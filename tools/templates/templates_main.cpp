// vok-templates: writes the template workbooks of Plantillas\ from their text descriptions.
//
//   vok-templates DESCRIPTIONS-FOLDER PLANTILLAS-FOLDER
//
// The build runs it whenever data/templates/ or the tool changes; see data/README.md.

#include <cstdio>
#include <exception>

#include "tools/templates/templates.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: vok-templates DESCRIPTIONS-FOLDER PLANTILLAS-FOLDER\n", stderr);
    return 2;
  }
  try {
    vok::templates::write_templates(argv[1], argv[2]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "vok-templates: %s\n", e.what());
    return 1;
  }
  return 0;
}
