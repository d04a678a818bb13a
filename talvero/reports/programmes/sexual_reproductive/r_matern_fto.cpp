/*
 * Counts the period's records into mater_act by rule table and copies the array to the template
 * through one cell map. That map also decides, when the rules load, which targets are accepted, so
 * a target that could reach a cell off the sheet stops the load. Some targets name a fixed cell;
 * others depend on the record, whose category and staff groups travel through the pass as a
 * two-digit key and pick the row or column at counting time. zero_counters has to size the array
 * before p_ReportesX adds to it and SendExcelX reads it.
 */
#include "talvero/reports/programmes/sexual_reproductive/r_matern_fto.h"

#include <fmt/format.h>

#include <array>
#include <stdexcept>
#include <string>

#include "rule_tables/r_matern_fto.h"
#include "platform/xbase/relation_lookup.h"
#include "talvero/framework/opener.h"
#include "talvero/reports/programmes/sexual_reproductive/counter_array.h"
#include "talvero/reports/programmes/sexual_reproductive/staff_groups.h"
#include "talvero/reports/template/counting_pass.h"
#include "talvero/reports/template/template_frame.h"

namespace vok::talvero {
namespace maternal {
namespace {

// Array columns first to last, each on the sheet at its own number + shift.
std::vector<std::array<uint32_t, 2>> run(uint32_t first, uint32_t last, int32_t shift) {
  std::vector<std::array<uint32_t, 2>> out;
  // The addition is done signed so that a negative shift works: run(35, 39, -33) pairs columns 35
  // to 39 with 2 to 6.
  for (uint32_t c = first; c <= last; ++c) out.push_back({c, static_cast<uint32_t>(static_cast<int32_t>(c) + shift)});
  return out;
}
std::vector<std::array<uint32_t, 2>> joined(std::initializer_list<std::vector<std::array<uint32_t, 2>>> parts) {
  std::vector<std::array<uint32_t, 2>> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

std::vector<CellBlock> make_cell_map() {
  // Array rows count from 1, so a block with base 9 starts at sheet row 10. In the blocks marked
  // true the array rows run across the sheet: run(67, 74, -38) with base 7 puts (3,67) at row 29,
  // column 10, which is J29.
  std::vector<CellBlock> map = {
      {4, false, 9, run(2, 33, 1)},                               // C10:AH13 prenatal care
      {4, false, 20, run(35, 39, -33)},                           // B21:F24 deliveries by staff group
      {4, false, 20, {{42, 8}, {43, 9}}},                         // H21:I24 births
      {4, false, 20, {{44, 11}, {45, 12}, {46, 13}}},             // K21:M24 with lab AE
      {4, false, 20, {{47, 15}, {48, 16}, {49, 17}}},             // O21:Q24 with lab TRA
      {1, true, 22, run(50, 57, -32)},                            // W18:W25
      {1, true, 28, run(58, 66, -41)},                            // AC17:AC25
      {4, true, 7, run(67, 74, -38)},                             // H29:K36 obstetric morbidity
      {4, true, 16, run(75, 82, -46)},                            // Q29:T36
      {1, true, 25, {{144, 29}, {145, 30}, {83, 31}, {84, 32}, {85, 33}, {86, 34}, {87, 35}}},  // Z29:Z35
      {4, false, 41, {{89, 2}, {90, 3}, {91, 4}, {92, 5}, {93, 6}, {146, 7}, {147, 8}, {94, 9}}},  // B42:I45
      {4, false, 41, run(95, 98, -83)},                           // L42:O45
      {4, false, 41, run(99, 101, -81)},                          // R42:T45
      {3, false, 41, joined({run(102, 110, -79), {{149, 32}, {150, 33}}, run(111, 113, -77)})},  // W42:AJ44
      {4, false, 52, joined({run(114, 124, -112), {{151, 13}}, run(125, 135, -111), run(137, 142, -111)})},  // B53:AE56
      {2, false, 48, {{143, 35}}},                                // AI49:AI50 home visits
      {2, false, 51, {{148, 35}}},                                // AI52:AI53
  };
  // An edit that adds or drops a column changes this sum and stops the report at first use, so
  // kMappedCells has to change with the map. A wrong shift leaves the sum as it is.
  size_t cells = 0;
  for (const CellBlock& b : map) cells += b.rows * b.columns.size();
  if (cells != kMappedCells)
    throw std::logic_error(fmt::format("the maternal cell map writes {} cells, not {}", cells, kMappedCells));
  return map;
}

}  // namespace

const std::vector<CellBlock>& cell_map() {
  static const std::vector<CellBlock> map = make_cell_map();
  return map;
}

std::optional<SheetCell> sheet_cell(uint32_t row, uint32_t col) {
  // No array column stands in two blocks, so the first match is the only one. (2,35) gives row 20
  // + 2 = 22 and column 2; (1,50), in a down block, gives row 18 and column 22 + 1 = 23.
  for (const CellBlock& b : cell_map()) {
    if (row < 1 || row > b.rows) continue;
    for (const auto& [array_col, at] : b.columns)
      if (array_col == col) return b.down ? SheetCell{at, b.base + row} : SheetCell{b.base + row, at};
  }
  return std::nullopt;
}

}  // namespace maternal

namespace {

using maternal::kColumns;
using maternal::kRows;

// Targets beside the cells mater_act(ROW,COL): "categoria(4,COL)" and "categoria(3,COL)"
// count in column COL on the row of the record's category group in the four-row form (III-2,
// II-III, I-4, I-1-3) or the three-row form (I-1-3, I-4, II-III); "personal(4,COL)" in column
// COL + staff group - 1 of the four-row form's row, a record of no staff group nowhere.
constexpr size_t kByCategory4 = 1'000'000, kByCategory3 = 2'000'000, kByStaff = 3'000'000;

// True when rows 1 to `rows` have a sheet cell in each of the columns; a single gap is enough to
// refuse the target.
bool on_sheet(uint32_t rows, uint32_t first_col, uint32_t last_col) {
  for (uint32_t c = first_col; c <= last_col; ++c)
    for (uint32_t r = 1; r <= rows; ++r)
      if (!maternal::sheet_cell(r, c)) return false;
  return true;
}

// A plain cell gives its row-major place, below 640 and so far under the three offsets, which lets
// one number tell both the kind of target and its cell or column: categoria(4,12) gives 1000012
// and personal(4,35) gives 3000035. None makes the table load fail with the rule's line.
std::optional<size_t> place_of(std::string_view target) {
  using sexual_reproductive::array_cell;
  if (const auto cell = array_cell(target, "mater_act"))
    return maternal::sheet_cell((*cell)[0], (*cell)[1]) ? std::optional<size_t>(((*cell)[0] - 1) * kColumns + ((*cell)[1] - 1))
                                                        : std::nullopt;
  if (const auto cell = array_cell(target, "categoria")) {
    const auto [form, col] = *cell;
    if ((form != 3 && form != 4) || !on_sheet(form, col, col)) return std::nullopt;
    return (form == 4 ? kByCategory4 : kByCategory3) + col;
  }
  if (const auto cell = array_cell(target, "personal")) {
    const auto [form, col] = *cell;
    // Staff groups run from 1 to 5, so a hit can fall in any column from col to col + 4, and all
    // five must be on the sheet.
    if (form != 4 || !on_sheet(4, col, col + 4)) return std::nullopt;
    return kByStaff + col;
  }
  return std::nullopt;
}

const sexual_reproductive::CounterArrayRules& maternal_rules() {
  static const sexual_reproductive::CounterArrayRules rules = sexual_reproductive::compile_counter_rules(
      rule_tables::r_matern_fto_name, rule_tables::r_matern_fto, place_of);
  return rules;
}

// The record keys: the category group and the staff group as two digits.
constexpr std::string_view kKeys =
    "000102030405101112131415202122232425303132333435404142434445";

// The category group of each establec row and the staff number of each mstrpers row, found
// for a record through the relations of ladata.
class RecordPlace {
 public:
  explicit RecordPlace(Session& session)
      : ladata_(session.areas.area(kLadataArea).table()),
        establec_(ladata_, "cod_estab", session.areas.area("establec")),
        mstrpers_(ladata_, "plaza", session.areas.area("mstrpers")) {
    const dbf::Table& est = session.areas.area("establec").table();
    const dbf::Field cat = est.field("cat_estab");
    // Groups are worked out once per table row, in row order, so that key() can index them by the
    // row number a lookup returns.
    for (uint32_t r = 0; r < est.record_count(); ++r)
      category_.push_back(sexual_reproductive::category_group(est.row(r).raw(cat)));
    const dbf::Table& staff = session.areas.area("mstrpers").table();
    const dbf::Field cod_prof = staff.field("cod_prof");
    for (uint32_t r = 0; r < staff.record_count(); ++r)
      staff_number_.push_back(sexual_reproductive::staff_number(staff.row(r).raw(cod_prof)));
  }

  std::string_view key(const dbf::Row& row) const {
    const uint32_t e = establec_.find(row), p = mstrpers_.find(row);
    // A record without an establishment or staff row still gets a key, from group None or staff
    // number 0, so its hits on fixed cells are counted.
    const auto category = e == xbase::RelationLookup::kNone ? sexual_reproductive::CategoryGroup::None : category_[e];
    const int64_t number = p == xbase::RelationLookup::kNone ? 0 : staff_number_[p];
    const int group = sexual_reproductive::staff_group(number, category == sexual_reproductive::CategoryGroup::III_2);
    // Each category takes six pairs, one for each staff group from 0 to 5: category 2 with group 3
    // starts at (2 * 6 + 3) * 2 = 30, the pair "23". The view points into kKeys and so outlives
    // the call.
    return kKeys.substr((static_cast<size_t>(category) * 6 + static_cast<size_t>(group)) * 2, 2);
  }

 private:
  // Declared before the lookups because they are built from it, and members are initialised in
  // declaration order.
  const dbf::Table& ladata_;
  xbase::RelationLookup establec_, mstrpers_;
  std::vector<sexual_reproductive::CategoryGroup> category_;  // by establec row
  std::vector<int64_t> staff_number_;                         // by mstrpers row
};

// The three-row form's row of a category group: I-1-3, I-4, II-III; III-2 has none.
uint32_t three_row_form_row(uint32_t four_row_form_row) {
  // Row 4 of the four-row form, I-1-3, becomes row 1 here; III-2 and a record of no group give 0,
  // which the caller skips.
  constexpr std::array<uint32_t, 5> kRow = {0, 0, 3, 2, 1};
  return kRow[four_row_form_row];
}

class Maternal final : public TemplateReport {
 public:
  explicit Maternal(Session& session) : session_(session) {}

  std::optional<std::string> template_name(int) const override { return std::string("204_Reporte_Materno_Fto2015"); }
  void zero_counters() override { mater_act_.assign(kRows * kColumns, 0); }
  void p_ReportesX() override;
  void SendExcelX(workbook::Workbook& book, std::string_view ldescentidad, std::string_view ccriterio) override;

 private:
  Session& session_;
  // Row-major, 4 rows by 160 columns; column 1, the age rows' labels, is never written.
  std::vector<double> mater_act_;
};

void Maternal::p_ReportesX() {
  const sexual_reproductive::CounterArrayRules& rules = maternal_rules();
  const RecordPlace place(session_);
  count_by_rules(
      session_, rules.plan, [&](const dbf::Row& row) { return place.key(row); },
      [&](std::string_view key, std::span<const CountedCell> cells) {
        const uint32_t category = static_cast<uint32_t>(key[0] - '0');
        const uint32_t group = static_cast<uint32_t>(key[1] - '0');
        for (const CountedCell& cell : cells) {
          const size_t at = rules.index_of[cell.target];
          uint32_t row = 0, col = 0;
          // Fixed cells count whatever the record's groups are, so they are handled before a row
          // and column are worked out.
          if (at < kByCategory4) {
            cell.apply(mater_act_[at]);
            continue;
          }
          if (at >= kByStaff) {
            // With key "23", personal(4,35) goes to row 2, column 35 + 3 - 1 = 37, shown in D22.
            // Group 0 is sent to column 0, since the sum would otherwise name the column just left
            // of the block.
            row = category, col = group == 0 ? 0 : static_cast<uint32_t>(at - kByStaff) + group - 1;
          } else if (at >= kByCategory3) {
            row = three_row_form_row(category), col = static_cast<uint32_t>(at - kByCategory3);
          } else {
            row = category, col = static_cast<uint32_t>(at - kByCategory4);
          }
          // A zero means that the record has no place in this form; testing it first also keeps
          // the unsigned subtractions from wrapping.
          if (row != 0 && col != 0) cell.apply(mater_act_[(row - 1) * kColumns + (col - 1)]);
        }
      });
  session_.areas.area(kLadataArea).clear_filter();
}

void Maternal::SendExcelX(workbook::Workbook& book, std::string_view, std::string_view ccriterio) {
  workbook::Sheet& sheet = template_sheet(book, "Hoja1", session_.state.arch_xls);
  sheet.set_text(5, 8, session_.state._cperiodo);
  sheet.set_text(5, 19, session_.state._centinombre);
  sheet.set_text(6, 15, ccriterio);
  // Every mapped cell is written, a zero count too, with the same swap of row and column for down
  // blocks as in sheet_cell.
  for (const maternal::CellBlock& b : maternal::cell_map())
    for (const auto& [col, at] : b.columns)
      for (uint32_t r = 1; r <= b.rows; ++r) {
        const maternal::SheetCell place = b.down ? maternal::SheetCell{at, b.base + r} : maternal::SheetCell{b.base + r, at};
        sheet.set_number(place.row, place.col, mater_act_[(r - 1) * kColumns + (col - 1)]);
      }
}

}  // namespace

std::string_view r_matern_fto_rules() { return rule_tables::r_matern_fto; }

void r_matern_fto(Session& session) {
  Maternal report(session);
  run_template_report(session, report);
}

}  // namespace vok::talvero
