/*
 * Creates the folder, then draws and writes quilmaro's pictures in turn with the shared drawing
 * and file writers. The first failure throws and ends the run, leaving the pictures written before
 * it in place.
 */
#include "tools/images/quilmaro_images.h"

#include <stdexcept>

#include "quilmaro/shell/environment.h"
#include "tools/images/ico_file.h"
#include "tools/images/pictures.h"
#include "tools/images/png_file.h"

namespace vok::images {

void write_quilmaro_images(const QDir& imagenes) {
  if (!imagenes.mkpath(QStringLiteral("."))) {
    throw std::runtime_error((imagenes.path() + ": can't create the folder").toStdString());
  }
  write_png(imagenes.filePath(QStringLiteral("pantalla inicial.png")), draw_background(QSize(520, 246)));
  const AboutLines about = about_lines(quilmaro::kCaption);
  write_png(imagenes.filePath(QStringLiteral("acerca de.png")),
            draw_emblem(QSize(400, 250), about.name, about.version));
  // Both windows get the same pixels, since the drawing depends on the size alone.
  for (const char* window : {"pantalla cobertura.png", "pantalla errores generales.png"}) {
    write_png(imagenes.filePath(QString::fromLatin1(window)), draw_background(QSize(800, 560)));
  }
  write_ico(imagenes.filePath(QStringLiteral("imagen_ok 32.ico")), {draw_ok_icon(32), draw_ok_icon(16)});
}

}  // namespace vok::images
