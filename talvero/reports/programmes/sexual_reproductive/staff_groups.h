#pragma once
// What the maternal-perinatal and the delivery reports read of a record's establishment and
// staff: the category group of the establishment and the staff group of the staff number.

#include <cstdint>
#include <string_view>

namespace vok::talvero::sexual_reproductive {

// The staff number of a staff record's cod_prof: its leading whole number, leading blanks
// skipped; 0 for "00", a blank code or one that begins with no digit.
int64_t staff_number(std::string_view cod_prof);

// The staff group (1 to 5) of a staff number; 0 when it is in none. In a report's first
// establishment block (`first_block`) 45 and 51 join group 2.
int staff_group(int64_t number, bool first_block);

// The establishment-category groups, numbered as the four-row form's rows.
enum class CategoryGroup : uint8_t { None = 0, III_2 = 1, II_III = 2, I_4 = 3, I_1_3 = 4 };
// The group of cat_estab, its blanks trimmed, compared whole and case-sensitively.
CategoryGroup category_group(std::string_view cat_estab);

}  // namespace vok::talvero::sexual_reproductive
