/*
 * Holds the three layouts of the report as constant tables and picks among them by era. vih_era
 * turns a year into an era, and vih_template and vih_sheets give that era's template name and
 * sheets. Each sheet pairs its header cells with blocks that move rectangles of counters to the
 * sheet. Gaps between blocks are deliberate offsets of the template, so a block can't be merged
 * with its neighbour unless both its row and column offsets agree.
 */
#include "talvero/reports/programmes/hiv/vih_sheets.h"

namespace vok::talvero {
namespace {

// "Hoja1" of 2014: array column c in sheet column c + 2.
constexpr VihBlock kHoja1_2014[] = {
    {VihArray::vih_act, 1, 1, 1, 10, {8, 3}},
    {VihArray::vih_act, 3, 7, 1, 20, {14, 3}},
    {VihArray::vih_act, 3, 7, 25, 26, {14, 27}},
    {VihArray::vih_act, 9, 14, 1, 20, {20, 3}},
    {VihArray::vih_act, 9, 14, 25, 26, {20, 27}},
    {VihArray::vih_act, 16, 16, 3, 3, {27, 5}},
    {VihArray::vih_act, 16, 16, 5, 5, {27, 7}},
    {VihArray::vih_act, 16, 16, 7, 7, {27, 9}},
    {VihArray::vih_act, 16, 16, 9, 9, {27, 11}},
    {VihArray::vih_act, 16, 16, 13, 13, {27, 15}},
    {VihArray::vih_act, 16, 16, 15, 15, {27, 17}},
    {VihArray::vih_act, 16, 16, 17, 17, {27, 19}},
    {VihArray::vih_act, 16, 16, 19, 19, {27, 21}},
    {VihArray::vih_act, 18, 19, 1, 1, {32, 3}},
    {VihArray::vih_act, 18, 19, 6, 6, {32, 8}},
    {VihArray::vih_act, 20, 23, 1, 10, {34, 3}},
    {VihArray::vih_act, 24, 32, 1, 10, {41, 3}},
    {VihArray::vih_act, 34, 46, 1, 10, {54, 3}},
    {VihArray::vih_act, 50, 55, 1, 4, {72, 3}},
    {VihArray::vih_act, 60, 60, 1, 1, {82, 3}},
    {VihArray::vih_act, 60, 60, 6, 6, {82, 8}},
};

// Most blocks put array column c in sheet column c + 3, but the offset grows where the sheet skips
// columns. In row 20, columns 2-4 go to sheet columns 5-7 and columns 5-7 to 9-11, passing over
// column 8. Columns 21-22 of rows 1-5 start at sheet column 28, so cell (3, 22) lands on row 24,
// column 29.
constexpr VihBlock kItsVih2015[] = {
    {VihArray::vih_act, 1, 1, 11, 20, {22, 14}},
    {VihArray::vih_act, 3, 4, 1, 20, {24, 4}},
    {VihArray::vih_act, 5, 5, 1, 10, {26, 4}},
    {VihArray::vih_act, 1, 5, 21, 22, {22, 28}},
    {VihArray::vih_act, 6, 8, 1, 10, {33, 4}},
    {VihArray::vih_act, 9, 10, 1, 10, {39, 4}},
    {VihArray::vih_act, 11, 11, 3, 5, {46, 6}},
    {VihArray::vih_act, 11, 11, 8, 10, {46, 11}},
    {VihArray::vih_act, 12, 12, 1, 10, {47, 4}},
    {VihArray::vih_act, 13, 15, 1, 10, {53, 4}},
    {VihArray::vih_act, 17, 18, 1, 10, {57, 4}},
    {VihArray::vih_act, 19, 19, 1, 10, {60, 4}},
    {VihArray::vih_act, 20, 20, 2, 4, {65, 5}},
    {VihArray::vih_act, 20, 20, 5, 7, {65, 9}},
    {VihArray::vih_act, 21, 21, 1, 4, {66, 4}},
    {VihArray::vih_act, 23, 24, 1, 4, {69, 4}},
    {VihArray::vih_act, 25, 25, 1, 9, {80, 4}},
    {VihArray::vih_act, 26, 26, 1, 9, {81, 4}},
    {VihArray::vih_act, 27, 27, 1, 9, {83, 4}},
    {VihArray::vih_act, 28, 28, 1, 9, {84, 4}},
    {VihArray::vih_act, 29, 29, 4, 9, {90, 7}},
    {VihArray::vih_act, 29, 29, 11, 12, {90, 17}},
    {VihArray::vih_act, 30, 32, 1, 9, {92, 4}},
    {VihArray::vih_act, 33, 34, 1, 9, {96, 4}},
    {VihArray::vih_act, 30, 31, 10, 12, {92, 16}},
    {VihArray::vih_act, 32, 32, 10, 10, {94, 16}},
    {VihArray::vih_act, 33, 33, 10, 10, {96, 16}},
    {VihArray::vih_act, 34, 34, 10, 12, {97, 16}},
    {VihArray::vih_act, 35, 38, 1, 6, {102, 4}},
    {VihArray::vih_act, 39, 41, 1, 6, {112, 4}},
    {VihArray::vih_act, 39, 41, 7, 8, {112, 12}},
    {VihArray::vih_act, 42, 42, 1, 6, {116, 4}},
    {VihArray::vih_act, 42, 42, 7, 8, {116, 12}},
};

// Blocks that start at array column 1 use sheet column c + 4 and together cover all 85 rows; the
// others place further columns beside them on the same sheet rows. Columns 5-7 leave out row 44:
// rows 38-43 go to 73-78 and row 45 to 80, the row where the block of columns 1-4 also puts it.
constexpr VihBlock kItsVih2016[] = {
    {VihArray::vih_act, 1, 10, 1, 20, {19, 5}},
    {VihArray::vih_act, 1, 9, 21, 22, {19, 29}},
    {VihArray::vih_act, 11, 16, 1, 10, {32, 5}},
    {VihArray::vih_act, 17, 22, 1, 10, {41, 5}},
    {VihArray::vih_act, 23, 28, 1, 10, {50, 5}},
    {VihArray::vih_act, 29, 34, 1, 10, {59, 5}},
    {VihArray::vih_act, 35, 37, 1, 10, {66, 5}},
    {VihArray::vih_act, 38, 46, 1, 4, {73, 5}},
    {VihArray::vih_act, 38, 43, 5, 7, {73, 10}},
    {VihArray::vih_act, 45, 46, 5, 7, {80, 10}},
    {VihArray::vih_act, 47, 52, 1, 1, {84, 5}},
    {VihArray::vih_act, 53, 61, 1, 9, {93, 5}},
    {VihArray::vih_act, 62, 70, 1, 9, {106, 5}},
    {VihArray::vih_act, 62, 70, 10, 14, {106, 17}},
    {VihArray::vih_act, 71, 78, 1, 6, {118, 5}},
    {VihArray::vih_act, 79, 85, 1, 6, {129, 5}},
    {VihArray::vih_act, 79, 85, 7, 10, {129, 13}},
};

// The whole array in two halves: row 6 ends on sheet row 20 and row 7 resumes on row 24.
constexpr VihBlock kBrigadas[] = {
    {VihArray::vih_bm, 1, 6, 1, 8, {15, 3}},
    {VihArray::vih_bm, 7, 12, 1, 8, {24, 3}},
};

// The scope names go to four cells of one column, two rows apart.
constexpr VihSheet k2014[] = {{"Hoja1", {{{4, 3}}, {{4, 14}}, {{5, 10}}, {}, {}, {}, {}}, kHoja1_2014}};
// The header cells are given by position: period, entity, criteria, scope, month, year, run date.
// An empty {} must stay in its place, or the later cells would take another text.
constexpr VihSheet k2015[] = {{"ITS-VIH", {{}, {}, {}, {{6, 3}}, {{5, 8}}, {{7, 8}}, {{120, 14}}}, kItsVih2015}};
constexpr VihSheet k2016[] = {{"ITS-VIH", {{}, {}, {}, {{6, 3}}, {{6, 9}}, {{8, 9}}, {{140, 14}}}, kItsVih2016},
                              {"Brigadas Móviles", {{}, {}, {}, {{5, 2}}, {{5, 6}}, {{7, 6}}, {}}, kBrigadas}};

}  // namespace

std::optional<VihEra> vih_era(int year) {
  if (year < 2014) return std::nullopt;
  // Every year after 2016 shares the 2016 layout, so a new layout needs a new era here, in both
  // switches below and in the rule tables.
  return year == 2014 ? VihEra::Year2014 : year == 2015 ? VihEra::Year2015 : VihEra::From2016;
}

std::string_view vih_template(VihEra era) {
  // There is no default case, so a compiler that checks enum switches can report an era that was
  // added but not handled. From2016 leaves by the last return.
  switch (era) {
    case VihEra::Year2014: return "210_Reporte_VIH_SIDA_Fto2014";
    case VihEra::Year2015: return "210_Reporte_VIH_SIDA_Fto2015";
    case VihEra::From2016: break;
  }
  return "210_Reporte_VIH_SIDA_Fto2016";
}

std::span<const VihSheet> vih_sheets(VihEra era) {
  switch (era) {
    case VihEra::Year2014: return k2014;
    case VihEra::Year2015: return k2015;
    case VihEra::From2016: break;
  }
  return k2016;
}

}  // namespace vok::talvero
