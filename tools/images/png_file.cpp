/*
 * Encodes a picture straight into a QSaveFile; the short-circuit chain reaches commit only after
 * open and save have succeeded.
 */
#include "tools/images/png_file.h"

#include <QSaveFile>

#include <stdexcept>

namespace vok::images {

void write_png(const QString& file, const QImage& image) {
  QSaveFile out(file);
  if (!out.open(QIODevice::WriteOnly) || !image.save(&out, "PNG") || !out.commit()) {
    throw std::runtime_error((file + ": can't write the picture (" + out.errorString() + ")").toStdString());
  }
}

}  // namespace vok::images
