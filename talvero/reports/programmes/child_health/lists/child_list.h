#pragma once
// The frame of the per-child follow-up lists (r_ninno0 ... r_ninno5, r_ninno): one pass over
// every record of the period-start year's care table, with no period, scope or other
// filter; one row per child key (identity number + fichafam) that meets an event rule, with
// in each event column the date of the last record in stored order that met it; and a new
// workbook of one sheet "Hoja1" built cell by cell:
//
//   1-2  A1 _centinombre, A2 "(TODOS)"                left, size 8
//   3    the title, B3:D3 merged (or across the list)  centred, bold, size 10
//   4    _cperiodo, B4:D4 merged (or across)          centred
//   6-9  the identity captions A6:D9 and the list's header block, centred, row 9 bold,
//        framed and filled by LineasYBordes
//   10   empty; from 11 one row per child, every value a text cell; the body frame ends on
//        the row after the last child (row 11 when there is none).
//
// It prints landscape on A4 with rows 6 to 9 on every page, at 60% over as many pages wide
// as it takes (readable_across()), the identity columns A to D on each.
//
// A module gives the frame what its own list holds: the age test, the event rules, the
// title, the header block and the differences of the r_ninno variant.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "talvero/records/rule_table.h"
#include "talvero/state/session.h"

namespace vok::talvero::child_lists {

// The sheet's identity columns A to D (dni, codestab, nombestab, fichafam); the event
// column numbered nn (target "colnn") stands in sheet column 4 + nn.
inline constexpr uint32_t kIdentityColumns = 4;
inline constexpr uint32_t kFirstDataRow = 11;

// One entry of a header block. `cells` is a cell ("AD7") or a range ("E6:Q6"). A range
// with one caption is merged and shows it; otherwise each cell of `cells`, left to right,
// takes one caption of `captions`, which must then have one per cell.
struct HeaderCells {
  std::string_view cells;
  std::vector<std::string_view> captions;
  bool wrap = false;  // the text wraps in its cell
};

// What one list holds beside the frame.
struct ChildList {
  std::string_view module;
  std::string_view ctitulo1;
  // The encoded ages every rule of the list takes, both ends included; none: each rule
  // carries its own age band.
  std::optional<std::pair<int64_t, int64_t>> ages;
  // The event rules (a rule table named `rules_name`) with targets col01 ... colNN, NN the
  // list's event columns.
  std::string_view rules_name, rules_text;
  const std::vector<HeaderCells>* header = nullptr;  // rows 6 to 9 from column E
  // r_ninno shows every row's dni, leaves A, B and D uncentred, merges the title and the
  // period across the list and widens C and D.
  bool variant = false;
};

// The number of event columns of `table`, the rules of `list`: its targets, which must be
// exactly col01 to colNN. Throws std::logic_error otherwise.
uint32_t event_columns(const ChildList& list, const RuleTable& table);
// The same from the list's rule table, parsed anew.
uint32_t event_columns(const ChildList& list);
// nmaxcolumnas: the identity columns and the event columns.
inline uint32_t nmaxcolumnas(const ChildList& list) { return kIdentityColumns + event_columns(list); }

// True when a record of identity number `dni` (characters 5 to 12 of its dni field) is
// passed over: blank, "01010101", "11111111", "10000000", or of value 0 read from its
// leading digits after blanks ("00000000", a text that begins with a letter).
bool skipped_identity(std::string_view dni);

// The column widths of `list`'s `ncols` sheet columns (lcampos).
std::vector<double> lcampos_widths(const ChildList& list, uint32_t ncols);

// Runs the list: the scan, the establishment names, the sheet, the workbook handed over.
// A year never imported: opendbf's message, no workbook.
void run_child_list(Session& session, const ChildList& list);

}  // namespace vok::talvero::child_lists
