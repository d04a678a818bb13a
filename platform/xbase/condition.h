#pragma once
// Record conditions: predicates over a table's current row and the rows related to it,
// joined with and_/or_/not_. A condition holds its field handles, resolved when it is
// built, so testing a row looks nothing up and allocates nothing.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dbf/date.h"
#include "platform/dbf/table.h"
#include "platform/xbase/text_match.h"

namespace vok::xbase {

class WorkArea;

class Condition {
 public:
  using Test = std::function<bool(const dbf::Row&)>;

  // The condition that always holds (no filter).
  Condition() = default;
  explicit Condition(Test test);

  // True for a default-constructed condition and for and_ of such conditions.
  bool always() const { return node_ == nullptr; }

  // Tests the row; the parts of and_/or_ are tested in the order they were joined and
  // stop at the first that decides. Related-area terms read their area's current row,
  // so the row's own area must be positioned on `row`.
  bool operator()(const dbf::Row& row) const;

  // Both hold. Joining to always() gives the other condition unchanged; chains of and_
  // are kept as one flat list.
  Condition and_(const Condition& other) const;
  // Either holds. always() or anything holds always.
  Condition or_(const Condition& other) const;
  Condition not_() const;

 private:
  enum class Kind { Test, All, Any, Not };
  struct Node;
  explicit Condition(std::shared_ptr<const Node> node) : node_(std::move(node)) {}
  // A node of `kind` (All or Any) over a and b, taking in their parts when they are of it.
  static Condition joined(Kind kind, const Condition& a, const Condition& b);
  std::shared_ptr<const Node> node_;  // null: always true
};

// The row's text field `field` matches `text` under `match` (Exact, RightLength: the
// field begins with `text`, or Shorter). `text` is in the table's code page.
// Throws dbf::TableError when the table has no such field.
Condition field_equals(const dbf::Table& table, std::string_view field, std::string text,
                       TextMatch match = TextMatch::Exact);

// The row's date field lies from `from` to `to`, both included.
Condition date_between(const dbf::Table& table, std::string_view field, dbf::Date from, dbf::Date to);

// The row's numeric field lies from `low` to `high`, both included (blank reads 0).
Condition number_between(const dbf::Table& table, std::string_view field, double low, double high);

// `condition`, built over the table of `area`, tested on that area's current row: the
// row a relation found for the row being tested, or its blank row when there was none.
// REQUIRES: `area` stays open with the same table while the condition is in use.
Condition on_related(WorkArea& area, Condition condition);

// Shorthand: on_related(area, field_equals(area.table(), field, text, match)).
Condition related_field_equals(WorkArea& area, std::string_view field, std::string text,
                               TextMatch match = TextMatch::Exact);

}  // namespace vok::xbase
