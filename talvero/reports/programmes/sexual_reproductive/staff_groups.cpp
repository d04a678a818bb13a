/*
 * Sorts staff numbers and establishment categories into report groups by scanning two small
 * constant tables. A staff code goes through staff_number() first and the number then goes to
 * staff_group(), while category_group() works directly on the category text. No state is kept
 * between calls, and input that matches no entry gives 0 or None.
 */
#include "talvero/reports/programmes/sexual_reproductive/staff_groups.h"

#include <array>

#include "platform/dbf/compare.h"
#include "register/care_record.h"

namespace vok::talvero::sexual_reproductive {
namespace {

struct StaffBand {
  int64_t from, to;
  int group;
};
// Both ends of a band belong to it. The bands do not overlap, so their order does not affect the
// result; 32, 33 and 40 to 45 lie in none.
constexpr std::array<StaffBand, 9> kStaffGroups = {{
    {19, 19, 1},
    {1, 18, 2}, {20, 22, 2},
    {23, 23, 3}, {48, 48, 3},
    {24, 31, 4}, {46, 47, 4}, {49, 50, 4},
    {34, 39, 5},
}};

struct Category {
  std::string_view text;
  CategoryGroup group;
};
constexpr std::array<Category, 10> kCategories = {{
    {"III-2", CategoryGroup::III_2},
    {"II-1", CategoryGroup::II_III}, {"II-E", CategoryGroup::II_III}, {"II-2", CategoryGroup::II_III},
    {"III-1", CategoryGroup::II_III}, {"III-E", CategoryGroup::II_III},
    {"I-4", CategoryGroup::I_4},
    {"I-1", CategoryGroup::I_1_3}, {"I-2", CategoryGroup::I_1_3}, {"I-3", CategoryGroup::I_1_3},
}};

}  // namespace

int64_t staff_number(std::string_view cod_prof) { return reg::leading_whole_number(cod_prof); }

int staff_group(int64_t number, bool first_block) {
  // Must come before the scan: 45 and 51 are in no band, so outside the first block they fall
  // through to 0.
  if (first_block && (number == 45 || number == 51)) return 2;
  for (const StaffBand& b : kStaffGroups)
    if (b.from <= number && number <= b.to) return b.group;
  return 0;
}

CategoryGroup category_group(std::string_view cat_estab) {
  const std::string_view text = dbf::trim(cat_estab);
  for (const Category& c : kCategories)
    if (c.text == text) return c.group;
  return CategoryGroup::None;
}

}  // namespace vok::talvero::sexual_reproductive
