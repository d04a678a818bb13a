/*
 * Builds predicate trees from shared, immutable nodes and evaluates them by recursion on a row.
 * Combining conditions leaves the operands untouched: a new node holds copies of them, which share
 * their subtrees. A null node means always true, and the combinators settle that case before they
 * build anything. The leaf builders look their field up once and capture its handle by value in
 * the test.
 */
#include "platform/xbase/condition.h"

#include "platform/xbase/work_area.h"

namespace vok::xbase {

struct Condition::Node {
  Kind kind = Kind::Test;
  Test test;                     // Kind::Test
  std::vector<Condition> parts;  // All, Any: in order; Not: one
};

Condition::Condition(Test test) {
  auto node = std::make_shared<Node>();
  node->test = std::move(test);
  node_ = std::move(node);
}

bool Condition::operator()(const dbf::Row& row) const {
  if (!node_) return true;
  switch (node_->kind) {
    case Kind::Test:
      return node_->test(row);
    case Kind::All:
      for (const Condition& part : node_->parts)
        if (!part(row)) return false;
      return true;
    case Kind::Any:
      for (const Condition& part : node_->parts)
        if (part(row)) return true;
      return false;
    case Kind::Not:
      return !node_->parts.front()(row);
  }
  return false;
}

// Both operands must have a node, since it is dereferenced here; and_ and or_ return early for
// always(). Flattening keeps the order: (a and b) and c becomes the parts a, b, c, while an or_
// inside an and_ stays a single part.
Condition Condition::joined(Kind kind, const Condition& a, const Condition& b) {
  auto node = std::make_shared<Node>();
  node->kind = kind;
  for (const Condition* c : {&a, &b}) {
    if (c->node_->kind == kind)
      node->parts.insert(node->parts.end(), c->node_->parts.begin(), c->node_->parts.end());
    else
      node->parts.push_back(*c);
  }
  return Condition(std::shared_ptr<const Node>(std::move(node)));
}

Condition Condition::and_(const Condition& other) const {
  if (always()) return other;
  if (other.always()) return *this;
  return joined(Kind::All, *this, other);
}

Condition Condition::or_(const Condition& other) const {
  if (always() || other.always()) return Condition();
  return joined(Kind::Any, *this, other);
}

Condition Condition::not_() const {
  // A null node can only say true, so the opposite needs a real test that fails on every row.
  if (always()) return Condition([](const dbf::Row&) { return false; });
  auto node = std::make_shared<Node>();
  node->kind = Kind::Not;
  node->parts.push_back(*this);
  return Condition(std::shared_ptr<const Node>(std::move(node)));
}

Condition field_equals(const dbf::Table& table, std::string_view field, std::string text, TextMatch match) {
  const dbf::Field f = table.field(field);
  return Condition([f, text = std::move(text), match](const dbf::Row& row) {
    return text_matches(row.text(f), text, match);
  });
}

Condition date_between(const dbf::Table& table, std::string_view field, dbf::Date from, dbf::Date to) {
  const dbf::Field f = table.field(field);
  return Condition([f, from, to](const dbf::Row& row) {
    const dbf::Date d = row.date(f);
    // With `from` later than `to`, no row passes.
    return from <= d && d <= to;
  });
}

Condition number_between(const dbf::Table& table, std::string_view field, double low, double high) {
  const dbf::Field f = table.field(field);
  return Condition([f, low, high](const dbf::Row& row) {
    const double v = row.number(f);
    return low <= v && v <= high;
  });
}

Condition on_related(WorkArea& area, Condition condition) {
  // The area is captured by pointer and its row fetched at each test, so the result follows the
  // area as it moves; the row passed in is ignored.
  WorkArea* related = &area;
  return Condition([related, condition = std::move(condition)](const dbf::Row&) {
    return condition(related->row());
  });
}

Condition related_field_equals(WorkArea& area, std::string_view field, std::string text, TextMatch match) {
  return on_related(area, field_equals(area.table(), field, std::move(text), match));
}

}  // namespace vok::xbase
