/*
 * Turns short text descriptions into field values of a dbf record. parse_pairs and split_row cut a
 * line into texts, and set_from_text looks up the field in the table, reads the text by the
 * field's type and stores it. apply_pairs and apply_slots both end in set_from_text, so its checks
 * hold for them too. Mistakes leave through fail as std::invalid_argument, and the record then
 * keeps the values stored before the mistake.
 */
#include "tests/support/line_format.h"

#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <stdexcept>

#include "platform/dbf/numeric.h"
#include "register/care_record.h"

namespace vok::fixtures {
namespace {

using reg::kSlots;
// The cuts in apply_slots (1 + 6 + 3) add up to this width and are written out there, so the two
// must change together.
constexpr size_t kSlotWidth = reg::kItemLength;

[[noreturn]] void fail(const std::string& what) { throw std::invalid_argument(what); }

// The whole text has to be used up: "12x" stops at the x and is refused. from_chars ignores the
// locale, so the decimal sign is a point, and it skips no leading blanks.
double read_number(std::string_view name, std::string_view value) {
  double v = 0;
  const char* end = value.data() + value.size();
  auto [ptr, ec] = std::from_chars(value.data(), end, v);
  if (ec != std::errc() || ptr != end) fail(fmt::format("{}: '{}' is not a number", name, value));
  return v;
}

dbf::Date read_date(std::string_view name, std::string_view value) {
  int y = 0, m = 0, d = 0;
  const char* p = value.data();
  const char* end = p + value.size();
  // Reads one number at p and moves p past it, and past the dash if one is due. The digit count
  // must match exactly, so "2019-3-05" fails at the month.
  auto part = [&](int& out, size_t digits, bool dash) {
    auto [next, ec] = std::from_chars(p, end, out);
    bool ok = ec == std::errc() && static_cast<size_t>(next - p) == digits;
    p = next;
    if (ok && dash) ok = p < end && *p++ == '-';
    return ok;
  };
  const bool ok = part(y, 4, true) && part(m, 2, true) && part(d, 2, false) && p == end;
  const dbf::Date date = ok ? dbf::Date::from_ymd(y, m, d) : dbf::Date();
  // One test serves both a text of the wrong shape and an empty date from from_ymd.
  if (date.empty()) fail(fmt::format("{}: '{}' is no date YYYY-MM-DD", name, value));
  return date;
}

void set_number(dbf::RecordBuffer& record, const dbf::Field& f, std::string_view name, std::string_view value) {
  const double v = read_number(name, value);
  // An asterisk in the formatted text marks a number too wide for the field, such as 100 in
  // N(2,0). Checking first turns it into an error instead of a stored value.
  if (dbf::str(v, f.length, f.decimals).find('*') != std::string::npos) {
    fail(fmt::format("{}: {} does not fit N({},{})", name, value, f.length, f.decimals));
  }
  // Whole values go in as integers; a fraction such as 1.5 takes the other path even in a field
  // without decimals.
  if (f.decimals == 0 && std::trunc(v) == v) {
    record.set_integer(f, static_cast<int64_t>(v));
  } else {
    record.set_number(f, v);
  }
}

}  // namespace

// For example, "dia=15 desc='LIMA NORTE' dni=" gives dia with 15, desc with LIMA NORTE and dni
// with an empty text. Repeated names are kept, in order.
std::vector<std::pair<std::string, std::string>> parse_pairs(std::string_view line) {
  std::vector<std::pair<std::string, std::string>> pairs;
  size_t i = 0;
  auto at_blank = [&] { return i < line.size() && line[i] == ' '; };
  while (true) {
    while (at_blank()) ++i;
    if (i == line.size()) break;
    const size_t key_start = i;
    while (i < line.size() && line[i] != '=' && line[i] != ' ') ++i;
    // Catches a word without "=", at a blank or at the end of the line, and a "=" with no name
    // before it.
    if (i == line.size() || line[i] != '=' || i == key_start) {
      fail(fmt::format("expected field=value at '{}'", line.substr(key_start, i - key_start)));
    }
    std::string key(line.substr(key_start, i - key_start));
    ++i;
    std::string value;
    if (i < line.size() && line[i] == '\'') {
      // There is no escape, so a quoted value can't itself contain a single quote.
      const size_t close = line.find('\'', i + 1);
      if (close == std::string_view::npos) fail(fmt::format("{}: quote not closed", key));
      value = line.substr(i + 1, close - i - 1);
      i = close + 1;
      if (i < line.size() && !at_blank()) fail(fmt::format("{}: text after the closing quote", key));
    } else {
      const size_t start = i;
      while (i < line.size() && line[i] != ' ') ++i;
      value = line.substr(start, i - start);
    }
    pairs.emplace_back(std::move(key), std::move(value));
  }
  return pairs;
}

// Gives one value more than there are bars: "A||B" gives A, an empty text and B, and an empty row
// gives one empty value.
std::vector<std::string> split_row(std::string_view row) {
  std::vector<std::string> values;
  size_t start = 0;
  while (true) {
    const size_t bar = row.find('|', start);
    values.emplace_back(row.substr(start, bar == std::string_view::npos ? bar : bar - start));
    if (bar == std::string_view::npos) return values;
    start = bar + 1;
  }
}

void set_from_text(const dbf::Table& table, dbf::RecordBuffer& record, std::string_view name, std::string_view value) {
  const std::optional<dbf::Field> found = table.find_field(name);
  if (!found) fail(fmt::format("no field '{}'", name));
  const dbf::Field& f = *found;
  // Comes before the switch, so an empty value blanks a field of whatever type, even one the
  // switch refuses.
  if (value.empty()) {
    record.set_raw(f, std::string(f.length, ' '));
    return;
  }
  switch (f.type) {
    case dbf::type::Character: {
      const std::string bytes = dbf::from_utf8(value, table.codepage());
      // Measured after conversion, since the width counts stored bytes: "Ñ" is two bytes in UTF-8
      // but one in CP1252.
      if (bytes.size() > f.length) fail(fmt::format("{}: '{}' is longer than C({})", name, value, f.length));
      record.set_text(f, bytes);
      return;
    }
    case dbf::type::Numeric:
    case dbf::type::Float:
      set_number(record, f, name, value);
      return;
    case dbf::type::Date:
      record.set_date(f, read_date(name, value));
      return;
    case dbf::type::Logical:
      if (value != "T" && value != "F") fail(fmt::format("{}: '{}' is neither T nor F", name, value));
      record.set_logical(f, value == "T");
      return;
    default:
      fail(fmt::format("{}: fields of type {} are not written from text", name, f.type));
  }
}

// Pairs are applied from left to right, so a later pair for the same field wins.
void apply_pairs(const dbf::Table& table, dbf::RecordBuffer& record, std::string_view line) {
  for (const auto& [name, value] : parse_pairs(line)) set_from_text(table, record, name, value);
}

// "DZ001  1  " as the first slot puts "D" in diagnost1, "Z001  " in codigo1 and "1  " in labconf1.
// A shorter text is padded first, which keeps the cuts in range, and slots beyond those given are
// not touched.
void apply_slots(const dbf::Table& table, dbf::RecordBuffer& record, const std::vector<std::string>& slots) {
  if (slots.size() > kSlots) fail(fmt::format("{} slots given, a record has {}", slots.size(), kSlots));
  for (size_t k = 0; k < slots.size(); ++k) {
    if (slots[k].size() > kSlotWidth) fail(fmt::format("slot '{}' is longer than {} characters", slots[k], kSlotWidth));
    std::string text = slots[k];
    text.resize(kSlotWidth, ' ');
    const std::string_view t = text;
    set_from_text(table, record, fmt::format("diagnost{}", k + 1), t.substr(0, 1));
    set_from_text(table, record, fmt::format("codigo{}", k + 1), t.substr(1, 6));
    set_from_text(table, record, fmt::format("labconf{}", k + 1), t.substr(7, 3));
  }
}

}  // namespace vok::fixtures
