#pragma once
// The morbidity tally of the family- and school-health reports: each type "D" slot of a
// record falls in one of 203 diagnosis groups (ranges of CIE-10 categories) and, when the
// shipped classification diag_clase gives its code class 2, adds 1 to the male or female row
// of its group in the column the caller chose for the record.

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "talvero/records/record_items.h"

namespace vok::talvero::life_stages {

constexpr size_t kMorbidityGroups = 203;
// The class a code needs in diag_clase to count.
constexpr int64_t kCountedClass = 2;

// A group's bounds: the type letter "D" and a three-character category, both included.
struct MorbidityGroup {
  std::string_view low, high;
};

// The 203 groups in order, checked when first used.
std::span<const MorbidityGroup> morbidity_groups();
// Throws std::logic_error unless `groups` holds 203 entries, ascending and not overlapping,
// each bound "D" and three characters.
void check_morbidity_groups(std::span<const MorbidityGroup> groups);
// The group (1 to 203) of a slot's item, by its first four characters; none for a slot of
// another type or a category outside every range.
std::optional<size_t> morbidity_group(std::string_view item);

// diag_clase read whole: a code's class. A row's `diag` is a whole code, or a category of
// three characters and "*" standing for every code of the category; a whole-code row is
// taken before its category's row.
class DiagnosisClasses {
 public:
  // Reads diag_clase.dbf of `datos` (Datos\). Throws std::runtime_error naming the file when
  // it is missing, unreadable or lacks the fields diag and tipo.
  static DiagnosisClasses load(const std::filesystem::path& datos);

  // The class of `code` (trailing blanks ignored); none when no row holds it.
  std::optional<int64_t> tipo(std::string_view code) const;

 private:
  std::unordered_map<std::string, int64_t> codes_, categories_;
};

// The counts of one pass, gathered per scanning thread and added up at the end.
// Rows are 2g - 1 (males of group g) and 2g (females); columns 1 to `columns`.
class MorbidityTally {
 public:
  MorbidityTally(const DiagnosisClasses& classes, size_t columns, size_t workers);

  // Counts the slots of `record` in column `column` (1 to columns; 0: the record has none).
  void count(size_t worker, const RecordItems& record, size_t column);

  // The total of row (1 to 406) and column (1 to columns), over every worker.
  int64_t total(size_t row, size_t column) const;

 private:
  const DiagnosisClasses& classes_;
  size_t columns_;
  std::vector<std::vector<int64_t>> counts_;  // per worker, row-major
};

}  // namespace vok::talvero::life_stages
