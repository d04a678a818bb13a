/*
 * Reads XML parts out of a zip and follows the relationships between them. The constructor opens
 * the archive, which the object owns until its destructor; a part then goes from a name lookup
 * through a checked read into memory to a parsed document. Relationship parts take the same path,
 * and their targets are turned into names that can be passed back to the lookup. Failures of a
 * part go through one method that throws with the file and part named. The free functions at the
 * end compare element names without their prefix.
 */
#include "platform/workbook/ooxml_package.h"

#include <zip.h>

#include <fmt/format.h>

#include <cstring>
#include <stdexcept>

#include "platform/workbook/library_error_text.h"

namespace vok::workbook {
namespace {

// No part of a template comes near this; a larger size is a damaged or hostile directory.
constexpr zip_uint64_t kMaxPartBytes = zip_uint64_t{1} << 30;

// By default pugixml drops text made of blanks alone; the added option keeps it when it is an
// element's sole content, so a cell text of one space survives.
constexpr unsigned kXmlOptions = pugi::parse_default | pugi::parse_ws_pcdata_single;

// "xl/worksheets/../styles.xml" as "xl/styles.xml".
std::string normalized_part_name(std::string_view name) {
  std::vector<std::string_view> segments;
  for (size_t start = 0; start <= name.size();) {
    size_t end = name.find('/', start);
    if (end == std::string_view::npos) end = name.size();
    const std::string_view segment = name.substr(start, end - start);
    if (segment == "..") {
      // A ".." above the package root is ignored, so the name stays inside the package.
      if (!segments.empty()) segments.pop_back();
    } else if (!segment.empty() && segment != ".") {
      // Skipping empty segments also drops a leading "/": "/xl/styles.xml" becomes
      // "xl/styles.xml", without the slash, as zip entries are named.
      segments.push_back(segment);
    }
    start = end + 1;
  }
  std::string joined;
  for (std::string_view segment : segments) {
    if (!joined.empty()) joined += '/';
    joined += segment;
  }
  return joined;
}

// "xl/workbook.xml" -> "xl/_rels/workbook.xml.rels"; "" -> "_rels/.rels".
std::string relationships_part(std::string_view name) {
  const size_t slash = name.rfind('/');
  const std::string_view folder = slash == std::string_view::npos ? "" : name.substr(0, slash + 1);
  const std::string_view file = slash == std::string_view::npos ? name : name.substr(slash + 1);
  return fmt::format("{}_rels/{}.rels", folder, file);
}

}  // namespace

OoxmlPackage::OoxmlPackage(const std::filesystem::path& path) : path_(path) {
  int code = 0;
  archive_ = zip_open(path.c_str(), ZIP_RDONLY, &code);
  // Throwing here skips the destructor, which is fine because there is no archive to close.
  if (!archive_)
    throw std::runtime_error(fmt::format("{}: no se puede leer el libro, su contenedor zip está dañado o incompleto ({})",
                                         path.string(), zip_error_text(code)));
}

OoxmlPackage::~OoxmlPackage() {
  if (archive_) zip_discard(archive_);  // closes without writing anything
}

void OoxmlPackage::fail(std::string_view part, std::string_view what) const {
  throw std::runtime_error(fmt::format("{}: {}: {}", path_.string(), part, what));
}

bool OoxmlPackage::has_part(std::string_view name) const {
  const std::string n(name);
  return zip_name_locate(archive_, n.c_str(), 0) >= 0 || zip_name_locate(archive_, n.c_str(), ZIP_FL_NOCASE) >= 0;
}

std::string OoxmlPackage::read(std::string_view name) const {
  const std::string n(name);
  zip_int64_t index = zip_name_locate(archive_, n.c_str(), 0);
  // The exact name is tried first, so that it wins when two entries differ just in case.
  if (index < 0) index = zip_name_locate(archive_, n.c_str(), ZIP_FL_NOCASE);
  if (index < 0) fail(name, "falta la parte");
  zip_stat_t stat;
  zip_stat_init(&stat);
  if (zip_stat_index(archive_, static_cast<zip_uint64_t>(index), 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE))
    fail(name, "la parte está dañada: " + zip_error_text(zip_get_error(archive_)));
  // The size comes from the zip directory and is checked before it sets how much memory is
  // allocated below.
  if (stat.size > kMaxPartBytes) fail(name, fmt::format("la parte dice medir {} bytes, más de lo que puede medir una parte de un libro", stat.size));
  zip_file_t* file = zip_fopen_index(archive_, static_cast<zip_uint64_t>(index), 0);
  if (!file) fail(name, "no se puede leer la parte: " + zip_error_text(zip_get_error(archive_)));
  std::string bytes(stat.size, '\0');
  zip_uint64_t done = 0;
  zip_int64_t got = 0;
  while (done < stat.size && (got = zip_fread(file, bytes.data() + done, stat.size - done)) > 0) done += static_cast<zip_uint64_t>(got);
  // One more read past the end makes the library check the part's checksum.
  char past_end;
  // An empty part skips the loop with `got` still 0, so it gets this check too.
  if (got >= 0 && done == stat.size) got = zip_fread(file, &past_end, 1);
  // The error belongs to `file`, so its text is taken before zip_fclose() frees it.
  const std::string error = got < 0 ? zip_error_text(zip_file_get_error(file)) : "";
  zip_fclose(file);
  if (got < 0) fail(name, "la parte está dañada: " + error);
  // A byte past the end means the part is longer than declared; a `done` that falls short means it
  // is shorter.
  if (got > 0 || done != stat.size) fail(name, "la parte está dañada: su longitud no es la que indica el directorio del zip");
  return bytes;
}

pugi::xml_document OoxmlPackage::parse(std::string_view name) const {
  const std::string bytes = read(name);
  pugi::xml_document doc;
  // load_buffer() parses a copy of its own, so the document outlives `bytes`.
  const pugi::xml_parse_result result = doc.load_buffer(bytes.data(), bytes.size(), kXmlOptions);
  if (!result) fail(name, fmt::format("la parte no es XML bien formado (error {} en el byte {})", static_cast<int>(result.status), result.offset));
  return doc;
}

std::vector<PackageRelationship> OoxmlPackage::relationships(std::string_view name) const {
  const std::string rels = relationships_part(name);
  std::vector<PackageRelationship> found;
  // Having no relationship part is normal for a part that points to nothing, so it is no error.
  if (!has_part(rels)) return found;
  const pugi::xml_document doc = parse(rels);
  // Relative targets start from the folder of the part itself, not from "_rels": for
  // "xl/workbook.xml", "worksheets/sheet1.xml" becomes "xl/worksheets/sheet1.xml". A target with a
  // leading "/" starts from the package root.
  const size_t slash = name.rfind('/');
  const std::string folder(slash == std::string_view::npos ? "" : name.substr(0, slash + 1));
  for_each_child(child_named(doc, "Relationships"), "Relationship", [&](const pugi::xml_node& r) {
    // An external target is an address outside the package, not a part name.
    if (std::strcmp(r.attribute("TargetMode").value(), "External") == 0) return;
    const std::string_view type = r.attribute("Type").value();
    const std::string_view target = r.attribute("Target").value();
    // For a type without "/", rfind() gives npos, and npos + 1 wraps to 0, which keeps the whole
    // type.
    found.push_back({r.attribute("Id").value(), std::string(type.substr(type.rfind('/') + 1)),
                     normalized_part_name(target.starts_with('/') ? std::string(target) : folder + std::string(target))});
  });
  return found;
}

// The view points into the document's memory, so it must not outlive the document.
std::string_view local_name(const pugi::xml_node& node) {
  const std::string_view name = node.name();
  const size_t colon = name.find(':');
  return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

pugi::xml_node child_named(const pugi::xml_node& node, std::string_view name) {
  for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling())
    if (c.type() == pugi::node_element && local_name(c) == name) return c;
  // An empty pugixml node has no children, so callers can search or loop under it without testing
  // it first.
  return {};
}

// A missing attribute has the value "" and so counts as false.
bool true_attribute(const pugi::xml_attribute& attribute) {
  const std::string_view v = attribute.value();
  return v == "1" || v == "true";
}

}  // namespace vok::workbook
