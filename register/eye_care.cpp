#include "register/eye_care.h"

#include <algorithm>
#include <array>

namespace vok::reg {
namespace {

constexpr std::array<std::string_view, 28> kEyeCareProcedures = {
    "65855", "66170", "66180", "66761", "66820", "66821", "66850", "66982", "67005", "67227",
    "71010", "76510", "76516", "80063", "82565", "82947", "85027", "92100", "92225", "92235",
    "92250", "92275", "93000", "99015", "99173", "99201", "99203", "99283"};
// Kept in order: a record's six codes are looked up in it for every record of a month.
static_assert(std::is_sorted(kEyeCareProcedures.begin(), kEyeCareProcedures.end()));

}  // namespace

bool is_eye_care_code(std::string_view code) {
  if (code.size() >= 2 && code[0] == 'H' && code[1] >= '0' && code[1] <= '5') return true;
  if (code.size() < 5) return false;
  const std::string_view first5 = code.substr(0, 5);
  return std::binary_search(kEyeCareProcedures.begin(), kEyeCareProcedures.end(), first5);
}

}  // namespace vok::reg
