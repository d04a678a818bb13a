#pragma once
// The register's active codes as the source-month audit checks a record's slots against
// them: diseases (codienf with est "A", named from cie) and procedures (cpt with est "A"),
// one entry each, in subcodigo order.

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/dbf/table.h"

namespace vok::talvero {

struct CodeEntry {
  std::string lab;
  std::string subcodigo;
  std::string cod_diag;  // the code as a slot holds it, trimmed
  std::string desc_enf;  // upper-cased name
  std::string clase, sexo, est;
  int edadmin = 0, edadmax = 0;  // encoded ages (catalog_age)
};

// A catalog age bound on the program's age scale: unit "A" gives the number plus 100,
// "M" the number plus 50, "D" the number; any other unit 0.
int catalog_age(std::string_view unit, int number);
// A record's age on that scale: 0 when `edad` is blank, else as catalog_age() but −1 for
// an unknown unit, so that such a record falls below every bound.
int record_age(std::string_view tip_edad, std::string_view edad);

class CodeList {
 public:
  // Reads the three catalogs whole. Throws dbf::TableError when one lacks a field.
  CodeList(const dbf::Table& codienf, const dbf::Table& cie, const dbf::Table& cpt);
  // From entries given as they are, put in subcodigo order (ties keep their order).
  explicit CodeList(std::vector<CodeEntry> entries);

  // The first entry in subcodigo order with the trimmed `code` among those that have a
  // sex; that have a class of activity ("2", "3", "4", "6", "7", "8", "9"); that have an
  // upper age bound above 0. nullptr when none has.
  const CodeEntry* with_sex(std::string_view code) const { return find(sexed_, code); }
  const CodeEntry* activity(std::string_view code) const { return find(activities_, code); }
  const CodeEntry* with_age(std::string_view code) const { return find(aged_, code); }
  // True when any entry holds the trimmed `code`.
  bool holds(std::string_view code) const { return find(all_, code) != nullptr; }

  const std::vector<CodeEntry>& entries() const { return entries_; }

 private:
  using Index = std::unordered_map<std::string, size_t>;  // trimmed code -> first entry
  const CodeEntry* find(const Index& index, std::string_view code) const;
  void build_indexes();

  std::vector<CodeEntry> entries_;
  Index all_, sexed_, activities_, aged_;
};

}  // namespace vok::talvero
