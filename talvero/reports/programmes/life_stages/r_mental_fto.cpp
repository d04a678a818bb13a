/*
 * Describes a two-sheet workbook purely as data: the template, its rule table, the heading cells
 * and the blocks that carry two counting arrays to the sheets. The shared block-report runner
 * receives the function that picks the layout by year and does the rest.
 */
#include "talvero/reports/programmes/life_stages/r_mental_fto.h"

#include "rule_tables/r_mental_fto.h"

namespace vok::talvero {
namespace life_stages {
namespace {

using Text = HeaderCell::Text;
constexpr std::string_view kHoja1 = "Hoja1", kHoja2 = "Hoja2";
constexpr std::string_view m1 = "mental_act", m2 = "mental2_act";

BlockLayout layout() {
  // In each block the last two numbers are what turns an array position into a sheet position, and
  // they must agree with the range text. For "C30:Z40", row 12 + 18 = 30 and column 1 + 2 = 3,
  // which is C.
  return {"203_Reporte_Salud_Mental",
          rule_tables::r_mental_fto_name,
          rule_tables::r_mental_fto,
          {kHoja1, kHoja2},
          {{kHoja1, "C3", Text::Period}, {kHoja1, "C4", Text::Entity}, {kHoja1, "K4", Text::Criteria}},
          {
              {kHoja1, m1, 1, 4, 1, 24, "C11:Z14", 10, 2},
              {kHoja1, m1, 5, 10, 1, 24, "C16:Z21", 11, 2},
              {kHoja1, m1, 11, 11, 1, 24, "C23:Z23", 12, 2},
              {kHoja1, m1, 12, 22, 1, 24, "C30:Z40", 18, 2},
              {kHoja1, m1, 12, 22, 25, 25, "AE30:AE40", 18, 6},
              {kHoja1, m1, 23, 26, 1, 12, "C48:N51", 25, 2},
              {kHoja1, m1, 23, 26, 13, 13, "W48:W51", 25, 10},
              {kHoja2, m2, 1, 5, 1, 1, "E4:E8", 3, 4},
              {kHoja2, m2, 6, 8, 1, 2, "D14:E16", 8, 3},
              {kHoja2, m2, 9, 12, 1, 2, "O14:P17", 5, 14},
              {kHoja2, m2, 13, 13, 2, 3, "E20:F20", 7, 3},
              {kHoja2, m2, 14, 16, 1, 1, "D21:D23", 7, 3},
              {kHoja2, m2, 17, 21, 1, 2, "F28:G32", 11, 5},
              {kHoja2, m2, 22, 23, 1, 6, "D37:I38", 15, 3},
          }};
}

}  // namespace

const BlockLayout* mental_layout(int year) {
  // Built once and kept for the program's run, so the returned pointer stays valid.
  static const BlockLayout from_2013 = layout();
  return year < 2013 ? nullptr : &from_2013;
}

}  // namespace life_stages

void r_mental_fto(Session& session) { life_stages::run_block_report(session, life_stages::mental_layout); }

}  // namespace vok::talvero
