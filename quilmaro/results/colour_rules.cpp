/*
 * Turns the text rule table into colour rules and then works out the colour for a given row and
 * column. parse_colour_rules goes line by line, and parse_line multiplies each line out into one
 * ColourRule per table, cell and slot. CellColours resolves the field names against an open table
 * and files the rules by column. Rules keep the order of the text throughout, and the first that
 * holds wins. Mistakes in the text throw while parsing, whereas fields a table lacks are tolerated
 * when attaching.
 */
#include "quilmaro/results/colour_rules.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <set>
#include <stdexcept>


namespace vok::quilmaro {

// The rule table's text, embedded at build time from colour_rules.txt.
extern const std::string_view kColourRulesText;

namespace {

// The limit is also written out in cells(), as the range "1-6" and in the error text, so a change
// must reach all three places.
constexpr int kSlots = 6;

// The words are views into the caller's text and must not outlive it. No word is empty, so callers
// may read its first character unchecked.
std::vector<std::string_view> words(std::string_view text) {
  std::vector<std::string_view> out;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    const size_t start = i;
    while (i < text.size() && text[i] != ' ' && text[i] != '\t') ++i;
    if (i > start) out.push_back(text.substr(start, i - start));
  }
  return out;
}

// A type of its own lets parse_colour_rules catch just these errors and add the line number.
struct LineError : std::invalid_argument {
  using std::invalid_argument::invalid_argument;
};

int number(std::string_view text) {
  int value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be used up: "12a" stops early, an empty text or an overflow sets ec, and
  // "-3" parses but is refused as negative.
  if (ec != std::errc() || end != text.data() + text.size() || value < 0)
    throw LineError(fmt::format("\"{}\" is no number", text));
  return value;
}

// "n" or "n-m": the numbers it names.
std::vector<int> numbers(std::string_view text) {
  const size_t dash = text.find('-');
  if (dash == std::string_view::npos) return {number(text)};
  const int first = number(text.substr(0, dash)), last = number(text.substr(dash + 1));
  if (last < first) throw LineError(fmt::format("the range \"{}\" is empty", text));
  std::vector<int> out;
  for (int n = first; n <= last; ++n) out.push_back(n);
  return out;
}

// A name with its braces worked out for the slot `slot` (0: the cell has none): "{k}",
// "{k+5}", "{k-1}" name one slot, "{1-6}" several.
std::vector<std::string> expand(std::string_view token, int slot) {
  // Just the first pair of braces is worked out. With slot 2, "a{k+5}b" becomes "a7b", while
  // "a{1-3}" becomes a1, a2 and a3 whatever the slot.
  const size_t open = token.find('{');
  if (open == std::string_view::npos) return {std::string(token)};
  const size_t close = token.find('}', open);
  if (close == std::string_view::npos) throw LineError(fmt::format("\"{}\" lacks its closing brace", token));
  const std::string_view inside = token.substr(open + 1, close - open - 1);
  const std::string_view before = token.substr(0, open), after = token.substr(close + 1);
  std::vector<int> values;
  if (!inside.empty() && inside[0] == 'k') {
    if (slot == 0) throw LineError(fmt::format("\"{}\" names a slot, but the cell has none", token));
    int offset = 0;
    if (inside.size() > 1) {
      if (inside[1] != '+' && inside[1] != '-') throw LineError(fmt::format("\"{}\" is no slot", token));
      offset = number(inside.substr(2)) * (inside[1] == '-' ? -1 : 1);
    }
    values = {slot + offset};
  } else {
    values = numbers(inside);
  }
  std::vector<std::string> out;
  for (const int v : values) out.push_back(fmt::format("{}{}{}", before, v, after));
  return out;
}

// A cell token: the (field, slot) pairs it stands for; "{k}" is every slot.
std::vector<std::pair<std::string, int>> cells(std::string_view token) {
  // Slot 0 marks a cell without braces, for which expand() refuses "{k}". "a{2-3}" gives (a2, 2)
  // and (a3, 3), so each cell carries the slot for its condition.
  const size_t open = token.find('{');
  if (open == std::string_view::npos) return {{std::string(token), 0}};
  const size_t close = token.find('}', open);
  if (close == std::string_view::npos) throw LineError(fmt::format("\"{}\" lacks its closing brace", token));
  const std::string_view inside = token.substr(open + 1, close - open - 1);
  const std::vector<int> slots = inside == "k" ? numbers("1-6") : numbers(inside);
  std::vector<std::pair<std::string, int>> out;
  for (const int k : slots) {
    if (k < 1 || k > kSlots) throw LineError(fmt::format("\"{}\" names a slot other than 1 to 6", token));
    out.emplace_back(fmt::format("{}{}{}", token.substr(0, open), k, token.substr(close + 1)), k);
  }
  return out;
}

Rgb colour(std::string_view text) {
  int parts[3];
  size_t start = 0;
  for (int i = 0; i < 3; ++i) {
    // The third part runs to the end of the text, so a fourth number falls inside it: in "1,2,3,4"
    // it is "3,4", which number() refuses.
    const size_t comma = i < 2 ? text.find(',', start) : text.size();
    if (comma == std::string_view::npos) throw LineError(fmt::format("\"{}\" is no colour", text));
    parts[i] = number(text.substr(start, comma - start));
    if (parts[i] > 255) throw LineError(fmt::format("\"{}\" is no colour", text));
    start = comma + 1;
  }
  return {static_cast<uint8_t>(parts[0]), static_cast<uint8_t>(parts[1]), static_cast<uint8_t>(parts[2])};
}

// The condition's words, for the cell of slot `slot`, into `rule`.
void condition(const std::vector<std::string_view>& w, int slot, ColourRule& rule) {
  if (w.empty()) throw LineError("the condition is missing");
  const std::string_view kind = w[0];
  if (kind == "flag") {
    rule.condition = ColourCondition::Flag;
    for (size_t i = 1; i < w.size(); ++i) {
      // A word starting with a digit names numbered flags: "7-9" gives t_error007, t_error008 and
      // t_error009. Other words are field names for expand().
      if (std::isdigit(static_cast<unsigned char>(w[i][0]))) {
        for (const int n : numbers(w[i])) rule.fields.push_back(fmt::format("t_error{:03}", n));
      } else {
        for (std::string& name : expand(w[i], slot)) rule.fields.push_back(std::move(name));
      }
    }
    if (rule.fields.empty()) throw LineError("\"flag\" names no flag");
  } else if (kind == "error") {
    rule.condition = ColourCondition::Error;
    size_t i = 1;
    for (; i < w.size() && w[i] != "at"; ++i)
      for (const int n : numbers(w[i])) rule.values.push_back(n);
    if (rule.values.empty()) throw LineError("\"error\" names no error number");
    // For slot 2, "error 4 12-13 at a {k}" gives the values 4, 12 and 13, the field a and slot 2.
    // A range in the slot's place expands to several names and is refused.
    if (i < w.size()) {
      if (i + 3 != w.size()) throw LineError("\"at\" takes a field and a slot");
      rule.fields.emplace_back(w[i + 1]);
      const std::vector<std::string> s = expand(w[i + 2], slot);
      if (s.size() != 1) throw LineError("\"at\" takes one slot");
      rule.slot = number(s[0]);
    }
  } else if (kind == "modulo") {
    if (w.size() != 2) throw LineError("\"modulo\" takes one value");
    rule.condition = ColourCondition::Modulo;
    rule.values = {number(w[1])};
  } else if (kind == "differ") {
    if (w.size() != 3) throw LineError("\"differ\" takes two fields");
    rule.condition = ColourCondition::Differ;
    rule.fields = {std::string(w[1]), std::string(w[2])};
  } else {
    throw LineError(fmt::format("\"{}\" is no condition", kind));
  }
  // CellColours keeps these values as bits of a 64-bit mask, so 63 is the highest that fits. Flag
  // numbers become field names and need no such limit.
  if (rule.condition == ColourCondition::Error || rule.condition == ColourCondition::Modulo)
    for (const int v : rule.values)
      if (v > 63) throw LineError(fmt::format("{} is above 63", v));
}

void parse_line(std::string_view line, std::vector<ColourRule>& out, int number_of_line) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  for (size_t bar; (bar = line.find('|', start)) != std::string_view::npos; start = bar + 1)
    parts.push_back(line.substr(start, bar - start));
  parts.push_back(line.substr(start));
  if (parts.size() != 4) throw LineError("a rule has four parts: tables | cells | condition | colour");
  const std::vector<std::string_view> tables = words(parts[0]), cell_words = words(parts[1]),
                                      condition_words = words(parts[2]);
  if (tables.empty() || cell_words.empty()) throw LineError("a rule names its tables and its cells");
  const std::vector<std::string_view> colour_words = words(parts[3]);
  if (colour_words.size() != 1) throw LineError("a rule ends with one colour, red,green,blue");
  const Rgb rgb = colour(colour_words[0]);
  for (const std::string_view table : tables)
    for (const std::string_view token : cell_words)
      for (auto& [cell, slot] : cells(token)) {
        // The condition is parsed anew for each cell because {k} depends on its slot. Two tables
        // and the cell "a{k}" make 12 rules with the same line number.
        ColourRule rule;
        rule.table = std::string(table);
        rule.cell = cell;
        condition(condition_words, slot, rule);
        rule.colour = rgb;
        rule.line = number_of_line;
        out.push_back(std::move(rule));
      }
}

}  // namespace

std::vector<ColourRule> parse_colour_rules(std::string_view text) {
  std::vector<ColourRule> out;
  int line_number = 0;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    // Without a further line break, end is the text's size and start moves past it, which ends the
    // loop.
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    ++line_number;
    start = end + 1;
    // words() does not split at '\r', so it would stick to the colour and number() would refuse
    // it.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const std::vector<std::string_view> w = words(line);
    if (w.empty() || w[0][0] == '#') continue;
    try {
      parse_line(line, out, line_number);
    } catch (const LineError& e) {
      throw std::invalid_argument(fmt::format("colour rules, line {}: {}", line_number, e.what()));
    }
  }
  return out;
}

const std::vector<ColourRule>& colour_rules() {
  // Built on the first call and kept, so the reference stays valid. If parsing throws, nothing is
  // kept and the next call parses again.
  static const std::vector<ColourRule> rules = parse_colour_rules(kColourRulesText);
  return rules;
}

CellColours::CellColours(const std::vector<ColourRule>& rules, std::string_view table_name, const dbf::Table& table) {
  columns_.resize(table.fields().size());
  std::set<size_t> named;
  const auto of_table = [&](const ColourRule& r) { return dbf::same_field_name(r.table, table_name); };
  // The named columns are collected in a pass of their own, so a "*" rule skips them even when it
  // stands earlier in the text.
  for (const ColourRule& r : rules)
    if (of_table(r) && r.cell != "*")
      if (const auto f = table.find_field(r.cell)) named.insert(f->index);
  for (const ColourRule& r : rules) {
    if (!of_table(r)) continue;
    Compiled c{r.condition, {}, 0, false, r.slot, false, r.colour};
    for (const int v : r.values) c.values |= uint64_t{1} << v;
    for (const std::string& name : r.fields) {
      const std::optional<dbf::Field> f = table.find_field(name);
      if (f) {
        c.fields.push_back(*f);
      } else if (r.condition != ColourCondition::Flag) {
        c.never = true;  // a flag the table lacks is 0; any other field makes the rule void
      }
    }
    // Worked out before num_error goes in front below. holds() relies on the resulting order:
    // num_error at index 0, the slot field at 1.
    c.slot_field = r.condition == ColourCondition::Error && !r.fields.empty();
    if (r.condition == ColourCondition::Modulo) {
      if (const auto f = table.find_field("modulo")) {
        c.fields = {*f};
      } else {
        c.never = true;
      }
    }
    if (r.condition == ColourCondition::Error) {
      if (const auto f = table.find_field("num_error")) {
        c.fields.insert(c.fields.begin(), *f);
      } else {
        c.never = true;
      }
    }
    if (r.cell == "*") {
      for (size_t i = 0; i < columns_.size(); ++i)
        if (!named.contains(i)) columns_[i].push_back(c);
    } else if (const auto f = table.find_field(r.cell)) {
      columns_[f->index].push_back(std::move(c));
    }
  }
}

bool CellColours::holds(const Compiled& rule, const dbf::Row& row) {
  // Tested first, because such a rule may lack the fields that the cases below index.
  if (rule.never) return false;
  // The bounds come before the shift, which is undefined for negative counts or 64 and above; a
  // row's number outside 0 to 63 matches nothing.
  const auto in_values = [&](int64_t v) { return v >= 0 && v < 64 && (rule.values >> v & 1) != 0; };
  switch (rule.condition) {
    case ColourCondition::Flag:
      // If the table lacks all the rule's flags, the list is empty and any_of gives false.
      return std::any_of(rule.fields.begin(), rule.fields.end(),
                         [&](const dbf::Field& f) { return row.integer(f) == 1; });
    case ColourCondition::Error:
      return in_values(row.integer(rule.fields[0])) && (!rule.slot_field || row.integer(rule.fields[1]) == rule.slot);
    case ColourCondition::Modulo:
      return in_values(row.integer(rule.fields[0]));
    case ColourCondition::Differ:
      return row.number(rule.fields[0]) != row.number(rule.fields[1]);
  }
  return false;
}

std::optional<Rgb> CellColours::colour(const dbf::Row& row, size_t column) const {
  if (!has_rules(column)) return std::nullopt;
  // Where two rules hold, the one from the earlier line decides.
  for (const Compiled& rule : columns_[column])
    if (holds(rule, row)) return rule.colour;
  return ui::kWhite;
}

}  // namespace vok::quilmaro
