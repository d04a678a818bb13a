/*
 * Turns field values as stored into the register's codes and tests stored codes against their
 * lists. The functions keep no state, so they can be called in any order. The two put_ helpers
 * build page_key's fixed-width text, and the condition tests build on one another, from attended
 * to attention to valid code.
 */
#include "register/encoders.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <stdexcept>

#include "platform/dbf/compare.h"

namespace vok::reg {
namespace {

// Writes `value` right-aligned into `out` of `width`, blank-padded; '*' throughout when
// it does not fit, as the platform's number-to-text conversion does.
void put_right_aligned(char* out, size_t width, int64_t value) {
  // The longest int64_t takes 20 characters, sign included, so the conversion itself has room for
  // every value.
  char digits[24];
  auto [end, ec] = std::to_chars(digits, digits + sizeof digits, value);
  size_t length = static_cast<size_t>(end - digits);
  // Has to come before the padding: with length above width, the unsigned width - length would
  // wrap round.
  if (ec != std::errc() || length > width) {
    std::fill(out, out + width, '*');
    return;
  }
  std::fill(out, out + width - length, ' ');
  std::copy(digits, end, out + width - length);
}

// Copies `text` into `out` of `width`, blank-padded or cut.
void put_text(char* out, size_t width, std::string_view text) {
  size_t n = std::min(width, text.size());
  std::copy(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(n), out);
  std::fill(out + n, out + width, ' ');
}

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

int encoded_age(int edad, std::string_view tip_edad) {
  // Tested before the unit, so an age of 0 with a blank unit gives kEmptyAge and not
  // kUnknownAgeUnit.
  if (edad == 0) return kEmptyAge;
  if (dbf::equal_exact(tip_edad, kAgeUnitDays)) return edad;
  if (dbf::equal_exact(tip_edad, kAgeUnitMonths)) return edad + kMonthsAgeOffset;
  if (dbf::equal_exact(tip_edad, kAgeUnitYears)) return edad + kYearsAgeOffset;
  return kUnknownAgeUnit;
}

bool valid_encoded_age(int encoded) {
  // The gaps between the ranges refuse ages that belong to the next unit: 12 months encodes as 62
  // and 30 days as 30, both invalid.
  return (encoded >= 1 && encoded <= 29) || (encoded >= kMonthsAgeOffset + 1 && encoded <= kMonthsAgeOffset + 11) ||
         (encoded >= kYearsAgeOffset + 1 && encoded <= kYearsAgeOffset + 99);
}

dbf::Date record_date(int dia, int mes, int ano) { return dbf::Date::from_ymd(ano, mes, dia); }

std::string financer_code(std::string_view fi) {
  std::string_view code = dbf::trim(fi);
  // The size is compared first because the subtraction is unsigned; a text of two or more
  // characters gets no zeros.
  std::string out(code.size() < kFinancerCodeLength ? kFinancerCodeLength - code.size() : 0, '0');
  out.append(code);
  return out;
}

std::string establishment_key(int64_t registry_number) {
  // The 09 in the format below is only a minimum width, so a ten-digit number would lengthen the
  // key.
  if (registry_number < 0 || registry_number > 999'999'999) {
    throw std::out_of_range(
        fmt::format("registry number {} does not fit the nine digits of an establishment key", registry_number));
  }
  return fmt::format("{:09d}", registry_number);
}

PageKey page_key(std::string_view cod_2000, int64_t ano, int64_t mes, std::string_view nom_lote, int64_t num_pag) {
  // Widths of cod_2000, ano, mes, nom_lote and num_pag.
  constexpr size_t kCod2000 = kEstablishmentKeyLength, kAno = 4, kMes = 2, kNomLote = 3, kNumPag = 3;
  static_assert(kCod2000 + kAno + kMes + kNomLote + kNumPag == kPageKeyLength);
  PageKey key;
  // Each call moves `out` past the field before it, so the order of the calls is the key's layout:
  // the fields start at 0, 9, 13, 15 and 18.
  char* out = key.text.data();
  put_text(out, kCod2000, cod_2000);
  put_right_aligned(out += kCod2000, kAno, ano);
  put_right_aligned(out += kAno, kMes, mes);
  put_text(out += kMes, kNomLote, nom_lote);
  put_right_aligned(out += kNomLote, kNumPag, num_pag);
  return key;
}

// Valid codes and attentions are the same set, N, C and R; a new code that is no attention would
// need its own test here.
bool is_condition_code(std::string_view condition) { return counts_as_attention(condition); }

bool counts_as_attended(std::string_view condition) {
  return dbf::equal_exact(condition, kConditionNew) || dbf::equal_exact(condition, kConditionReentry);
}

bool counts_as_attention(std::string_view condition) {
  return counts_as_attended(condition) || dbf::equal_exact(condition, kConditionContinuing);
}

bool is_activity_sheet(std::string_view fichafam) {
  if (fichafam.size() < 3) return false;
  const char head[3] = {upper(fichafam[0]), upper(fichafam[1]), upper(fichafam[2])};
  const std::string_view first(head, 3);
  return std::any_of(kActivitySheetPrefixes.begin(), kActivitySheetPrefixes.end(),
                     [first](std::string_view prefix) { return prefix == first; });
}

}  // namespace vok::reg
