/*
 * Turns the settings into lines of text and back. for_each_setting is the one list of names and
 * members; saving, restoring and setting by name all walk it, and overloads on the member's type
 * pick the type word, the encoding and the decoding. Restoring starts from the defaults and
 * overwrites a member only once its text has been decoded in full, so a bad line costs only its
 * own value, or its pair's.
 */
#include "talvero/shell/settings_file.h"

#include <fmt/format.h>

#include <charconv>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "platform/dbf/atomic_file.h"
#include "platform/files/resolve.h"

namespace vok::talvero {
namespace {

constexpr std::string_view kHeader = "# talvero settings: name type value\n";
constexpr std::string_view kEmptyDate = "empty";

// Calls visit(name, member) for every saved setting, in the order of the file.
template <class S, class Visit>
void for_each_setting(S& s, Visit&& visit) {
  // The names are the keys looked up in the file: after a renaming, the value saved under the old
  // name is ignored and the default returns. A member not visited here is neither saved nor
  // restored.
  visit("_vmpathvokdat", s._vmpathvokdat);
  visit("_vmnivel", s._vmnivel);
  visit("_vmentorno", s._vmentorno);
  visit("_vmtipoestablecimiento", s._vmtipoestablecimiento);
  visit("_vmservicio", s._vmservicio);
  visit("_vmambitoeess", s._vmambitoeess);
  visit("_vmfechaini", s._vmfechaini);
  visit("_vmfechafin", s._vmfechafin);
  visit("_vmgrupoetareo", s._vmgrupoetareo);
  // The array counts from 0, the names from 1: index 0 is saved as _vmgrupoetareo1, index 8 as
  // _vmgrupoetareo9.
  for (size_t i = 0; i < s._vmgrupoetareoN.size(); ++i) {
    visit(fmt::format("_vmgrupoetareo{}", i + 1), s._vmgrupoetareoN[i]);
  }
  visit("_vmgrupoprofesional", s._vmgrupoprofesional);
  visit("_vmpersonal", s._vmpersonal);
  visit("_vmgrupomedicos", s._vmgrupomedicos);
  visit("_vmfinanciador", s._vmfinanciador);
  visit("_vmgrupoetnico", s._vmgrupoetnico);
  visit("_vmetnia", s._vmetnia);
}

// --- writing ---

std::string_view type_name(const std::string&) { return "text"; }
std::string_view type_name(int) { return "number"; }
std::string_view type_name(const dbf::Date&) { return "date"; }
// Needs its own overload: a bool would otherwise promote to int and be saved as a number.
std::string_view type_name(bool) { return "logical"; }

std::string encode(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    // Where char is signed, bytes from 0x80 up are negative; the cast makes them 128 to 255 for
    // the range test and the two hex digits. A line feed becomes \x0A, so a text can't break its
    // line in two.
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte >= 0x20 && byte <= 0x7e) {
      out += c;
    } else {
      out += fmt::format("\\x{:02X}", byte);
    }
  }
  out += '"';
  return out;
}
std::string encode(int number) { return std::to_string(number); }
std::string encode(const dbf::Date& date) {
  // This word is not ten characters long, so the date decode refuses it and a restore gives both
  // dates of the period their defaults.
  if (date.empty()) return std::string(kEmptyDate);
  return fmt::format("{:04}-{:02}-{:02}", date.year(), date.month(), date.day());
}
std::string encode(bool flag) { return flag ? "true" : "false"; }

// --- reading ---

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The whole text must be the number: "12a", "+5", an empty text and a value too large for int all
// give nullopt. A leading minus is accepted.
std::optional<int> parse_int(std::string_view text) {
  int value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Undoes encode for a text. `out` is assigned only at the end, so a refused value leaves the
// member as it was.
bool decode(std::string_view value, std::string& out) {
  // The length test keeps a lone quote, both first and last character, from passing as a pair; two
  // quotes alone are the empty text.
  if (value.size() < 2 || value.front() != '"' || value.back() != '"') return false;
  value = value.substr(1, value.size() - 2);
  std::string text;
  for (size_t i = 0; i < value.size(); ++i) {
    const char c = value[i];
    if (c == '"') return false;  // a quote inside must be escaped
    if (c != '\\') {
      text += c;
      continue;
    }
    // A backslash with nothing after it: the closing quote was itself escaped, so the text never
    // ended.
    if (++i == value.size()) return false;
    if (value[i] == '"' || value[i] == '\\') {
      text += value[i];
    } else if (value[i] == 'x' && i + 2 < value.size() && hex_digit(value[i + 1]) >= 0 &&
               hex_digit(value[i + 2]) >= 0) {
      // For \x41 this gives 4 * 16 + 1 = 65, the letter A; the loop's own step then passes the
      // last digit.
      text += static_cast<char>(hex_digit(value[i + 1]) * 16 + hex_digit(value[i + 2]));
      i += 2;
    } else {
      return false;
    }
  }
  out = std::move(text);
  return true;
}
bool decode(std::string_view value, int& out) {
  const auto number = parse_int(value);
  if (!number) return false;
  out = *number;
  return true;
}
bool decode(std::string_view value, dbf::Date& out) {
  if (value.size() != 10 || value[4] != '-' || value[7] != '-') return false;
  const auto year = parse_int(value.substr(0, 4));
  const auto month = parse_int(value.substr(5, 2));
  const auto day = parse_int(value.substr(8, 2));
  if (!year || !month || !day) return false;
  const dbf::Date date = dbf::Date::from_ymd(*year, *month, *day);
  if (date.empty()) return false;
  out = date;
  return true;
}
bool decode(std::string_view value, bool& out) {
  if (value != "true" && value != "false") return false;
  out = value == "true";
  return true;
}

// A value as a person types it on a command line: text as it stands, dates day-month-year.
bool decode_typed(std::string_view value, std::string& out) {
  out = value;
  return true;
}
bool decode_typed(std::string_view value, int& out) { return decode(value, out); }
bool decode_typed(std::string_view value, dbf::Date& out) {
  if (value.size() != 10 || value[2] != '-' || value[5] != '-') return false;
  // Reorders the parts for the date decode: "15-08-2019" becomes "2019-08-15".
  const std::string iso = fmt::format("{}-{}-{}", value.substr(6, 4), value.substr(3, 2), value.substr(0, 2));
  return decode(iso, out);
}
bool decode_typed(std::string_view value, bool& out) {
  if (value == ".T." || value == ".t.") value = "true";
  if (value == ".F." || value == ".f.") value = "false";
  return decode(value, out);
}

// Both parts stay text until restore_settings meets the member they belong to, whose type picks
// the decode.
struct SavedValue {
  std::string type;
  std::string value;
};

std::string_view trim_blanks(std::string_view s) {
  const auto first = s.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(" \t\r") - first + 1);
}

// Splits "name type value" at the first two runs of blanks; false for fewer than three parts.
bool split_line(std::string_view line, std::string_view& name, SavedValue& saved) {
  const auto name_end = line.find_first_of(" \t");
  if (name_end == std::string_view::npos) return false;
  name = line.substr(0, name_end);
  // Only the first two gaps split the line, so blanks inside the value survive: `_vmgrupoetareo1
  // text "ETAPAS DE VIDA"` keeps all three words.
  const std::string_view rest = trim_blanks(line.substr(name_end));
  const auto type_end = rest.find_first_of(" \t");
  if (type_end == std::string_view::npos) return false;
  saved.type = rest.substr(0, type_end);
  saved.value = trim_blanks(rest.substr(type_end));
  return true;
}

std::map<std::string, SavedValue, std::less<>> read_lines(const std::filesystem::path& file) {
  std::map<std::string, SavedValue, std::less<>> lines;
  std::ifstream in(files::resolve(file), std::ios::binary);
  if (!in) return lines;
  std::string line;
  while (std::getline(in, line)) {
    const std::string_view text = trim_blanks(line);
    if (text.empty() || text.front() == '#') continue;
    std::string_view name;
    SavedValue saved;
    // A later line replaces an earlier one before either is decoded; if the later value proves
    // unreadable, the default is used, not the earlier value.
    if (split_line(text, name, saved)) lines.insert_or_assign(std::string(name), std::move(saved));
  }
  return lines;
}

}  // namespace

Settings default_settings(int current_year) {
  Settings s;
  s._vmfechaini = dbf::Date::from_ymd(current_year, 1, 1);
  s._vmfechafin = dbf::Date::from_ymd(current_year, 12, 31);
  return s;
}

Settings restore_settings(const std::filesystem::path& file, int current_year) {
  const Settings defaults = default_settings(current_year);
  Settings s = defaults;
  const auto lines = read_lines(file);
  std::set<std::string, std::less<>> restored;
  for_each_setting(s, [&](const std::string& name, auto& member) {
    const auto it = lines.find(name);
    if (it == lines.end() || it->second.type != type_name(member)) return;
    // A failed decode leaves the default in place. `restored` notes what really came from the
    // file, which the values can't tell, since a saved value may equal its default.
    if (decode(it->second.value, member)) restored.insert(name);
  });
  const auto has = [&](std::string_view name) { return restored.count(name) > 0; };
  // The scope chain is kept only with a valid level: a file with level 12 and a readable chain
  // gets both defaults.
  if (!has("_vmnivel") || !has("_vmentorno") || s._vmnivel < 1 || s._vmnivel > 11) {
    s._vmnivel = defaults._vmnivel;
    s._vmentorno = defaults._vmentorno;
  }
  if (!has("_vmfechaini") || !has("_vmfechafin")) {
    s._vmfechaini = defaults._vmfechaini;
    s._vmfechafin = defaults._vmfechafin;
  }
  return s;
}

bool set_setting(Settings& settings, std::string_view name, std::string_view value) {
  bool known = false, read = false;
  for_each_setting(settings, [&](const std::string& setting, auto& member) {
    if (setting != name) return;
    known = true;
    // A value that fails to decode leaves the member untouched.
    read = decode_typed(value, member);
  });
  return known && read;
}

void save_settings(const std::filesystem::path& file, const Settings& settings) {
  std::string text(kHeader);
  for_each_setting(settings, [&](const std::string& name, const auto& member) {
    text += fmt::format("{} {} {}\n", name, type_name(member), encode(member));
  });
  // The text is complete in memory before the file is opened, and the old file is replaced only at
  // commit.
  dbf::AtomicFile out(files::resolve(file));
  out.write(text);
  out.commit();
}

}  // namespace vok::talvero
