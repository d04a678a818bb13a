/*
 * Holds the cell maps of three report layouts as constant tables and the functions that choose
 * among them. A year is first turned into an era, and the era then selects the template, the
 * sheets and the array that a rule's letter stands for. The spans and names handed out point at
 * constants that last for the whole program. A change to a map also changes which rule targets are
 * accepted, because the rule tables are checked against it.
 */
#include "talvero/reports/programmes/oral_health/bucal_layouts.h"

namespace vok::talvero {
namespace {

using A = BucalArray;

// Periods ending in 2015 or before: "Hoja1" from bucal_ppr. Row 40 is not written, and J9,
// between the two runs of row 1, is the template's.
constexpr CellBlock kHoja1[] = {
    {A::bucal_ppr, 1, 1, 1, 5, {9, 5}},     {A::bucal_ppr, 1, 1, 6, 8, {9, 11}},
    {A::bucal_ppr, 2, 8, 1, 10, {13, 6}},   {A::bucal_ppr, 9, 13, 1, 10, {23, 6}},
    {A::bucal_ppr, 14, 15, 1, 10, {31, 6}}, {A::bucal_ppr, 16, 25, 1, 20, {36, 8}},
    {A::bucal_ppr, 26, 35, 1, 5, {49, 5}},  {A::bucal_ppr, 36, 39, 1, 5, {62, 5}},
    {A::bucal_ppr, 41, 42, 1, 10, {72, 6}}, {A::bucal_ppr, 43, 44, 1, 10, {77, 6}},
};

// 2016: "VOK-SBUCAL" from bucal_ppr and "VOK-PSE" from bucal_pse.
constexpr CellBlock kSbucal2016[] = {
    {A::bucal_ppr, 1, 1, 1, 7, {10, 6}},    {A::bucal_ppr, 1, 1, 8, 10, {10, 16}},
    {A::bucal_ppr, 2, 8, 1, 16, {15, 7}},   {A::bucal_ppr, 9, 15, 1, 16, {26, 7}},
    {A::bucal_ppr, 16, 25, 1, 12, {36, 7}}, {A::bucal_ppr, 26, 28, 1, 3, {49, 5}},
    {A::bucal_ppr, 29, 32, 1, 6, {55, 6}},  {A::bucal_ppr, 33, 34, 1, 10, {65, 7}},
    {A::bucal_ppr, 35, 36, 1, 10, {70, 7}}, {A::bucal_ppr, 37, 37, 1, 6, {77, 6}},
    {A::bucal_ppr, 37, 37, 7, 12, {77, 13}},
};
// Row 5 goes to two sheet rows: its columns 1, 4 and 7 to row 26, the others with rows 6
// and 7 to rows 23 to 25.
constexpr CellBlock kPse2016[] = {
    {A::bucal_pse, 1, 1, 1, 3, {10, 7}},    {A::bucal_pse, 2, 4, 1, 6, {15, 8}},
    {A::bucal_pse, 5, 7, 2, 3, {23, 9}},    {A::bucal_pse, 5, 7, 5, 6, {23, 12}},
    {A::bucal_pse, 5, 7, 8, 9, {23, 15}},   {A::bucal_pse, 5, 5, 1, 1, {26, 8}},
    {A::bucal_pse, 5, 5, 4, 4, {26, 11}},   {A::bucal_pse, 5, 5, 7, 7, {26, 14}},
    {A::bucal_pse, 8, 9, 1, 6, {33, 8}},    {A::bucal_pse, 10, 11, 1, 4, {38, 8}},
    {A::bucal_pse, 12, 13, 1, 6, {48, 11}}, {A::bucal_pse, 14, 15, 1, 6, {51, 11}},
};

// 2017 and later: "VOK-SBUCAL" from bucal_2017; columns 19 and 20 of rows 16 to 29 are not
// written.
constexpr CellBlock kSbucal2017[] = {
    {A::bucal_2017, 1, 1, 1, 9, {12, 6}},    {A::bucal_2017, 1, 1, 10, 12, {12, 18}},
    {A::bucal_2017, 2, 8, 1, 20, {17, 7}},   {A::bucal_2017, 9, 15, 1, 20, {28, 7}},
    {A::bucal_2017, 16, 29, 1, 18, {38, 8}}, {A::bucal_2017, 30, 35, 1, 2, {56, 5}},
    {A::bucal_2017, 36, 37, 1, 10, {66, 7}}, {A::bucal_2017, 38, 39, 1, 10, {71, 7}},
    {A::bucal_2017, 40, 40, 1, 6, {78, 6}},  {A::bucal_2017, 40, 40, 7, 12, {78, 13}},
};

constexpr BucalSheet kBefore2016[] = {{"Hoja1", {3, 7}, {4, 7}, {5, 7}, SheetCell{80, 5}, kHoja1}};
// The order here is the order of writing. The second sheet has no cell for the run date, hence the
// empty optional.
constexpr BucalSheet kYear2016[] = {
    {"VOK-SBUCAL", {3, 10}, {4, 10}, {5, 10}, SheetCell{79, 7}, kSbucal2016},
    {"VOK-PSE", {3, 10}, {4, 10}, {5, 10}, std::nullopt, kPse2016},
};
constexpr BucalSheet kFrom2017[] = {{"VOK-SBUCAL", {5, 10}, {6, 10}, {7, 10}, SheetCell{80, 9}, kSbucal2017}};

}  // namespace

BucalEra bucal_era(int year_of_period_end) {
  // Each year has an era: 2015 and anything earlier take the first, 2016 stands alone, and 2017
  // and anything later take the last.
  if (year_of_period_end <= 2015) return BucalEra::Before2016;
  return year_of_period_end == 2016 ? BucalEra::Year2016 : BucalEra::From2017;
}

std::string_view bucal_template(BucalEra era) {
  // The first template carries 2014 in its name although it serves periods up to the end of 2015.
  // The last era leaves the switch and is answered by the final return, so each path gives a name.
  switch (era) {
    case BucalEra::Before2016: return "209_Reporte_Bucal_Fto2014_PpR";
    case BucalEra::Year2016: return "209_Reporte_Bucal_Fto2016_PpR";
    case BucalEra::From2017: break;
  }
  return "209_Reporte_Bucal_Fto2017_PpR";
}

BucalArraySize bucal_array_size(BucalArray array) {
  // The sizes are larger than what the maps write: the mapped cells of bucal_pse end at row 15,
  // column 9, and those of the other two at column 20. A cell can thus be inside its array and
  // still reach no sheet, so a size check alone doesn't prove that a count is reported.
  return array == BucalArray::bucal_pse ? BucalArraySize{15, 10} : BucalArraySize{80, 32};
}

std::optional<BucalArray> bucal_array_of(BucalEra era, char letter) {
  // The same letter means a different array from 2017 on, so a target can't be resolved without
  // its era. "p" in a 2015 or 2017 table gives no array, which callers have to treat as a bad
  // target.
  if (letter == 'r') return era == BucalEra::From2017 ? BucalArray::bucal_2017 : BucalArray::bucal_ppr;
  if (letter == 'p' && era == BucalEra::Year2016) return BucalArray::bucal_pse;
  return std::nullopt;
}

std::span<const BucalSheet> bucal_sheets(BucalEra era) {
  switch (era) {
    case BucalEra::Before2016: return kBefore2016;
    case BucalEra::Year2016: return kYear2016;
    case BucalEra::From2017: break;
  }
  return kFrom2017;
}

}  // namespace vok::talvero
