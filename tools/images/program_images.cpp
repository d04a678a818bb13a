/*
 * Makes the folder, then draws and writes the pictures one after another. Each file is replaced on
 * its own, so a throw part-way leaves the earlier pictures already new.
 */
#include "tools/images/program_images.h"

#include <stdexcept>

#include "talvero/shell/caption.h"
#include "tools/images/ico_file.h"
#include "tools/images/pictures.h"
#include "tools/images/png_file.h"

namespace vok::images {
namespace {

constexpr QSize kBackgroundSize(800, 560);  // the main window's client area
constexpr QSize kAboutSize(400, 250);

}  // namespace

void write_program_images(const QDir& program) {
  // mkpath on "." creates the folder itself with its missing parents, and succeeds when it already
  // exists.
  if (!program.mkpath(QStringLiteral("."))) {
    throw std::runtime_error((program.path() + ": can't create the folder").toStdString());
  }
  write_png(program.filePath(QStringLiteral("vok.png")), draw_background(kBackgroundSize));
  const AboutLines about = about_lines(talvero::kApplicationCaption);
  write_png(program.filePath(QStringLiteral("acerca de.png")), draw_emblem(kAboutSize, about.name, about.version));
  write_ico(program.filePath(QStringLiteral("VOK.ICO")), {draw_icon(32), draw_icon(16)});
}

}  // namespace vok::images
