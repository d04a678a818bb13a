#pragma once
// Texts and paths on their way into Qt widgets.

#include <QString>

#include <filesystem>
#include <string_view>

namespace vok::ui {

// `utf8` as a QString. Line breaks written as "\r\n" or a lone "\r" become "\n", the only
// break a Qt label knows.
QString to_qstring(std::string_view utf8);

// A host path as a QString, decoded the way the file system names it.
QString path_to_qstring(const std::filesystem::path& path);

}  // namespace vok::ui
