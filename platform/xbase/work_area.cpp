/*
 * Keeps a cursor over one table, in row order or in the order of an index, that passes over
 * deleted and filtered rows. A position (pos_) counts along that sequence, while recno_ names the
 * row itself. Areas can be related: a child is not moved when its parent moves, but catches up
 * when it is next read or moved, by comparing the parent's moves_ with the count it last resolved.
 * Whatever changes the cursor must therefore raise moves_, and public moves call begin_own_move()
 * first.
 */
#include "platform/xbase/work_area.h"

#include <algorithm>
#include <stdexcept>

#include <fmt/format.h>

#include "platform/dbf/compare.h"

namespace vok::xbase {

WorkArea::~WorkArea() { close(); }

void WorkArea::open(dbf::Table table, std::string alias, std::optional<dbf::Index> order) {
  close();
  table_ = std::make_unique<dbf::Table>(std::move(table));
  alias_ = std::move(alias);
  order_ = std::move(order);
  blank_ = table_->blank_record();
  go_top();
}

void WorkArea::close() {
  // Both ends of each relation hold plain pointers, so the children must forget this area and the
  // parent must drop it from its list before it goes away.
  clear_relations();
  if (incoming_) {
    auto& siblings = incoming_->parent->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    incoming_.reset();
  }
  table_.reset();
  order_.reset();
  order_position_.clear();
  blank_ = dbf::RecordBuffer();
  filter_ = Condition();
  alias_.clear();
  pos_ = 0;
  recno_ = 0;
  eof_ = true;
  bof_ = true;
  ++moves_;
}

void WorkArea::require_open(const char* what) const {
  if (!table_) throw std::logic_error(fmt::format("{}: work area {} has no table open", what, number_));
}

void WorkArea::set_order(dbf::Index index) {
  require_open("set_order");
  // The current row is kept and only its position is worked out anew; at the end of file there is
  // no row to keep, so the new sequence's end is taken.
  const bool at_eof = eof_;
  order_ = std::move(index);
  order_position_.clear();
  if (incoming_) incoming_->last_valid = false;
  if (at_eof)
    place_eof();
  else
    pos_ = position_of(recno_);
}

// Finds a row's place in the current sequence. The reverse map is built on first use and dropped
// when the order changes: index rows {5, 2, 0} give row 5 place 0, row 2 place 1 and row 0 place
// 2. A row that the index leaves out gets the position past the end.
size_t WorkArea::position_of(uint32_t recno) {
  if (!order_) return recno;
  if (order_position_.empty()) {
    order_position_.assign(table_->record_count(), UINT32_MAX);
    const auto rows = order_->order();
    for (size_t i = 0; i < rows.size(); ++i)
      if (rows[i] < order_position_.size()) order_position_[rows[i]] = static_cast<uint32_t>(i);
  }
  if (recno >= order_position_.size() || order_position_[recno] == UINT32_MAX) return sequence_size();
  return order_position_[recno];
}

// Moves the cursor even when it returns false, so a search that finds nothing leaves it on the
// last row tried. Callers must then place it themselves, usually with place_eof().
bool WorkArea::try_position(size_t pos) {
  pos_ = pos;
  recno_ = recno_at(pos);
  eof_ = false;
  ++moves_;
  const dbf::Row r = table_->row(recno_);
  return !r.deleted() && filter_(r);
}

void WorkArea::place_eof() {
  pos_ = table_ ? sequence_size() : 0;
  recno_ = table_ ? table_->record_count() : 0;
  eof_ = true;
  ++moves_;
}

std::optional<size_t> WorkArea::visible_forward(size_t pos) {
  for (const size_t n = sequence_size(); pos < n; ++pos)
    if (try_position(pos)) return pos;
  return std::nullopt;
}

std::optional<size_t> WorkArea::visible_back(size_t pos) {
  // Starts one above and decrements in the test, so the unsigned index reaches 0 without wrapping:
  // pos 2 tries 2, 1, 0.
  for (size_t p = std::min(pos + 1, sequence_size()); p-- > 0;)
    if (try_position(p)) return p;
  return std::nullopt;
}

void WorkArea::follow_parent() {
  if (!incoming_) return;
  Incoming& in = *incoming_;
  // Ancestors settle first, from the top down; otherwise a grandparent's move would not yet show
  // in the parent's moves_.
  in.parent->follow_parent();
  if (in.resolved_at == in.parent->moves_) return;
  in.resolved_at = in.parent->moves_;
  if (in.parent->eof_) {
    place_eof();
    in.last_valid = false;
    return;
  }
  in.key.build(in.parent->current_row(), in.key_buffer.data());
  // An unchanged key leaves the cursor on its row, which need not be the first match.
  if (in.last_valid && in.key_buffer == in.last_key) return;
  seek_visible(in.key_buffer, TextMatch::Exact);
  in.last_key = in.key_buffer;
  in.last_valid = true;
}

// A pending parent move is settled first, or the next read would apply it on top of this area's
// own move. Forgetting the last key then makes the parent's next move seek again even if it yields
// the same key.
void WorkArea::begin_own_move() {
  if (!incoming_) return;
  follow_parent();
  incoming_->last_valid = false;
}

uint32_t WorkArea::recno() {
  require_open("recno");
  follow_parent();
  return eof_ ? table_->record_count() : recno_;
}

bool WorkArea::eof() {
  if (!table_) return true;
  follow_parent();
  return eof_;
}

bool WorkArea::bof() {
  if (!table_) return true;
  follow_parent();
  return bof_;
}

dbf::Row WorkArea::row() {
  require_open("row");
  follow_parent();
  return current_row();
}

void WorkArea::go_top() {
  require_open("go_top");
  begin_own_move();
  const bool found = visible_forward(0).has_value();
  if (!found) place_eof();
  bof_ = !found;
}

void WorkArea::go_bottom() {
  require_open("go_bottom");
  begin_own_move();
  const size_t n = sequence_size();
  const bool found = n > 0 && visible_back(n - 1).has_value();
  if (!found) place_eof();
  bof_ = !found;
}

void WorkArea::skip(int64_t n) {
  require_open("skip");
  begin_own_move();
  bof_ = false;
  if (n == 0) return;
  for (; n > 0; --n) {
    if (eof_ || !visible_forward(pos_ + 1)) {
      place_eof();
      return;
    }
  }
  for (; n < 0; ++n) {
    // The end of file counts as one place past the last row, so skip(-1) from there lands on the
    // last visible row.
    const size_t start = eof_ ? sequence_size() : pos_;
    if (start == 0 || !visible_back(start - 1)) {
      // go_top() clears bof_ when it finds a row, so the flag must be set after it: skipping back
      // too far rests on the first visible row with bof_ true.
      go_top();
      bof_ = true;
      return;
    }
  }
}

// Goes to the row even if it is deleted or the filter rejects it.
void WorkArea::go_to(uint32_t recno) {
  require_open("go_to");
  if (recno >= table_->record_count())
    throw std::out_of_range(fmt::format("{}: row {} is out of range ({} rows)", alias_, recno, table_->record_count()));
  begin_own_move();
  bof_ = false;
  pos_ = position_of(recno);
  recno_ = recno;
  eof_ = false;
  ++moves_;
}

bool WorkArea::seek(std::string_view key, TextMatch match) {
  require_open("seek");
  if (!order_) throw std::logic_error(fmt::format("seek in {}: the area has no order", alias_));
  begin_own_move();
  bof_ = false;
  return seek_visible(key, match);
}

// Shapes a key to the index's width in sought_. At width 5, "AB" is padded with three blanks,
// "ABCDE" followed by blanks is cut to "ABCDE", and "ABCDEF" returns false because no stored key
// can equal it.
bool WorkArea::fit_key(std::string_view key) {
  const size_t width = order_->key().key_length();
  if (key.size() > width) {
    if (!dbf::trim_right(key.substr(width)).empty()) return false;
    key = key.substr(0, width);
  }
  sought_.assign(key);
  sought_.resize(width, ' ');
  return true;
}

bool WorkArea::seek_visible(std::string_view key, TextMatch match) {
  const size_t width = order_->key().key_length();
  // Keys are as wide as the order's key, so "as far as the shorter reaches" is a prefix
  // match on the sought key cut to that width, and a prefix wider than the key is exact.
  if (match == TextMatch::Shorter) key = key.substr(0, std::min(key.size(), width));
  if (match == TextMatch::Exact || key.size() > width) {
    if (fit_key(key)) {
      const auto [first, last] = order_->equal_range(sought_);
      // The first row with the key may be deleted or filtered out, so the rest of its run is tried
      // too.
      for (size_t pos = first; pos < last; ++pos)
        if (try_position(pos)) return true;
    }
  } else if (const auto start = order_->seek_prefix(key)) {
    for (size_t pos = *start; pos < order_->size() && order_->key_at(pos).starts_with(key); ++pos)
      if (try_position(pos)) return true;
  }
  place_eof();
  return false;
}

// Doesn't move the cursor: the current row stays even if the new filter rejects it.
void WorkArea::set_filter(Condition condition) {
  require_open("set_filter");
  filter_ = std::move(condition);
  if (incoming_) incoming_->last_valid = false;
}

uint32_t WorkArea::count() {
  uint32_t n = 0;
  for_each([&n](const dbf::Row&) { ++n; });
  return n;
}

void WorkArea::relate(WorkArea& child, std::string_view key_expression) {
  require_open("relate");
  child.require_open("relate");
  if (!child.order_)
    throw std::logic_error(fmt::format("relation from {} into {}: {} has no order", alias_, child.alias_, child.alias_));
  // Walks up from this area through its parents; the first step also catches an area related to
  // itself. A cycle would make follow_parent() recurse without end.
  for (const WorkArea* a = this; a; a = a->incoming_ ? a->incoming_->parent : nullptr)
    if (a == &child)
      throw std::logic_error(fmt::format("relation from {} into {} would make a cycle", alias_, child.alias_));
  // Parsed before the old relation is undone, so an expression that throws leaves the child as it
  // was.
  dbf::KeyExpression key = dbf::KeyExpression::parse(key_expression, *table_);
  if (child.incoming_) {
    auto& siblings = child.incoming_->parent->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), &child), siblings.end());
  }
  Incoming in;
  in.parent = this;
  in.key_buffer.assign(key.key_length(), ' ');
  in.last_key.reserve(key.key_length());
  in.key = std::move(key);
  child.incoming_ = std::move(in);
  children_.push_back(&child);
}

void WorkArea::clear_relations() {
  // The children stay on their present rows and from now on move on their own.
  for (WorkArea* child : children_) child->incoming_.reset();
  children_.clear();
}

}  // namespace vok::xbase
