/*
 * Keeps rows of texts and counters in memory, each reached by a key or by its number. append gives
 * out numbers from 0 in order of arrival and find gives them back; in_key_order sorts the numbers
 * and leaves the rows where they are.
 */
#include "talvero/framework/work_table.h"

#include <algorithm>
#include <numeric>

#include <cctype>

namespace vok::talvero {
namespace {

// The form of std::equal with both ends makes names of different length unequal. The casts matter
// because tolower is undefined for negative char values.
bool same_name(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](char x, char y) { return std::tolower(static_cast<unsigned char>(x)) ==
                                                std::tolower(static_cast<unsigned char>(y)); });
}

}  // namespace

WorkTable::WorkTable(std::vector<std::string> texts, std::vector<std::string> counters)
    : texts_(std::move(texts)), counters_(std::move(counters)) {}

std::optional<uint32_t> WorkTable::find(std::string_view key) const {
  const auto it = index_.find(key);
  if (it == index_.end()) return std::nullopt;
  return it->second;
}

// Does not check for the key, so appending one twice makes two rows. rows_ and keys_ grow
// together, which lets a row number index both.
uint32_t WorkTable::append(std::string_view key) {
  const auto number = static_cast<uint32_t>(rows_.size());
  Row& row = rows_.emplace_back();
  row.texts.resize(texts_.size());
  row.counters.assign(counters_.size(), 0);
  keys_.emplace_back(key);
  index_.emplace(std::string(key), number);
  return number;
}

std::vector<uint32_t> WorkTable::in_key_order() const {
  std::vector<uint32_t> order(rows_.size());
  std::iota(order.begin(), order.end(), 0u);
  // Keys "B" and "A", appended in that order, give 1, 0; equal keys stay in order of arrival.
  std::stable_sort(order.begin(), order.end(), [this](uint32_t a, uint32_t b) { return keys_[a] < keys_[b]; });
  return order;
}

std::optional<WorkTable::FieldRef> WorkTable::field(std::string_view name) const {
  // Level fields are searched first, then texts, then counters, so a name found in two groups
  // resolves to the earlier one.
  for (uint32_t i = 0; i < kLevelFields.size(); ++i) {
    if (same_name(kLevelFields[i].name, name)) return FieldRef{FieldRef::Kind::Level, i};
  }
  for (uint32_t i = 0; i < texts_.size(); ++i) {
    if (same_name(texts_[i], name)) return FieldRef{FieldRef::Kind::Text, i};
  }
  for (uint32_t i = 0; i < counters_.size(); ++i) {
    if (same_name(counters_[i], name)) return FieldRef{FieldRef::Kind::Counter, i};
  }
  return std::nullopt;
}

}  // namespace vok::talvero
