#pragma once
// One numbered work area: a table open under an alias, with an optional order (an index
// held in memory), a cursor, a filter, and relations that move other areas' cursors.
//
// Every move skips rows marked deleted and rows the filter rejects (go_to excepted), as
// the programs run with deleted rows hidden. At EOF the area reads a blank row: blank
// text, 0 for numbers, empty dates.
//
// A relation positions its child lazily: when the parent moves, the child is sought
// again only when something reads the child (its row, recno, eof), and not at all when
// the parent's key is the one sought last. Areas belong to a WorkAreas session, which
// opens and closes them.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dbf/index.h"
#include "platform/dbf/table.h"
#include "platform/xbase/condition.h"
#include "platform/xbase/text_match.h"

namespace vok::xbase {

class WorkAreas;

class WorkArea {
 public:
  WorkArea(const WorkArea&) = delete;
  WorkArea& operator=(const WorkArea&) = delete;
  ~WorkArea();

  // 1..255.
  int number() const { return number_; }
  bool is_open() const { return table_ != nullptr; }
  // Empty when the area is closed.
  const std::string& alias() const { return alias_; }

  // REQUIRES: is_open(). Writing rows through the table leaves the cursor where it was;
  // rows appended after the order was built are not in the order.
  dbf::Table& table() { return *table_; }
  const dbf::Table& table() const { return *table_; }

  // The area's order, or null when the cursor moves in file order.
  const dbf::Index* order() const { return order_ ? &*order_ : nullptr; }
  // Makes `index` the order; the cursor stays on its row.
  // REQUIRES: is_open(), and `index` was built over table().
  void set_order(dbf::Index index);

  // --- cursor ---
  // The current row number; table().record_count() at EOF.
  uint32_t recno();
  bool eof();
  // True after skip() went back past the first row (the cursor is then on the first
  // row), or when no row is visible at all.
  bool bof();
  // The first visible row in order; EOF (and BOF) when there is none.
  void go_top();
  // The last visible row in order; EOF (and BOF) when there is none.
  void go_bottom();
  // Moves n visible rows forward (n > 0) or back (n < 0). Forward past the last row
  // gives EOF; back past the first gives BOF on the first row. skip(0) stays.
  void skip(int64_t n = 1);
  // Goes to row `recno` whether or not it is deleted or passes the filter. With an order
  // that lacks the row, a following skip() forward gives EOF. Throws std::out_of_range
  // when recno >= table().record_count().
  void go_to(uint32_t recno);
  // Goes to the first visible row of the order whose key matches `key`: Exact (trailing
  // blanks aside), RightLength (the key begins with `key`) or Shorter. Not found: EOF,
  // false. Throws std::logic_error when the area has no order.
  bool seek(std::string_view key, TextMatch match = TextMatch::Exact);
  // The current row; the blank row at EOF. Valid until the cursor moves or the table is
  // written to.
  dbf::Row row();

  // --- filter ---
  // Rows for which `condition` fails are skipped by every move but go_to. The cursor
  // does not move: call go_top() to reach the first row that passes.
  void set_filter(Condition condition);
  void clear_filter() { set_filter(Condition()); }
  const Condition& filter() const { return filter_; }
  // Calls f(const dbf::Row&) for every visible row in order, with the cursor on it, so
  // that related areas read the rows related to it. Ends at EOF.
  // REQUIRES: f does not move this area's cursor.
  template <class F>
  void for_each(F&& f);
  // The visible rows; ends at EOF.
  uint32_t count();

  // --- relations ---
  // From now on `child` follows this area: for the current row, `key_expression`
  // (dbf::KeyExpression over this table) is sought in child's order (Exact); no match,
  // or this area at EOF, puts the child at EOF. A child follows one parent: relating it
  // again replaces its earlier relation. Throws std::logic_error when either area is
  // closed, the child has no order, or the relation would make a cycle; dbf::TableError
  // for a bad key expression.
  void relate(WorkArea& child, std::string_view key_expression);
  // Drops the relations from this area; the children stay where they are.
  void clear_relations();

 private:
  friend class WorkAreas;

  // The relation that moves this area.
  struct Incoming {
    WorkArea* parent = nullptr;
    dbf::KeyExpression key;
    std::string key_buffer;                        // the parent's key, built in place
    std::string last_key;                          // the key sought last
    bool last_valid = false;                       // last_key still describes the cursor
    uint64_t resolved_at = kNeverResolved;         // parent's moves_ when last followed
  };
  static constexpr uint64_t kNeverResolved = UINT64_MAX;

  explicit WorkArea(int number) : number_(number) {}
  void open(dbf::Table table, std::string alias, std::optional<dbf::Index> order);
  void close();

  size_t sequence_size() const { return order_ ? order_->size() : table_->record_count(); }
  uint32_t recno_at(size_t pos) const { return order_ ? order_->order()[pos] : static_cast<uint32_t>(pos); }
  // Position of `recno` in the order; sequence_size() when the order lacks it.
  size_t position_of(uint32_t recno);
  dbf::Row current_row() const {
    return eof_ ? dbf::Row(blank_.bytes().data(), table_->record_count()) : table_->row(recno_);
  }

  // Puts the cursor on the row at `pos` and tells whether that row is visible.
  bool try_position(size_t pos);
  void place_eof();
  // The first visible position from `pos` forward or back; nullopt when there is none.
  std::optional<size_t> visible_forward(size_t pos);
  std::optional<size_t> visible_back(size_t pos);
  bool seek_visible(std::string_view key, TextMatch match);
  // Puts `key` at the order's key width into sought_ (blank-padded); false when what it
  // has beyond that width is not blank, so that no key can equal it.
  bool fit_key(std::string_view key);

  // Seeks again when the parent moved since this area last followed it.
  void follow_parent();
  // Before a move the caller asked for: this area catches up with its parent first, so
  // that the move starts from the related row and is not undone until the parent moves.
  void begin_own_move();
  void require_open(const char* what) const;

  const int number_;
  std::string alias_;
  std::unique_ptr<dbf::Table> table_;
  std::optional<dbf::Index> order_;
  std::vector<uint32_t> order_position_;  // recno -> position, built on the first go_to
  dbf::RecordBuffer blank_;               // read at EOF
  Condition filter_;
  std::string sought_;                    // the key being sought, at the order's width

  size_t pos_ = 0;       // position in order (or row number); sequence_size() at EOF
  uint32_t recno_ = 0;
  bool eof_ = true;
  bool bof_ = true;
  uint64_t moves_ = 0;   // every placement of the cursor

  std::optional<Incoming> incoming_;
  std::vector<WorkArea*> children_;
};

template <class F>
void WorkArea::for_each(F&& f) {
  require_open("for_each");
  begin_own_move();
  bof_ = false;
  const size_t n = sequence_size();
  for (size_t pos = 0; pos < n; ++pos) {
    if (try_position(pos)) f(current_row());
  }
  place_eof();
}

}  // namespace vok::xbase
