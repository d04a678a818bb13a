// quilmaro-root: lays out the root quilmaro ships (C:\vok_\): its folder tree, an empty
// renaes.dbf in the register's layout, the shipped tables made from their text sources in
// DATA-FOLDER, its settings file ajustes.txt and the pictures of imagenes\.
//
//   quilmaro-root ROOT-FOLDER DATA-FOLDER
//
// The build runs it into its ready root; files already there besides these stay.

#include <QDir>
#include <QFile>

#include <cstdio>
#include <exception>
#include <filesystem>

#include "platform/dbf/table.h"
#include "platform/files/file_ops.h"
#include "quilmaro/shell/ajustes.h"
#include "quilmaro/shell/environment.h"
#include "quilmaro/shell/establishment_tables.h"
#include "register/tables.h"
#include "tools/datagen.h"
#include "tools/images/quilmaro_images.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: quilmaro-root ROOT-FOLDER DATA-FOLDER\n", stderr);
    return 2;
  }
  try {
    using namespace vok;
    const std::filesystem::path root = argv[1];
    quilmaro::lay_out_root(root);
    // The installation fills it from the register's where there is one; the program never writes its rows.
    dbf::Table::create(root / "Tablas Establecimientos" / std::string(quilmaro::kRenaes),
                       reg::register_catalog_fields("renaes"));
    datagen::write_ubigeo_tiempo_tables(argv[2], root / "Tablas Ubigeo_tiempo");
    datagen::write_diagnosticos_servicios_tables(argv[2], root / "Tablas Diagnosticos_servicios");
    files::copy_file_atomically(std::filesystem::path(argv[2]) / "ajustes.txt", root / std::string(quilmaro::kAjustesFile));
    images::write_quilmaro_images(QDir(QFile::decodeName(argv[1])).filePath(QStringLiteral("imagenes")));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "quilmaro-root: %s\n", e.what());
    return 1;
  }
  return 0;
}
