#include "platform/workbook/new_book.h"

#include <string>
#include <unordered_set>

#include "platform/files/file_ops.h"

namespace vok::workbook {

std::filesystem::path next_new_book_path(const std::filesystem::path& folder) {
  // The names sought are ASCII, so folding ASCII letters is enough to compare them.
  std::unordered_set<std::string> taken;
  for (std::string name : files::list_folder(folder)) {
    for (char& c : name)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    taken.insert(std::move(name));
  }
  for (unsigned n = 1;; ++n) {
    const std::string name = "Libro" + std::to_string(n) + ".xlsx";
    const std::string folded = "libro" + std::to_string(n) + ".xlsx";
    if (!taken.contains(folded)) return folder / name;
  }
}

}  // namespace vok::workbook
