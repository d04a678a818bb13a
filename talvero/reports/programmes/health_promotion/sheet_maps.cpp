/*
 * Ties the report's twelve counter arrays to the cells of its template sheets. sheet_maps gives
 * the sheets of an era; each names its array by position in kArrays, and its ranges move
 * rectangles of array cells to the sheet with their shape unchanged. counter_arrays gives the name
 * and size behind each position. The data is constant and lasts as long as the program, so the
 * returned spans stay valid.
 */
#include "talvero/reports/programmes/health_promotion/sheet_maps.h"

#include <array>

namespace vok::talvero::health_promotion {
namespace {

// The order matters: k2016 points at positions 0 to 3 and k2018 at 4 to 11, so an array inserted
// or moved here needs those indexes changed with it.
constexpr std::array<CounterArray, 12> kArrays = {{
    {"bralto_act", 147, 12}, {"pcomun", 112, 32}, {"vsana", 53, 16}, {"otras", 16, 10},
    {"pp001", 55, 16},       {"pp002", 46, 8},    {"pp016", 30, 8},  {"pp017", 84, 16},
    {"pp018", 62, 8},        {"pp024", 15, 8},    {"pp131", 22, 6},  {"ppotras", 93, 20},
}};

// Array rows r1-r2, columns c1-c2 to the sheet from row `row`, column `col`.
constexpr CellRange at(uint32_t r1, uint32_t r2, uint32_t c1, uint32_t c2, uint32_t row, uint32_t col) {
  return {r1, r2, c1, c2, row, col};
}

// One array row can be split over the sheet. Row 11 has its column 1 at sheet row 38, column 17,
// its columns 2-8 on row 48 from column 10, and its columns 10-12 on row 48 from column 19.
constexpr CellRange kPP001[] = {
    at(1, 4, 1, 1, 20, 8),     at(1, 4, 2, 7, 20, 10),    at(1, 4, 8, 8, 20, 16),    at(5, 6, 1, 1, 30, 8),
    at(5, 6, 2, 4, 30, 10),    at(7, 10, 1, 1, 38, 8),    at(7, 10, 2, 8, 38, 10),   at(11, 12, 1, 1, 38, 17),
    at(7, 8, 10, 12, 38, 19),  at(13, 13, 1, 1, 48, 8),   at(11, 11, 2, 8, 48, 10),  at(14, 14, 1, 1, 48, 17),
    at(11, 11, 10, 12, 48, 19), at(12, 15, 2, 12, 55, 9), at(16, 16, 1, 2, 64, 9),   at(17, 20, 1, 4, 68, 9),
    at(21, 22, 1, 4, 75, 9),   at(23, 26, 1, 4, 80, 9),   at(27, 28, 1, 2, 86, 9),   at(29, 31, 1, 2, 95, 9),
    at(32, 35, 1, 2, 100, 9),  at(36, 38, 1, 2, 106, 9),  at(39, 39, 1, 2, 114, 9),  at(40, 42, 1, 2, 117, 9),
    at(43, 44, 1, 2, 124, 9),  at(45, 47, 1, 2, 128, 9),  at(48, 48, 1, 2, 138, 9),  at(49, 49, 1, 2, 144, 9),
    at(50, 50, 1, 2, 151, 9),  at(51, 52, 1, 1, 157, 9),  at(53, 53, 1, 2, 164, 9),  at(54, 54, 1, 1, 169, 9),
    at(55, 55, 1, 1, 174, 9),
};

constexpr CellRange kPP002[] = {
    at(1, 2, 1, 3, 19, 7),     at(3, 4, 1, 1, 28, 7),     at(5, 5, 1, 2, 40, 7),     at(6, 6, 1, 2, 45, 7),
    at(7, 7, 1, 6, 51, 7),     at(8, 14, 1, 2, 57, 8),    at(15, 21, 1, 4, 72, 8),   at(22, 25, 1, 4, 89, 8),
    at(26, 32, 1, 4, 101, 8),  at(33, 35, 1, 4, 115, 8),  at(36, 38, 1, 8, 126, 8),  at(39, 40, 1, 3, 135, 8),
    at(41, 46, 1, 2, 142, 8),
};

// Row 23, which the rules count beside row 22, follows it on the sheet.
constexpr CellRange kPP016[] = {
    at(1, 3, 1, 1, 19, 7),     at(4, 6, 1, 1, 29, 7),     at(7, 8, 1, 4, 40, 7),     at(9, 10, 1, 4, 48, 7),
    at(11, 11, 1, 4, 60, 7),   at(12, 12, 1, 4, 68, 7),   at(13, 13, 1, 8, 77, 7),   at(14, 14, 1, 4, 84, 7),
    at(15, 16, 1, 8, 94, 7),   at(17, 17, 1, 8, 106, 7),  at(18, 20, 1, 8, 117, 7),  at(21, 21, 1, 4, 127, 7),
    at(22, 22, 1, 4, 136, 7),  at(23, 23, 1, 4, 137, 7),
};

// Ranges are either 16 or 10 columns wide; in the narrow ones array columns 11-16 have no sheet
// cell. Array cell (41, 10) falls in the range 39-46 and goes to row 123 + 2 = 125, column 9 + 9 =
// 18.
constexpr CellRange kPP017[] = {
    at(1, 2, 1, 16, 19, 9),    at(3, 4, 1, 16, 22, 9),    at(5, 6, 1, 10, 29, 9),    at(7, 8, 1, 10, 32, 9),
    at(9, 9, 1, 16, 44, 9),    at(10, 10, 1, 10, 49, 9),  at(11, 11, 1, 16, 54, 9),  at(12, 12, 1, 10, 59, 9),
    at(13, 13, 1, 16, 65, 9),  at(14, 14, 1, 10, 70, 9),  at(15, 16, 1, 16, 75, 9),  at(17, 18, 1, 10, 81, 9),
    at(19, 24, 1, 16, 90, 9),  at(25, 30, 1, 10, 99, 9),  at(31, 38, 1, 16, 109, 9), at(39, 46, 1, 10, 123, 9),
    at(47, 50, 1, 16, 139, 9), at(51, 54, 1, 10, 147, 9), at(55, 58, 1, 16, 161, 9), at(59, 62, 1, 10, 173, 9),
    at(63, 63, 1, 16, 186, 8), at(64, 64, 1, 10, 191, 8), at(65, 66, 1, 16, 198, 9), at(67, 68, 1, 10, 205, 9),
    at(69, 74, 1, 16, 215, 9), at(75, 80, 1, 10, 225, 9), at(81, 82, 1, 16, 236, 9), at(83, 84, 1, 10, 242, 9),
};

constexpr SheetMap k2016[] = {
    {"Educación_Salud", 0, {}},
    {"Particip_Comunitaria", 1, {}},
    {"Vida_Sana", 2, {}},
    {"Otras Actividades", 3, {}},
};

constexpr SheetMap k2018[] = {
    {"PP001", 4, kPP001},
    {"PP002", 5, kPP002},
    {"PP016", 6, kPP016},
    {"PP017", 7, kPP017},
    {"PP018", 8, {}},
    {"PP024", 9, {}},
    {"PP131", 10, {}},
    {"OTRAS ACTIVIDADES DE PROMOCION", 11, {}},
};

}  // namespace

std::span<const CounterArray> counter_arrays() { return kArrays; }

std::span<const SheetMap> sheet_maps(int era) {
  // Any era other than 2016 gets the 2018 sheets, also the 0 that era_of gives for years before
  // 2012, so the caller has to rule that out first.
  if (era == 2016) return k2016;
  return k2018;
}

}  // namespace vok::talvero::health_promotion
