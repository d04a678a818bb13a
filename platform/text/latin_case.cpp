/*
 * Both directions share one pass over the bytes that shifts a letter by 0x20 in place, so the
 * length never changes. Bytes outside ASCII and the 0xC3 pairs pass through untouched.
 */
#include "platform/text/latin_case.h"

namespace vok::text {
namespace {

// The Latin-1 letters of one case follow 0xC3 with these second bytes; the other case's
// are 0x20 higher.
constexpr unsigned char kCapitalFirst = 0x80, kCapitalLast = 0x9E, kTimesSign = 0x97;

std::string with_case(std::string_view utf8, bool upper) {
  std::string out(utf8);
  for (size_t i = 0; i < out.size(); ++i) {
    const auto c = static_cast<unsigned char>(out[i]);
    if (upper && c >= 'a' && c <= 'z') {
      out[i] = static_cast<char>(c - 0x20);
    } else if (!upper && c >= 'A' && c <= 'Z') {
      out[i] = static_cast<char>(c + 0x20);
    } else if (c == 0xC3 && i + 1 < out.size()) {
      const auto next = static_cast<unsigned char>(out[++i]);
      // Both directions test the capital's byte. Raising é (0xC3 0xA9) gives 0x89, in range, so É
      // is written; ÷ (0xB7) gives 0x97 and ÿ (0xBF) gives 0x9F, so both stay.
      const unsigned char capital = upper ? static_cast<unsigned char>(next - 0x20) : next;
      const bool letter = capital >= kCapitalFirst && capital <= kCapitalLast && capital != kTimesSign;
      const bool other_case = upper ? next >= 0xA0 : next < 0xA0;
      if (letter && other_case) out[i] = static_cast<char>(upper ? next - 0x20 : next + 0x20);
    }
  }
  return out;
}

}  // namespace

std::string upper_latin(std::string_view utf8) { return with_case(utf8, true); }
std::string lower_latin(std::string_view utf8) { return with_case(utf8, false); }

bool equal_ignoring_latin_case(std::string_view a, std::string_view b) {
  // Case changes keep the length, so differing sizes settle it without building two copies.
  return a.size() == b.size() && lower_latin(a) == lower_latin(b);
}

}  // namespace vok::text
