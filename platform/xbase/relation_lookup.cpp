#include "platform/xbase/relation_lookup.h"

#include <cstring>
#include <stdexcept>

#include <fmt/format.h>

#include "platform/dbf/compare.h"

namespace vok::xbase {
namespace {

// Longest key built on the stack; keys of the register's expressions are far shorter.
constexpr size_t kMaxKey = 512;

const dbf::Index& order_of(WorkArea& child) {
  if (!child.is_open()) throw std::logic_error("relation lookup: the child area has no table open");
  if (child.order() == nullptr)
    throw std::logic_error(fmt::format("relation lookup into {}: {} has no order", child.alias(), child.alias()));
  return *child.order();
}

}  // namespace

RelationLookup::RelationLookup(const dbf::Table& parent, std::string_view key_expression, WorkArea& child)
    : keys_(order_of(child).key().key_length()), parent_key_(dbf::KeyExpression::parse(key_expression, parent)) {
  const dbf::Index& order = *child.order();
  if (parent_key_.key_length() > kMaxKey || keys_.width() > kMaxKey)
    throw std::logic_error(fmt::format("relation lookup into {}: the key is longer than {}", child.alias(), kMaxKey));
  const auto& parts = parent_key_.parts();
  if (parts.size() == 1 && parts[0].kind == dbf::KeyExpression::Part::Kind::Raw && parts[0].width == keys_.width())
    direct_offset_ = parts[0].field.offset;
  const dbf::Table& table = child.table();
  const Condition& filter = child.filter();
  for (size_t pos = 0; pos < order.size();) {
    const std::string_view key = order.key_at(pos);
    size_t end = pos + 1;
    while (end < order.size() && order.key_at(end) == key) ++end;
    // A seek stops on the first row of the run of equal keys that the child shows.
    for (; pos < end; ++pos) {
      const uint32_t recno = order.order()[pos];
      const dbf::Row row = table.row(recno);
      if (row.deleted() || !filter(row)) continue;
      keys_.add(key.data());
      rows_.push_back(recno);
      break;
    }
    pos = end;
  }
}

uint32_t RelationLookup::find_fitted(const char* key) const {
  const uint32_t number = keys_.find(key);
  return number == FixedKeyIndex::kNone ? kNone : rows_[number];
}

uint32_t RelationLookup::find_key(std::string_view key) const {
  const size_t width = keys_.width();
  if (key.size() >= width) {
    // A seek finds nothing for a key that goes on past the order's width with more than blanks.
    if (key.size() > width && !dbf::trim_right(key.substr(width)).empty()) return kNone;
    return find_fitted(key.data());
  }
  char fitted[kMaxKey];
  std::memcpy(fitted, key.data(), key.size());
  std::memset(fitted + key.size(), ' ', width - key.size());
  return find_fitted(fitted);
}

uint32_t RelationLookup::find(const dbf::Row& row) const {
  if (direct_offset_ >= 0) return find_fitted(row.data() + direct_offset_);
  char key[kMaxKey];
  parent_key_.build(row, key);
  return find_key({key, parent_key_.key_length()});
}

}  // namespace vok::xbase
