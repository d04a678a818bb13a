/*
 * Holds two complete layouts for the same three sheets and picks one by the year in which the
 * period ends. Each layout ties a rule table to the template it was laid out for, so rules,
 * heading cells and blocks have to change together. The shared block-report runner takes the
 * selecting function and works from the layout it returns.
 */
#include "talvero/reports/programmes/life_stages/r_no_trans.h"

#include "rule_tables/r_no_trans_2016.h"
#include "rule_tables/r_no_trans_2017.h"

namespace vok::talvero {
namespace life_stages {
namespace {

using Text = HeaderCell::Text;
// The names serve both the heading cells and the blocks, so a sheet renamed in the template is
// changed here once for both layouts.
constexpr std::string_view kValoracion = "Valoración", kHta = "HTA", kDm = "DM";

BlockLayout layout_2016() {
  // The last two numbers of a block are added to the array row and column to give the sheet cell.
  // The row shift can be negative: array row 30 - 1 = 29 and column 1 + 9 = 10 give J29. Rows 22
  // and 29 of "valoracion" belong to no block, so the runs on either side of them must stay
  // separate. The headings of "DM" sit one row lower than those of "HTA".
  return {"Reporte_No_Trasmisibles_2016",
          rule_tables::r_no_trans_2016_name,
          rule_tables::r_no_trans_2016,
          {kValoracion, kHta, kDm},
          {{kValoracion, "K5", Text::Period}, {kValoracion, "D5", Text::Entity}, {kValoracion, "D7", Text::Criteria},
           {kHta, "J5", Text::Period}, {kHta, "C5", Text::Entity}, {kHta, "C7", Text::Criteria},
           {kDm, "J6", Text::Period}, {kDm, "C6", Text::Entity}, {kDm, "C8", Text::Criteria}},
          {
              {kValoracion, "valoracion", 1, 10, 1, 2, "D12:E21", 11, 3},
              {kValoracion, "valoracion", 11, 21, 1, 3, "J12:L22", 1, 9},
              {kValoracion, "valoracion", 23, 28, 1, 1, "D25:D30", 2, 3},
              {kValoracion, "valoracion", 30, 32, 1, 3, "J29:L31", -1, 9},
              {kHta, "hta", 1, 4, 1, 5, "D12:H15", 11, 3},
              {kHta, "hta", 5, 8, 1, 5, "D17:H20", 12, 3},
              {kHta, "hta", 9, 12, 1, 6, "E25:J28", 16, 4},
              {kHta, "hta", 13, 16, 1, 6, "E30:J33", 17, 4},
              {kHta, "hta", 17, 20, 1, 6, "E35:J38", 18, 4},
              {kHta, "hta", 21, 24, 1, 6, "E40:J43", 19, 4},
              {kHta, "hta", 25, 28, 1, 6, "D49:I52", 24, 3},
              {kHta, "hta", 29, 32, 1, 6, "D58:I61", 29, 3},
              {kHta, "hta", 33, 35, 1, 2, "C66:D68", 33, 2},
              {kHta, "hta", 36, 39, 1, 6, "D74:I77", 38, 3},
              {kHta, "hta", 40, 48, 1, 6, "D83:I91", 43, 3},
              {kDm, "dm", 1, 4, 1, 6, "D14:I17", 13, 3},
              {kDm, "dm", 5, 9, 1, 6, "D22:I26", 17, 3},
              {kDm, "dm", 10, 39, 1, 6, "D31:I60", 21, 3},
          }};
}

// Only "Valoración" takes header cells in this layout.
BlockLayout layout_2017() {
  // The array names are the same as in the 2016 layout but their rows mean different cells: "hta"
  // row 5 goes to sheet row 17 there and to 5 + 10 = 15 here. A block therefore can't be copied
  // from one layout to the other without checking its shifts.
  return {"Reporte_No_Trasmisibles_2017",
          rule_tables::r_no_trans_2017_name,
          rule_tables::r_no_trans_2017,
          {kValoracion, kHta, kDm},
          {{kValoracion, "E5", Text::Period}, {kValoracion, "E7", Text::Entity}, {kValoracion, "E9", Text::Criteria}},
          {
              {kValoracion, "valoracion", 1, 17, 1, 6, "E12:J28", 11, 4},
              {kValoracion, "valoracion", 18, 21, 1, 6, "E32:J35", 14, 4},
              {kValoracion, "valoracion", 22, 24, 1, 6, "E39:J41", 17, 4},
              {kValoracion, "valoracion", 25, 25, 1, 6, "E44:J44", 19, 4},
              {kHta, "hta", 1, 3, 1, 6, "E7:J9", 6, 4},
              {kHta, "hta", 4, 5, 1, 6, "E14:J15", 10, 4},
              {kHta, "hta", 6, 7, 1, 6, "E21:J22", 15, 4},
              {kHta, "hta", 8, 8, 1, 6, "E28:J28", 20, 4},
              {kHta, "hta", 9, 9, 1, 6, "E32:J32", 23, 4},
              {kHta, "hta", 10, 14, 1, 6, "E36:J40", 26, 4},
              {kHta, "hta", 15, 18, 1, 6, "E46:J49", 31, 4},
              {kHta, "hta", 19, 24, 1, 2, "D55:E60", 36, 3},
              {kDm, "dm", 1, 6, 1, 6, "E8:J13", 7, 4},
              {kDm, "dm", 7, 10, 1, 6, "E18:J21", 11, 4},
              {kDm, "dm", 11, 14, 1, 6, "E25:J28", 14, 4},
              {kDm, "dm", 15, 18, 1, 6, "E33:J36", 18, 4},
              {kDm, "dm", 19, 24, 1, 6, "E41:J46", 22, 4},
              {kDm, "dm", 25, 29, 1, 6, "E51:J55", 26, 4},
              {kDm, "dm", 30, 33, 1, 6, "E60:J63", 30, 4},
          }};
}

}  // namespace

const BlockLayout* no_trans_layout(int year) {
  // Both layouts are built on the first call, whichever year is asked for, and live until the
  // program ends, so callers may keep the pointer. 2016 gives the first layout and 2017 the
  // second.
  static const BlockLayout before_2017 = layout_2016(), from_2017 = layout_2017();
  return year < 2017 ? &before_2017 : &from_2017;
}

}  // namespace life_stages

void r_no_trans(Session& session) { life_stages::run_block_report(session, life_stages::no_trans_layout); }

}  // namespace vok::talvero
