/*
 * Builds sorted in-memory indexes over a table and finds keys in them by binary search. An
 * expression is parsed once into parts with resolved fields; each indexed row then gets a key of
 * fixed width in one buffer, positions are sorted, and keys and row numbers are copied out in that
 * order as two parallel arrays. Saving writes the arrays behind a small header, and loading checks
 * size, key and row count before accepting them. The searches depend on the keys staying sorted
 * bytewise and equally wide.
 */
#include "platform/dbf/index.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstring>
#include <fstream>

#include "platform/dbf/atomic_file.h"
#include "platform/dbf/file_io.h"
#include "platform/dbf/compare.h"
#include "platform/dbf/numeric.h"

namespace vok::dbf {
namespace fs = std::filesystem;
namespace {

constexpr char kMagic[8] = {'V', 'O', 'K', 'I', 'D', 'X', '0', '1'};

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return out;
}

// Top-level "+" separated parts of an expression.
std::vector<std::string_view> split_parts(std::string_view text) {
  std::vector<std::string_view> parts;
  int depth = 0;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '(') ++depth;
    if (text[i] == ')') --depth;
    // A plus inside parentheses belongs to an argument, so only depth 0 splits: "a+str(b,4)" gives
    // "a" and "str(b,4)".
    if (text[i] == '+' && depth == 0) {
      parts.push_back(trim(text.substr(start, i - start)));
      start = i + 1;
    }
  }
  // The text after the last plus is a part too, so an empty expression gives one empty part rather
  // than none.
  parts.push_back(trim(text.substr(start)));
  return parts;
}

int parse_small_int(std::string_view s, const fs::path& path, std::string_view expr) {
  s = trim(s);
  // Digits only, at most three: signs and decimal points are refused, and stoi() can't overflow.
  if (s.empty() || s.size() > 3 || !std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; }))
    throw TableError(path, fmt::format("la clave del índice \"{}\" tiene un número mal escrito \"{}\"", expr, s));
  return std::stoi(std::string(s));
}

// Low byte first whatever the machine's own order: 0x0102 is stored as 02 01 00 00.
void put_u32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// Moves pos past the four bytes it reads. It checks no bounds itself; load() compares the data
// size with the header before relying on it.
uint32_t get_u32(const std::string& in, size_t& pos) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(static_cast<unsigned char>(in[pos + static_cast<size_t>(i)])) << (8 * i);
  pos += 4;
  return v;
}

}  // namespace

KeyExpression KeyExpression::parse(std::string_view text, const Table& table) {
  KeyExpression k;
  // The views split off below point into this string, so it must not change during the loop. The
  // finished parts keep only fields and numbers, no views.
  k.text_ = std::string(trim(text));
  for (std::string_view part : split_parts(k.text_)) {
    Part p;
    const size_t open = part.find('(');
    if (open == std::string_view::npos) {
      p.kind = Part::Kind::Raw;
      p.field = table.field(part);
      p.width = p.field.length;
    } else {
      if (part.back() != ')') throw TableError(table.path(), fmt::format("la clave del índice \"{}\" está mal escrita", text));
      const std::string fn = lower(trim(part.substr(0, open)));
      // Leaves out the closing parenthesis: in "str(ano,4)" open is 3 and the size 10, so the 5
      // characters "ano,4" remain.
      std::string_view args = part.substr(open + 1, part.size() - open - 2);
      std::vector<std::string_view> a;
      for (size_t start = 0;;) {
        const size_t comma = args.find(',', start);
        a.push_back(trim(args.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start)));
        if (comma == std::string_view::npos) break;
        start = comma + 1;
      }
      p.field = table.field(a[0]);
      if (fn == "str" && (a.size() == 2 || a.size() == 3)) {
        p.kind = Part::Kind::Str;
        p.width = static_cast<uint16_t>(parse_small_int(a[1], table.path(), text));
        p.decimals = a.size() == 3 ? static_cast<uint8_t>(parse_small_int(a[2], table.path(), text)) : 0;
      } else if (fn == "dtos" && a.size() == 1) {
        p.kind = Part::Kind::Dtos;
        p.width = 8;
      } else if (fn == "upper" && a.size() == 1) {
        p.kind = Part::Kind::Upper;
        p.width = p.field.length;
      } else if (fn == "left" && a.size() == 2) {
        p.kind = Part::Kind::Left;
        // A count beyond the field is cut to its width, so the key never takes bytes of the next
        // field: left(f,20) on 7 bytes gives 7.
        p.width = static_cast<uint16_t>(std::min<int>(parse_small_int(a[1], table.path(), text), p.field.length));
      } else {
        throw TableError(table.path(), fmt::format("la clave del índice \"{}\" usa la función desconocida {}", text, fn));
      }
    }
    // left(f,0) and str(f,0) end here. Past this check every part adds at least one byte, so a
    // parsed key is never 0 bytes long.
    if (p.width == 0) throw TableError(table.path(), fmt::format("la clave del índice \"{}\" tiene una parte vacía", text));
    k.length_ += p.width;
    k.parts_.push_back(p);
  }
  return k;
}

// Each part fills exactly its width, which puts it at the same place in every key; bytewise
// comparison depends on that. The row must have the layout the expression was parsed against.
void KeyExpression::build(const Row& row, char* out) const {
  for (const Part& p : parts_) {
    switch (p.kind) {
      case Part::Kind::Raw:
      case Part::Kind::Left:
      // A date field is stored as YYYYMMDD already, so dtos() is a plain copy, and left() differs
      // from a raw field only in its smaller width.
      case Part::Kind::Dtos: std::memcpy(out, row.data() + p.field.offset, p.width); break;
      case Part::Kind::Str: format_number(row.number(p.field), p.width, p.decimals, out); break;
      case Part::Kind::Upper:
        for (uint16_t i = 0; i < p.width; ++i) {
          const char c = row.data()[p.field.offset + i];
          out[i] = c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
        }
        break;
    }
    out += p.width;
  }
}

std::string KeyExpression::key_of(const Row& row) const {
  std::string k(length_, ' ');
  build(row, k.data());
  return k;
}

Index Index::build(const Table& table, std::string_view expression, const IndexOptions& options) {
  return build(table, KeyExpression::parse(expression, table), options);
}

Index Index::build(const Table& table, const KeyExpression& key, const IndexOptions& options) {
  const size_t klen = key.key_length();
  std::string keys;
  std::vector<uint32_t> rows;
  keys.reserve(static_cast<size_t>(table.record_count()) * klen);
  rows.reserve(table.record_count());
  table.scan([&](const Row& r) {
    if (options.where && !options.where(r)) return;
    const size_t at = keys.size();
    // Growing may move the buffer, so the address to write to is taken afterwards; base below is
    // taken only after the scan for the same reason.
    keys.resize(at + klen);
    key.build(r, keys.data() + at);
    rows.push_back(r.recno());
  });
  std::vector<uint32_t> pos(rows.size());
  // Sorting 4-byte positions spares moving whole keys around; position i stands for the key at i *
  // klen and for rows[i].
  for (uint32_t i = 0; i < pos.size(); ++i) pos[i] = i;
  const char* base = keys.data();
  // Positions follow file order, so a stable sort keeps ties in file order.
  std::stable_sort(pos.begin(), pos.end(), [&](uint32_t a, uint32_t b) {
    // memcmp() compares unsigned bytes, so bytes above 127 sort after ASCII. The searches compare
    // the same way and would miss keys if the two differed.
    return std::memcmp(base + static_cast<size_t>(a) * klen, base + static_cast<size_t>(b) * klen, klen) < 0;
  });
  Index ix;
  ix.key_ = key;
  ix.unique_ = options.unique;
  ix.table_rows_ = table.record_count();
  ix.keys_.reserve(keys.size());
  ix.order_.reserve(rows.size());
  for (uint32_t p : pos) {
    const std::string_view k(base + static_cast<size_t>(p) * klen, klen);
    // Equal keys are neighbours after the sort, in file order, so comparing with the last kept key
    // leaves the earliest row: rows 2, 5 and 9 with one key leave 2.
    if (options.unique && !ix.order_.empty() && k == ix.key_at(ix.order_.size() - 1)) continue;
    ix.keys_.append(k);
    ix.order_.push_back(rows[p]);
  }
  return ix;
}

// load() reads the pieces back in exactly this order: magic, six 32-bit numbers, key text, keys,
// row numbers. A change here needs the same change there.
void Index::save(const fs::path& path, Durability durability) const {
  std::string out(kMagic, sizeof kMagic);
  put_u32(out, 1);  // format version
  put_u32(out, unique_ ? 1 : 0);
  put_u32(out, table_rows_);
  put_u32(out, static_cast<uint32_t>(key_.key_length()));
  put_u32(out, static_cast<uint32_t>(order_.size()));
  put_u32(out, static_cast<uint32_t>(key_.text().size()));
  out += key_.text();
  out += keys_;
  for (uint32_t r : order_) put_u32(out, r);
  detail::write_new_file(path, out, durability);
}

Index Index::load(const fs::path& path, const Table& table) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw TableError(path, "no existe el archivo de índice");
  std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto bad = [&](const std::string& why) { return TableError(path, "el archivo de índice está dañado: " + why); };
  // The 24 bytes are the six 32-bit numbers, so the header reads below stay inside the data.
  if (data.size() < sizeof kMagic + 24 || std::memcmp(data.data(), kMagic, sizeof kMagic) != 0)
    throw bad("no es un archivo de índice de este programa");
  size_t pos = sizeof kMagic;
  if (get_u32(data, pos) != 1) throw bad("versión desconocida");
  const bool unique = get_u32(data, pos) != 0;
  const uint32_t rows = get_u32(data, pos);
  const uint32_t klen = get_u32(data, pos);
  const uint32_t entries = get_u32(data, pos);
  const uint32_t text_len = get_u32(data, pos);
  // Each entry takes klen bytes plus 4 for its row number: 3 entries with klen 10 need 42 bytes
  // after the key text. The reads below rely on this match.
  if (static_cast<uint64_t>(pos) + text_len + static_cast<uint64_t>(entries) * (klen + 4ull) != data.size())
    throw bad("su tamaño no corresponde a sus entradas");
  Index ix;
  ix.key_ = KeyExpression::parse(std::string_view(data).substr(pos, text_len), table);
  pos += text_len;
  // The expression is resolved against the table's present fields. If one has changed width, the
  // stored keys would no longer line up with newly built ones.
  if (ix.key_.key_length() != klen) throw bad("su clave ya no corresponde a los campos de la tabla");
  if (rows != table.record_count())
    throw TableError(path, fmt::format("el índice no está al día: se hizo para {} registros y la tabla tiene {}", rows,
                                       table.record_count()));
  ix.unique_ = unique;
  ix.table_rows_ = rows;
  ix.keys_ = data.substr(pos, static_cast<size_t>(entries) * klen);
  pos += static_cast<size_t>(entries) * klen;
  ix.order_.resize(entries);
  for (uint32_t i = 0; i < entries; ++i) {
    ix.order_[i] = get_u32(data, pos);
    // Row numbers count from 0, so one equal to the row count is already outside.
    if (ix.order_[i] >= rows) throw bad("una entrada señala más allá de los registros de la tabla");
  }
  return ix;
}

Index Index::load_or_rebuild(const fs::path& path, const Table& table, std::string_view expression,
                             const IndexOptions& options) {
  try {
    Index ix = load(path, table);
    // A readable file made for another key or uniqueness is rebuilt too. Only outer blanks are
    // ignored: a difference in case or inner spacing counts as another key.
    if (ix.key_.text() == trim(expression) && ix.unique_ == options.unique) return ix;
  } catch (const TableError&) {
    // missing, damaged or stale: rebuilt below
  }
  Index ix = build(table, expression, options);
  ix.save(path);
  return ix;
}

namespace {

// Compares a stored key with `key` blank-padded to the stored length, without copying.
int compare_padded(std::string_view stored, std::string_view key) {
  // Reads key.size() bytes of both, so the key must not be longer than the stored one; seek() cuts
  // it first.
  const int head = std::memcmp(stored.data(), key.data(), key.size());
  if (head != 0) return head;
  // The rest of the stored key is held against blanks: stored "AB  " equals "AB", while "ABC " is
  // greater.
  for (size_t i = key.size(); i < stored.size(); ++i)
    if (stored[i] != ' ') return static_cast<unsigned char>(stored[i]) < ' ' ? -1 : 1;
  return 0;
}

}  // namespace

std::optional<size_t> Index::seek(std::string_view key) const {
  const size_t klen = key_.key_length();
  if (key.size() > klen) {
    // Surplus characters may only be blanks: with 3-byte keys "ABC  " is cut to "ABC", while
    // "ABCD" can match nothing.
    if (!trim_right(key.substr(klen)).empty()) return std::nullopt;
    key = key.substr(0, klen);
  }
  // Keys before lo are smaller than the key and those from hi on are not, so the loop ends on the
  // first of several equal keys.
  size_t lo = 0, hi = order_.size();
  while (lo < hi) {
    const size_t mid = (lo + hi) / 2;
    if (compare_padded(key_at(mid), key) < 0) lo = mid + 1;
    else hi = mid;
  }
  if (lo < order_.size() && compare_padded(key_at(lo), key) == 0) return lo;
  return std::nullopt;
}

std::optional<size_t> Index::seek_prefix(std::string_view key) const {
  const size_t klen = key_.key_length();
  if (key.size() > klen) return seek(key);
  size_t lo = 0, hi = order_.size();
  while (lo < hi) {
    const size_t mid = (lo + hi) / 2;
    // Sorted keys cut to one length are still sorted, so the search holds. An empty key matches at
    // position 0 unless the index is empty.
    if (key_at(mid).substr(0, key.size()) < key) lo = mid + 1;
    else hi = mid;
  }
  if (lo < order_.size() && key_at(lo).substr(0, key.size()) == key) return lo;
  return std::nullopt;
}

std::pair<size_t, size_t> Index::equal_range(std::string_view key) const {
  const auto first = seek(key);
  if (!first) return {order_.size(), order_.size()};
  // Equal keys are adjacent, so this walks just the group, one step per duplicate.
  size_t end = *first + 1;
  while (end < order_.size() && key_at(end) == key_at(*first)) ++end;
  return {*first, end};
}

std::optional<uint32_t> Index::find(std::string_view key) const {
  // Ties are kept in file order, so this is the earliest indexed row with the key.
  if (auto p = seek(key)) return order_[*p];
  return std::nullopt;
}

}  // namespace vok::dbf
