/*
 * Turns a workbook file into the model by following the package's relationships from its root to
 * the workbook part, and from there to styles, theme, shared strings and sheets. read_workbook()
 * checks the first bytes, then WorkbookFile does the rest. Styles, strings and print titles are
 * read before any sheet, because reading a sheet draws on them. Sheets are added in the order the
 * workbook part lists them, and print titles find their sheet by that place. Problems found on the
 * way are thrown as errors naming the file or the part.
 */
#include "platform/workbook/template_reader.h"

#include <fcntl.h>
#include <unistd.h>

#include <fmt/format.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/files/file_error.h"
#include "platform/workbook/ooxml_package.h"
#include "platform/workbook/xlsx_sheet_reader.h"
#include "platform/workbook/xlsx_styles.h"
#include "platform/workbook/xlsx_text.h"

namespace vok::workbook {
namespace {

namespace fs = std::filesystem;

constexpr unsigned char kCompoundFileSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
constexpr unsigned char kZipSignature[4] = {'P', 'K', 0x03, 0x04};

// Tells the file's format by its first bytes, whatever its extension; throws unless it is a zip.
void check_signature(const fs::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw std::runtime_error(fmt::format("{}: no se puede abrir el libro: {}", path.string(), files::error_text(errno)));
  unsigned char head[8] = {};
  size_t got = 0;
  // read() may return fewer bytes than asked for, so it is repeated until 8 have come or it
  // returns 0 at the end of the file. A shorter file simply leaves `got` below 8.
  for (ssize_t n; got < sizeof head && (n = ::read(fd, head + got, sizeof head - got)) != 0;) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // close() may overwrite errno, so it is saved for the message.
      const int err = errno;
      ::close(fd);
      throw std::runtime_error(fmt::format("{}: no se puede leer el libro: {}", path.string(), files::error_text(err)));
    }
    got += static_cast<size_t>(n);
  }
  ::close(fd);
  if (got == sizeof head && std::memcmp(head, kCompoundFileSignature, sizeof head) == 0)
    throw std::runtime_error(fmt::format(
        "{}: el libro está en el formato binario antiguo de Excel 97-2003, que no se puede leer; "
        "debe ser un libro o una plantilla Office Open XML (.xlsx, .xltx)",
        path.string()));
  // A file shorter than 4 bytes, even an empty one, is refused here before its bytes are compared.
  if (got < sizeof kZipSignature || std::memcmp(head, kZipSignature, sizeof kZipSignature) != 0)
    throw std::runtime_error(fmt::format("{}: el archivo no es un libro Office Open XML (no es un archivo zip)", path.string()));
}

// The first match wins, and null means there is none. The result points into `rels`, so it lasts
// only as long as that vector stays unchanged.
const PackageRelationship* relationship_of_type(const std::vector<PackageRelationship>& rels, std::string_view type) {
  for (const PackageRelationship& r : rels)
    if (r.type == type) return &r;
  return nullptr;
}

// The "r:id" of a <sheet>, whatever the prefix of its namespace.
std::string_view relationship_id(const pugi::xml_node& sheet) {
  for (const pugi::xml_attribute& a : sheet.attributes()) {
    const std::string_view name = a.name();
    // The colon keeps "sheetId", which also ends in an id, from matching.
    if (name.ends_with(":id")) return a.value();
  }
  return {};
}

// Rows "$11:$12" (the "$" may be left out) within the sheet's limits.
std::optional<std::pair<uint32_t, uint32_t>> row_span(std::string_view text) {
  const size_t colon = text.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  const auto row = [](std::string_view part) -> std::optional<uint32_t> {
    if (part.starts_with('$')) part.remove_prefix(1);
    uint32_t n = 0;
    const auto [end, err] = std::from_chars(part.data(), part.data() + part.size(), n);
    // The digits must fill the whole part: "12x" stops early, "$" alone leaves nothing, and a
    // number too large for 32 bits sets `err`. Column letters fail here as well, which lets
    // print_titles() try rows first.
    if (part.empty() || err != std::errc() || end != part.data() + part.size() || n < 1 || n > kMaxRows) return std::nullopt;
    return n;
  };
  const std::optional<uint32_t> first = row(text.substr(0, colon)), last = row(text.substr(colon + 1));
  if (!first || !last || *last < *first) return std::nullopt;
  return std::pair{*first, *last};
}

// Columns "$A:$B" (the "$" may be left out) within the sheet's limits.
std::optional<std::pair<uint32_t, uint32_t>> column_span(std::string_view text) {
  const size_t colon = text.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  const auto column = [](std::string_view part) -> std::optional<uint32_t> {
    if (part.starts_with('$')) part.remove_prefix(1);
    // Three letters give at most 18,278, so `n` can't overflow before it is compared with the
    // limit.
    if (part.empty() || part.size() > 3) return std::nullopt;
    uint32_t n = 0;
    for (const char c : part) {
      if (c < 'A' || c > 'Z') return std::nullopt;
      // Letters are digits from 1 to 26, with no zero: "AB" is 1 * 26 + 2 = 28. Lower-case letters
      // are refused above.
      n = n * 26 + static_cast<uint32_t>(c - 'A' + 1);
    }
    if (n > kMaxColumns) return std::nullopt;
    return n;
  };
  const std::optional<uint32_t> first = column(text.substr(0, colon)), last = column(text.substr(colon + 1));
  if (!first || !last || *last < *first) return std::nullopt;
  return std::pair{*first, *last};
}

// The rows and columns a sheet repeats on every printed page; {0, 0} for none.
struct PrintTitles {
  // Real rows and columns start at 1, so a first of 0 can stand for none.
  std::pair<uint32_t, uint32_t> rows{0, 0};
  std::pair<uint32_t, uint32_t> columns{0, 0};
};

// A print-titles definition, "'Hoja 1'!$11:$12", its repeated columns beside the rows or
// alone ("Hoja1!$A:$B,Hoja1!$11:$12"); nullopt when it repeats neither.
std::optional<PrintTitles> print_titles(std::string_view definition) {
  PrintTitles titles;
  bool quoted = false;  // inside a quoted sheet name, where a comma is part of the name
  // Runs one step past the end so that the last area is closed just as a comma would close it. In
  // "Hoja1!$A:$B,Hoja1!$11:$12" the comma at 11 yields columns {1, 2} and the end yields rows {11,
  // 12}.
  for (size_t i = 0, start = 0; i <= definition.size(); ++i) {
    // An apostrophe within a quoted name is written twice, which flips the flag twice and leaves
    // it as it was.
    if (i < definition.size() && definition[i] == '\'') quoted = !quoted;
    if (i < definition.size() && (quoted || definition[i] != ',')) continue;
    std::string_view area = definition.substr(start, i - start);
    start = i + 1;
    // Searches from the right, since a quoted sheet name may itself contain "!" but a range can't.
    if (const size_t bang = area.rfind('!'); bang != std::string_view::npos) area.remove_prefix(bang + 1);
    // An area that is neither, such as "#REF!", which is empty after its "!", is passed over. A
    // second area of the same kind replaces the first.
    if (const auto rows = row_span(area)) titles.rows = *rows;
    else if (const auto columns = column_span(area)) titles.columns = *columns;
  }
  if (titles.rows.first == 0 && titles.columns.first == 0) return std::nullopt;
  return titles;
}

// The print titles of each sheet by its place among the workbook's sheets, from 0.
std::map<size_t, PrintTitles> print_titles_by_sheet(const pugi::xml_node& defined_names) {
  std::map<size_t, PrintTitles> titles;
  for_each_child(defined_names, "definedName", [&](const pugi::xml_node& name) {
    const pugi::xml_attribute sheet = name.attribute("localSheetId");
    // A name without localSheetId belongs to the whole workbook, so there is no sheet to give it
    // to.
    if (std::string_view(name.attribute("name").value()) != "_xlnm.Print_Titles" || !sheet) return;
    if (const auto found = print_titles(name.text().get())) titles[sheet.as_uint()] = *found;
  });
  return titles;
}

std::vector<std::string> read_shared_strings(const OoxmlPackage& package, const PackageRelationship* part) {
  std::vector<std::string> strings;
  // A workbook without this part is valid: its texts may be inline, or it may have none.
  if (!part) return strings;
  const pugi::xml_document doc = package.parse(part->target);
  const pugi::xml_node root = child_named(doc, "sst");
  strings.reserve(root.attribute("uniqueCount").as_uint());
  // Cells refer to these strings by position, so each item adds exactly one entry, even an empty
  // one; leaving one out would shift all the later texts.
  for_each_child(root, "si", [&](const pugi::xml_node& si) { strings.push_back(string_item_text(si)); });
  return strings;
}

// One reading of one file. read() fills part_, rels_ and titles_ before it comes to the sheets,
// and read_sheet() relies on all three.
class WorkbookFile {
 public:
  explicit WorkbookFile(const fs::path& path) : package_(path) {}

  Workbook read() {
    const PackageRelationship* main = relationship_of_type(package_.relationships(""), "officeDocument");
    // Falls back on the part's customary name when the package root names no main document.
    part_ = main ? main->target : "xl/workbook.xml";
    const pugi::xml_document doc = package_.parse(part_);
    const pugi::xml_node root = child_named(doc, "workbook");
    if (!root) package_.fail(part_, "la parte no es un libro de hoja de cálculo");
    rels_ = package_.relationships(part_);

    Workbook book;
    // These pointers, like those read_sheet() takes, lead into rels_, which must not change from
    // here on.
    const PackageRelationship* styles = relationship_of_type(rels_, "styles");
    const PackageRelationship* theme = relationship_of_type(rels_, "theme");
    // The formats are read against this book's own style table, the same one the sheets receive
    // through `parts`.
    const CellFormats formats =
        read_cell_formats(package_, styles ? styles->target : "", theme ? theme->target : "", book.styles());
    const std::vector<std::string> shared_strings = read_shared_strings(package_, relationship_of_type(rels_, "sharedStrings"));
    const WorkbookParts parts{shared_strings, formats, book.styles(),
                              true_attribute(child_named(root, "workbookPr").attribute("date1904"))};

    titles_ = print_titles_by_sheet(child_named(root, "definedNames"));
    for_each_child(child_named(root, "sheets"), "sheet", [&](const pugi::xml_node& s) { read_sheet(s, parts, book); });
    if (book.sheet_count() == 0) package_.fail(part_, "el libro no tiene hojas");
    return book;
  }

 private:
  void read_sheet(const pugi::xml_node& s, const WorkbookParts& parts, Workbook& book) {
    const std::string_view name = s.attribute("name").value();
    const std::string_view id = relationship_id(s);
    const PackageRelationship* target = nullptr;
    for (const PackageRelationship& r : rels_)
      if (r.id == id) target = &r;
    if (!target) package_.fail(part_, fmt::format("la hoja \"{}\" no corresponde a ninguna parte del libro", name));
    // Looked up before add_sheet(), while sheet_count() is still this sheet's place from 0: for
    // the third sheet it is 2, matching localSheetId 2. Afterwards it would be one too high.
    const auto titles = titles_.find(book.sheet_count());
    Sheet& sheet = book.add_sheet(name);
    // The sheet has been added by now, so the ones after it keep their places and their print
    // titles.
    if (target->type != "worksheet") return;  // a chart or dialog sheet: no cells
    try {
      read_worksheet(package_, target->target, parts, sheet);
      if (titles != titles_.end()) {
        // Starts from the setup read_worksheet() left on the sheet, so its paper and margins
        // survive and only the titles are replaced. This has to come after that call.
        PageSetup page = sheet.page_setup().value_or(PageSetup{});
        std::tie(page.title_first_row, page.title_last_row) = titles->second.rows;
        std::tie(page.title_first_column, page.title_last_column) = titles->second.columns;
        sheet.set_page_setup(page);
      }
    } catch (const std::logic_error& e) {  // a value the model refuses
      package_.fail(target->target, e.what());
    }
  }

  OoxmlPackage package_;
  std::string part_;                       // the workbook part
  std::vector<PackageRelationship> rels_;  // its relationships
  std::map<size_t, PrintTitles> titles_;  // print_titles_by_sheet() of the workbook part
};

}  // namespace

Workbook read_workbook(const fs::path& path) {
  // Comes before the package is opened, so that an old binary workbook gets its own message and
  // not one about a bad zip.
  check_signature(path);
  return WorkbookFile(path).read();
}

}  // namespace vok::workbook
