#pragma once
// Writing Windows icon files (.ico) holding several sizes of one icon.

#include <QList>
#include <QImage>
#include <QString>

namespace vok::images {

// Writes `icons` to `file` as one .ico whose entries are PNG images (Qt's own ico writer
// stores a single size only). The file is written beside and renamed over, so a failure
// leaves an earlier `file` whole. Throws std::runtime_error naming the file when an image
// can't be encoded or the file can't be written.
// REQUIRES: icons is not empty; every icon is 1..256 pixels wide and high.
void write_ico(const QString& file, const QList<QImage>& icons);

}  // namespace vok::images
