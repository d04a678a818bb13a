/*
 * Resolves a number or an alias to a slot of areas_ and leaves the table, order and cursor to the
 * WorkArea there. The 255 areas are made once and reused, so a reference to one outlives closing
 * and reopening, until the session ends.
 */
#include "platform/xbase/work_areas.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include <fmt/format.h>

namespace vok::xbase {

OrderSource OrderSource::build(std::string expression) {
  OrderSource s;
  s.expression_ = std::move(expression);
  return s;
}

OrderSource OrderSource::load(std::filesystem::path index_file) {
  OrderSource s;
  s.index_file_ = std::move(index_file);
  return s;
}

// The path decides: an empty one, even given to load(), means building from expression_.
dbf::Index OrderSource::make(const dbf::Table& table) const {
  if (!index_file_.empty()) return dbf::Index::load(index_file_, table);
  return dbf::Index::build(table, expression_);
}

namespace {

bool same_alias(std::string_view a, std::string_view b) {
  // tolower is undefined for negative values, which a plain char can hold for accented letters;
  // hence unsigned char.
  return std::ranges::equal(a, b, [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
}

void check_number(int number) {
  if (number < 1 || number > WorkAreas::kAreaCount)
    throw std::out_of_range(fmt::format("work area {} does not exist (1 to {})", number, WorkAreas::kAreaCount));
}

}  // namespace

WorkAreas::WorkAreas() {
  // WorkArea's constructor is private and open to this class as a friend, which make_unique could
  // not use.
  for (int i = 0; i < kAreaCount; ++i) areas_[i].reset(new WorkArea(i + 1));
}

WorkAreas::~WorkAreas() { close_all(); }

WorkArea& WorkAreas::open(int number, const std::filesystem::path& path, std::string_view alias, dbf::Access access,
                          const std::optional<OrderSource>& order) {
  check_number(number);
  // Copied before the close below, since `alias` may view this area's own alias.
  const std::string name = alias.empty() ? path.stem().string() : std::string(alias);
  // Checked before anything closes, so a refused alias leaves the area untouched; its own present
  // alias may be reused.
  if (const auto used = area_of(name); used && *used != number)
    throw std::invalid_argument(fmt::format("alias {} is already in use in work area {}", name, *used));
  // Closed first, as USE does, so the area's own table can be opened again exclusively.
  WorkArea& a = *areas_[number - 1];
  a.close();
  current_ = number;
  dbf::Table table = dbf::Table::open(path, access);
  std::optional<dbf::Index> index;
  if (order) index = order->make(table);
  a.open(std::move(table), name, std::move(index));
  return a;
}

WorkArea& WorkAreas::area(int number) {
  check_number(number);
  return *areas_[number - 1];
}

WorkArea& WorkAreas::area(std::string_view alias) {
  const auto number = area_of(alias);
  if (!number) throw std::out_of_range(fmt::format("alias {} is not in use", alias));
  return *areas_[*number - 1];
}

WorkArea& WorkAreas::select(int number) {
  // Looked up first: when this throws, the current area stays selected.
  WorkArea& a = area(number);
  current_ = number;
  return a;
}

WorkArea& WorkAreas::select(std::string_view alias) {
  WorkArea& a = area(alias);
  current_ = a.number();
  return a;
}

std::optional<int> WorkAreas::area_of(std::string_view alias) const {
  // open() refuses duplicates, so the first match is the only one.
  for (const auto& a : areas_)
    if (a->is_open() && same_alias(a->alias(), alias)) return a->number();
  return std::nullopt;
}

void WorkAreas::close(int number) { area(number).close(); }

void WorkAreas::close(std::string_view alias) { area(alias).close(); }

void WorkAreas::close_all() {
  for (auto& a : areas_) a->close();
}

}  // namespace vok::xbase
