/*
 * Builds the callable that asks where an export is saved. A proposed file goes in as a Windows
 * path and is mapped to a host path for Qt; the chosen file goes the opposite way, back to Windows
 * form where a drive covers it. Each call makes its own dialog, and a cancelled one gives nullopt.
 */
#include "quilmaro/desktop/save_dialog.h"

#include <QFile>
#include <QFileDialog>

#include "platform/files/file_error.h"
#include "platform/text/latin_case.h"
#include "platform/ui/qt_text.h"

namespace vok::quilmaro {

QString save_filter(std::string_view type) {
  const QString name = ui::to_qstring(type);
  return QStringLiteral("%1 (*.%2)").arg(name, ui::to_qstring(text::lower_latin(type)));
}

SaveDialog qt_save_dialog(QWidget* parent, const files::DriveMap& drives) {
  // The drive map is held by reference and read at each call, not when the callable is made.
  return [parent, &drives](std::string_view prompt, std::string_view type,
                           std::string_view proposed) -> std::optional<std::string> {
    QFileDialog dialog(parent, ui::to_qstring(prompt));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(save_filter(type));
    // The dialog asks about "name.dbf", not "name", when the user types no extension.
    dialog.setDefaultSuffix(ui::to_qstring(text::lower_latin(type)));
    if (!proposed.empty()) {
      try {
        dialog.selectFile(ui::path_to_qstring(drives.to_host(proposed)));
      } catch (const files::FileError&) {
        // Only the part after the last separator of either kind is kept: "X:\salidas\mayo.dbf"
        // proposes "mayo.dbf".
        const size_t name = proposed.find_last_of("\\/");
        dialog.selectFile(ui::to_qstring(name == std::string_view::npos ? proposed : proposed.substr(name + 1)));
      }
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    const std::filesystem::path chosen(QFile::encodeName(dialog.selectedFiles().front()).toStdString());
    if (std::optional<std::string> windows = drives.to_windows(chosen)) return windows;
    return chosen.string();
  };
}

}  // namespace vok::quilmaro
