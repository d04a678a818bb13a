/*
 * Converts UTF-8 text and file system paths to QString.
 */
#include "platform/ui/qt_text.h"

#include <QFile>

namespace vok::ui {

QString to_qstring(std::string_view utf8) {
  QString text = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
  // The pairs go first; otherwise each "\r\n" would become two line breaks.
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return text;
}

QString path_to_qstring(const std::filesystem::path& path) {
  return QFile::decodeName(QByteArray(path.c_str()));
}

}  // namespace vok::ui
