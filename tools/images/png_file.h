#pragma once
// Writing a picture as a PNG file, whole or not at all.

#include <QImage>
#include <QString>

namespace vok::images {

// Writes `image` to `file` through a file beside it. Throws std::runtime_error naming the
// file when it can't be written.
void write_png(const QString& file, const QImage& image);

}  // namespace vok::images
