#pragma once
// The pictures a program folder ships beside Datos\:
//
//   vok.png          the main window's background (800x560)
//   acerca de.png    the about box shown at start (400x250)
//   VOK.ICO          the window icon (32x32 and 16x16)

#include <QDir>

namespace vok::images {

// Draws the three pictures into `program`, creating the folder when it is missing and
// replacing the pictures it holds; other files are left alone. The same bytes on every run.
// Throws std::runtime_error naming the file when one can't be written.
void write_program_images(const QDir& program);

}  // namespace vok::images
