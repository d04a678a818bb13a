/*
 * Builds workbooks from text descriptions in two passes. The first parses each description and
 * claims its file names in a map, where a clash throws; the second writes each parsed book under
 * its main name and again under each of its other names.
 */
#include "tools/templates/templates.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <string>
#include <vector>

#include "platform/workbook/xlsx_writer.h"
#include "tools/datagen_source.h"
#include "tools/templates/template_description.h"

namespace vok::templates {
namespace {

namespace fs = std::filesystem;

std::vector<fs::path> description_files(const fs::path& descriptions) {
  if (!fs::is_directory(descriptions)) throw datagen::SourceError(descriptions, 0, "the folder of template descriptions is missing");
  std::vector<fs::path> files;
  for (const fs::directory_entry& entry : fs::directory_iterator(descriptions))
    if (entry.is_regular_file() && entry.path().extension() == ".txt") files.push_back(entry.path());
  // Directory iteration has no specified order; sorting fixes which of two clashing descriptions
  // is reported as the later one.
  std::sort(files.begin(), files.end());
  return files;
}

std::string folded(std::string name) {
  // std::tolower is undefined for negative values other than EOF, hence the cast through unsigned
  // char.
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return name;
}

}  // namespace

void write_templates(const fs::path& descriptions, const fs::path& plantillas) {
  std::vector<TemplateBook> books;
  std::map<std::string, fs::path> described;  // folded file name -> its description
  for (const fs::path& file : description_files(descriptions)) {
    TemplateBook book = read_description(file);
    std::vector<std::string> names = book.also_names;
    names.push_back(book.file_name);
    for (const std::string& name : names) {
      // emplace keeps an existing entry and returns it, so `earlier` is the first claimant: after
      // "A.xlsx", "a.XLSX" folds to the same key "a.xlsx" and throws. A description repeating its
      // own name fails too.
      const auto [earlier, fresh] = described.emplace(folded(name), file);
      if (!fresh)
        throw datagen::SourceError(file, 0, fmt::format("names the file '{}', as {} does", name, earlier->second.string()));
    }
    books.push_back(std::move(book));
  }
  fs::create_directories(plantillas);
  for (const TemplateBook& book : books) {
    workbook::write_xlsx(plantillas / book.file_name, book.book);
    for (const std::string& name : book.also_names) workbook::write_xlsx(plantillas / name, book.book);
  }
}

}  // namespace vok::templates
