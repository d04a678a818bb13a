/*
 * Encodes the icons as PNG in memory first, then lays out the directory, one entry per icon and
 * the image bytes in the same order. An icon that can't be encoded therefore throws before the
 * output is opened. A throw after that skips the commit, and QSaveFile drops what was written.
 */
#include "tools/images/ico_file.h"

#include <QBuffer>
#include <QByteArray>
#include <QDataStream>
#include <QSaveFile>

#include <stdexcept>

namespace vok::images {
namespace {

constexpr quint32 kDirectorySize = 6;  // reserved, type, count
constexpr quint32 kEntrySize = 16;

std::runtime_error write_error(const QString& file, const QString& reason) {
  return std::runtime_error((file + ": " + reason).toStdString());
}

QByteArray encode_png(const QString& file, const QImage& icon) {
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  if (!icon.convertToFormat(QImage::Format_ARGB32).save(&buffer, "PNG")) {
    throw write_error(file, QStringLiteral("can't encode the %1x%2 icon").arg(icon.width()).arg(icon.height()));
  }
  return png;
}

// An entry's width and height are one byte each; 0 stands for 256.
quint8 side_byte(int side) { return static_cast<quint8>(side == 256 ? 0 : side); }

}  // namespace

void write_ico(const QString& file, const QList<QImage>& icons) {
  QList<QByteArray> pngs;
  for (const QImage& icon : icons) pngs.append(encode_png(file, icon));

  QSaveFile out(file);
  if (!out.open(QIODevice::WriteOnly)) throw write_error(file, out.errorString());
  QDataStream stream(&out);
  stream.setByteOrder(QDataStream::LittleEndian);
  stream << quint16(0) << quint16(1) << quint16(icons.size());
  // Image data starts right after the last entry: with two icons the first image is at 6 + 16 * 2
  // = 38, the second at 38 plus the first one's size.
  quint32 offset = kDirectorySize + kEntrySize * static_cast<quint32>(icons.size());
  for (qsizetype i = 0; i < icons.size(); ++i) {
    const auto size = static_cast<quint32>(pngs[i].size());
    stream << side_byte(icons[i].width()) << side_byte(icons[i].height()) << quint8(0) << quint8(0)  // no palette
           << quint16(1) << quint16(32) << size << offset;                                         // planes, bits
    offset += size;
  }
  // Raw writes, because streaming a QByteArray with << would put a length before its bytes and
  // shift the offsets.
  for (const QByteArray& png : pngs) stream.writeRawData(png.constData(), static_cast<int>(png.size()));
  if (stream.status() != QDataStream::Ok || !out.commit()) throw write_error(file, out.errorString());
}

}  // namespace vok::images
