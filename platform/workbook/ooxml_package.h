#pragma once
// The reading side of an Office Open XML package: a zip of XML parts tied together by
// relationship parts ("_rels/<part>.rels"). The file is opened for reading only and is
// never changed.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <pugixml.hpp>

struct zip;

namespace vok::workbook {

// One relationship of a part: its id, the last segment of its type ("worksheet", "styles",
// "officeDocument", ...) and the name inside the package of the part it points to.
struct PackageRelationship {
  std::string id;
  std::string type;
  std::string target;
};

class OoxmlPackage {
 public:
  // Opens the zip at `path`. Throws std::runtime_error naming `path` when it can't be
  // opened or is no complete zip.
  explicit OoxmlPackage(const std::filesystem::path& path);
  OoxmlPackage(const OoxmlPackage&) = delete;
  OoxmlPackage& operator=(const OoxmlPackage&) = delete;
  ~OoxmlPackage();

  const std::filesystem::path& path() const { return path_; }

  // Whether the package holds part `name` ("xl/workbook.xml"), compared without regard to
  // case as the package format wants.
  bool has_part(std::string_view name) const;
  // The parsed XML of part `name`. Throws std::runtime_error naming the file and the part
  // when it is missing, damaged or not well-formed.
  pugi::xml_document parse(std::string_view name) const;
  // The relationships of part `name` ("" for the package's own); none when it has no
  // relationship part. External targets are left out.
  std::vector<PackageRelationship> relationships(std::string_view name) const;

  // Throws std::runtime_error "<file>: <part>: <what>".
  [[noreturn]] void fail(std::string_view part, std::string_view what) const;

 private:
  std::string read(std::string_view name) const;

  std::filesystem::path path_;
  zip* archive_ = nullptr;
};

// XML helpers that ignore namespace prefixes: some writers put every element of a part
// under a prefix ("x:row"), others under none.

// The name of `node` without its prefix.
std::string_view local_name(const pugi::xml_node& node);
// The first child element of `node` named `name`; an empty node when there is none.
pugi::xml_node child_named(const pugi::xml_node& node, std::string_view name);

// Calls `visit(child)` for each child element of `node` named `name`, in order.
template <class Visit>
void for_each_child(const pugi::xml_node& node, std::string_view name, Visit&& visit) {
  for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling())
    if (c.type() == pugi::node_element && local_name(c) == name) visit(c);
}

// An attribute written true: "1" or "true".
bool true_attribute(const pugi::xml_attribute& attribute);

}  // namespace vok::workbook
