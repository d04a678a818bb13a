#pragma once
// A session's work areas, numbered 1 to 255, each holding at most one table under an
// alias. One area is the current one (area 1 at first). Aliases are unique within the
// session and compared without regard to case.

#include <array>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/dbf/index.h"
#include "platform/dbf/table.h"
#include "platform/xbase/work_area.h"

namespace vok::xbase {

// Where an area's order comes from when the area opens.
class OrderSource {
 public:
  // Sorted in memory by a key expression, e.g. "cod_disa+cod_red".
  static OrderSource build(std::string expression);
  // One of the program's own index files (dbf::Index::save). A missing or stale file
  // is an error (dbf::TableError).
  static OrderSource load(std::filesystem::path index_file);

  dbf::Index make(const dbf::Table& table) const;

 private:
  std::string expression_;
  std::filesystem::path index_file_;
};

class WorkAreas {
 public:
  static constexpr int kAreaCount = 255;

  WorkAreas();
  WorkAreas(const WorkAreas&) = delete;
  WorkAreas& operator=(const WorkAreas&) = delete;
  ~WorkAreas();

  // Opens the table at `path` in area `number` under `alias` (the file name without its
  // extension when empty), gives it the order of `order`, puts the cursor on the first
  // row and selects the area. What the area held is closed first; when the new table or
  // its order fails to open, the area stays closed (and selected).
  // Throws std::out_of_range for a number outside 1..255, std::invalid_argument when
  // another area uses the alias, dbf::TableError when the table or index can't be opened.
  WorkArea& open(int number, const std::filesystem::path& path, std::string_view alias,
                 dbf::Access access = dbf::Access::Shared, const std::optional<OrderSource>& order = std::nullopt);

  // Makes the area current and returns it. Throws std::out_of_range for a number outside
  // 1..255 and for an alias no area uses.
  WorkArea& select(int number);
  WorkArea& select(std::string_view alias);
  WorkArea& current() { return *areas_[current_ - 1]; }
  int current_number() const { return current_; }

  // The area, without selecting it; throws as select() does.
  WorkArea& area(int number);
  WorkArea& area(std::string_view alias);
  // The number of the area that uses `alias`, if any.
  std::optional<int> area_of(std::string_view alias) const;

  // Closes the area's table (nothing happens when it holds none); the current area stays
  // the current one. Closing by an alias no area uses throws std::out_of_range.
  void close(int number);
  void close(std::string_view alias);
  void close_all();

 private:
  std::array<std::unique_ptr<WorkArea>, kAreaCount> areas_;
  int current_ = 1;
};

}  // namespace vok::xbase
