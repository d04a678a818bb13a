#pragma once
// The pictures quilmaro's root ships in imagenes\:
//
//   pantalla inicial.png            principal's background (520x246)
//   acerca de.png                   the about box (400x250)
//   pantalla cobertura.png          the results window's background (800x560)
//   pantalla errores generales.png  the error-detail window's background (800x560)
//   imagen_ok 32.ico                the window icon (32x32 and 16x16)

#include <QDir>

namespace vok::images {

// Draws the five pictures into `imagenes`, creating the folder when it is missing and
// replacing the pictures it holds; other files are left alone. The same bytes on every run.
// Throws std::runtime_error naming the file when one can't be written.
void write_quilmaro_images(const QDir& imagenes);

}  // namespace vok::images
