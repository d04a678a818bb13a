/*
 * Describes a two-sheet report as data and leaves the counting and writing to run_block_report.
 * That function is given disability_layout, which picks the layout by year. The layout names the
 * template, the rule table, the header cells and the blocks that tie ranges of array rows and
 * columns to sheet ranges.
 */
#include "talvero/reports/programmes/life_stages/r_discapacidad.h"

#include "rule_tables/r_discapacidad.h"

namespace vok::talvero {
namespace life_stages {
namespace {

using Text = HeaderCell::Text;
constexpr std::string_view kDis = "Discapacidad", kPrev = "Preventivo";
constexpr std::string_view d = "discapacidad_act", p = "preventivo_act";

// In each block the row and column bounds must match the shape of the sheet range: rows 2 to 13 by
// columns 1 to 5 fill H19:L30, 12 rows by 5 columns. The blocks cover rows 1 to 29 of d and 1 to
// 16 of p without gap or overlap.
BlockLayout layout() {
  return {"Discapacidad_2015",
          rule_tables::r_discapacidad_name,
          rule_tables::r_discapacidad,
          {kDis, kPrev},
          {{kDis, "K6", Text::Period}, {kDis, "D6", Text::Entity}, {kDis, "D8", Text::Criteria},
           {kDis, "K71", Text::RunDate}, {kPrev, "N6", Text::Period}, {kPrev, "F6", Text::Entity},
           {kPrev, "L78", Text::RunDate}},
          {
              {kDis, d, 1, 1, 1, 2, "D14:E14", 13, 3},
              {kDis, d, 2, 13, 1, 5, "H19:L30", 17, 7},
              {kDis, d, 14, 22, 1, 5, "H35:L43", 21, 7},
              {kDis, d, 23, 24, 1, 5, "H48:L49", 25, 7},
              {kDis, d, 25, 28, 1, 5, "F55:J58", 30, 5},
              {kDis, d, 29, 29, 1, 4, "G64:J64", 35, 6},
              {kPrev, p, 1, 1, 1, 1, "F18", 17, 5},
              {kPrev, p, 2, 2, 1, 4, "F25:I25", 23, 5},
              {kPrev, p, 3, 5, 1, 2, "L30:M32", 27, 11},
              {kPrev, p, 6, 6, 1, 2, "J35:K35", 29, 9},
              {kPrev, p, 7, 8, 1, 2, "J37:K38", 30, 9},
              {kPrev, p, 9, 9, 1, 2, "H41:I41", 32, 7},
              {kPrev, p, 10, 10, 1, 2, "H44:I44", 34, 7},
              {kPrev, p, 11, 11, 1, 2, "H49:I49", 38, 7},
              {kPrev, p, 12, 12, 1, 4, "J53:M53", 41, 9},
              {kPrev, p, 13, 13, 1, 8, "I57:P57", 44, 8},
              {kPrev, p, 14, 14, 1, 8, "I61:P61", 47, 8},
              {kPrev, p, 15, 15, 1, 4, "M64:P64", 49, 12},
              {kPrev, p, 16, 16, 1, 10, "G72:P72", 56, 6},
          }};
}

}  // namespace

const BlockLayout* disability_layout(int year) {
  // Built at the first call, whatever the year, and kept, so the returned pointer stays valid;
  // 2014 gives null.
  static const BlockLayout from_2015 = layout();
  return year < 2015 ? nullptr : &from_2015;
}

}  // namespace life_stages

void r_discapacidad(Session& session) { life_stages::run_block_report(session, life_stages::disability_layout); }

}  // namespace vok::talvero
