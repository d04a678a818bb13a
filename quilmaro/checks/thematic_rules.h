#pragma once
// The 28 thematic rules of stage 4 as one table of (name, storage format, flag layout,
// record rule, flag rule). Each rule lists the working-table records that break it in a
// result table of its name, with one flag per diagnosis slot pointing at the offending slot.
//
// Rules are built from named predicates over one working row (ThematicRow): a code that is
// exactly a value, that begins with one or that a code table lists; lab values read as
// numbers or by their first characters; age bands of one unit; sex, financer, sector,
// category and family number.

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dbf/table.h"
#include "platform/xbase/fixed_key_index.h"

namespace vok::quilmaro {

// The lists a slot code can be found in: quilmaro's eight code tables and three views of
// the register's tabdiag.
enum CodeList : uint16_t {
  kCodigosD = 1 << 0,
  kCodigosDR = 1 << 1,
  kObservados = 1 << 2,
  kCodigosDP = 1 << 3,
  kCodigosDPR = 1 << 4,
  kProcedNoMenor12anos = 1 << 5,
  kSoloMujeres = 1 << 6,
  kNoVok = 1 << 7,
  kTabdiagInactive = 1 << 8,      // a diag whose est is "I"
  kTabdiagCieNotActive = 1 << 9,  // a diag of clase 1, 2, 5 or 7 whose est is not "A"
  kTabdiagCptNotActive = 1 << 10, // a diag of clase 4 whose est is not "A"
};

// The lists a lab value can be found in: situacio's valores, and those it marks inactive.
enum LabList : uint16_t {
  kSituacioListed = 1 << 0,
  kSituacioInactive = 1 << 1,
  kSituacioUnknown = 1 << 2,  // not listed, and not led by a digit (LabFacts only)
};

// Values gathered from several tables' fields, each value compared with a looked-up text
// over the width of the shorter of the two (blanks included), as the program's queries do.
class ListedValues {
 public:
  // `value` of a field of width `field_width`, for texts of width `text_width`, tagged `bits`.
  void add(std::string_view value, size_t field_width, size_t text_width, uint16_t bits);
  // The tags of every value that `text` matches; 0 when none.
  uint16_t find(std::string_view text) const;

 private:
  // The values of one width, numbered by a fixed-width index: a lookup hashes the text in
  // place. A width of 0 matches every text.
  struct ByWidth {
    explicit ByWidth(size_t w) : width(w), index(std::max<size_t>(w, 1)) {}
    size_t width;
    xbase::FixedKeyIndex index;
    std::vector<uint16_t> tags;  // by value number
  };
  std::vector<ByWidth> widths_;
};

// What the thematic rules look codes, lab values and staff codes up in.
struct ThematicCatalogs {
  ListedValues codes;        // CodeList tags, for slot codes (width 6)
  ListedValues labs;         // LabList tags, for lab values (width 3)
  ListedValues staff;        // mstrpers codpsal (tag 1), for the sheet's plaza (width 11)
};

// The shapes of a slot code that the rules ask of every slot of every row.
enum CodeShape : uint16_t {
  kBlankCode = 1 << 0,
  kPapCode = 1 << 1,           // begins with "88141" or "Z0141"
  kPrenatalCode = 1 << 2,      // begins with Z3591-Z3593 or Z3491-Z3493, or is "Z359"
  kSoatCode = 1 << 3,          // is "Z001", or begins with "Z34", "Z35" or "Z003"
  kAnemiaCode = 1 << 4,        // begins with "D509"
  kMachineCode = 1 << 5,       // begins with "Z999"
  kGrowthCode = 1 << 6,        // is "Z001"
  kIronCode = 1 << 7,          // is "Z298"
  kStimulationCode = 1 << 8,   // begins with "99411"
  kBreastfeedingCode = 1 << 9, // begins with "Z391" or "Z0015"
  kDeliveryCode = 1 << 10,     // its first three characters lie between "O80" and "O84"
  kVisualCode = 1 << 11,       // begins with "Z0182"
  kPerinatalCode = 1 << 12,    // begins with "P"
  kSterilisationCode = 1 << 13, // is "Z302"
};

// The indexes of codes that the later checks look slot codes up in (the vaccine codes, the
// rule-table codes), given to a pass's ThematicFacts so that each distinct code is looked up
// in them once with its other facts; a null one is not asked.
inline constexpr size_t kCodeIndexes = 2;
using CodeIndexes = std::array<const xbase::FixedKeyIndex*, kCodeIndexes>;

// What the rules ask of one slot code: its lists, its shapes, its length without trailing
// blanks; and its number in each of the CodeIndexes.
struct CodeFacts {
  uint16_t lists = 0;
  uint16_t shapes = 0;
  uint32_t trimmed_length = 0;
  // kNone where the index is null, the code's width is not the index's or the code is not there.
  std::array<uint32_t, kCodeIndexes> numbers{xbase::FixedKeyIndex::kNone, xbase::FixedKeyIndex::kNone};
};

// What the rules ask of one lab value: its lists, and whether it is blank.
struct LabFacts {
  uint16_t lists = 0;
  bool blank = false;
};

// The facts of the codes and lab values one pass meets, each worked out once and kept in a
// small cache: a month holds a few thousand distinct codes, met millions of times. One per
// thread; `catalogs` and the `indexes` must outlive it.
class ThematicFacts {
 public:
  explicit ThematicFacts(const ThematicCatalogs& catalogs, CodeIndexes indexes = {});
  ThematicFacts(const ThematicFacts&) = delete;
  ThematicFacts& operator=(const ThematicFacts&) = delete;

  CodeFacts code(std::string_view code) {
    return cached(codes_, key_of(code), [&] { return work_out_code(code); });
  }
  LabFacts lab(std::string_view lab) {
    return cached(labs_, key_of(lab), [&] { return work_out_lab(lab); });
  }
  // The rows of a sheet share their plaza: the last one's answer is kept.
  bool staff_listed(std::string_view plaza);

 private:
  static constexpr size_t kEntries = 4096;  // the cache entries' index is 12 bits of a key's hash
  // Texts of up to 7 bytes, packed with their length; 0 for a longer one, which is not kept.
  // Two loads that may overlap instead of a loop over the bytes: the fields have fixed widths.
  static uint64_t key_of(std::string_view text) {
    const size_t n = text.size();
    const char* p = text.data();
    static_assert(std::endian::native == std::endian::little, "the loads place byte i at bits 8i");
    if (n > 7) return 0;
    uint64_t key = 0;
    if (n >= 4) {
      uint32_t low, high;
      std::memcpy(&low, p, 4);
      std::memcpy(&high, p + n - 4, 4);
      key = low | (uint64_t{high} << (8 * (n - 4)));
    } else if (n >= 2) {
      uint16_t low, high;
      std::memcpy(&low, p, 2);
      std::memcpy(&high, p + n - 2, 2);
      key = low | (uint64_t{high} << (8 * (n - 2)));
    } else if (n == 1) {
      key = static_cast<unsigned char>(p[0]);
    }
    return key | (uint64_t{n + 1} << 56);
  }
  // A cache entry: a key of key_of() and its text's facts, on one cache line; key 0 for an
  // empty entry.
  template <class Facts>
  struct alignas(sizeof(Facts) + 8 <= 16 ? 16 : 32) Entry {
    uint64_t key = 0;
    Facts facts;
  };
  // The facts of the text of `key` from the cache `entries`, worked out when missing.
  template <class Facts, class WorkOut>
  static Facts cached(std::vector<Entry<Facts>>& entries, uint64_t key, WorkOut&& work_out) {
    if (key == 0) return work_out();
    Entry<Facts>& entry = entries[static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> 52)];
    if (entry.key != key) [[unlikely]] {
      entry.facts = work_out();
      entry.key = key;
    }
    return entry.facts;
  }
  CodeFacts work_out_code(std::string_view code) const;
  LabFacts work_out_lab(std::string_view lab) const;

  const ThematicCatalogs& catalogs_;
  CodeIndexes indexes_;
  std::vector<Entry<CodeFacts>> codes_;
  std::vector<Entry<LabFacts>> labs_;
  std::string last_plaza_;
  bool last_plaza_listed_ = false, have_plaza_ = false;
};

// The fields of the working record table the rules read, resolved once.
struct ThematicFields {
  dbf::Field fichafam, edad, tip_edad, sexo, fi, plaza, ambito, cat_estab;
  std::array<dbf::Field, 6> diagnost, codigo, labconf;

  // Throws dbf::TableError naming a field the table lacks.
  static ThematicFields of(const dbf::Table& working);
};

// One working row under test, with its slots' list tags looked up once. Slots are 1 to 6.
class ThematicRow {
 public:
  ThematicRow(const char* data, const ThematicFields& fields, ThematicFacts& facts);

  std::string_view type(int k) const { return text(f_.diagnost[static_cast<size_t>(k - 1)]); }
  std::string_view code(int k) const { return text(f_.codigo[static_cast<size_t>(k - 1)]); }
  std::string_view lab(int k) const { return text(f_.labconf[static_cast<size_t>(k - 1)]); }

  // --- codes ---
  bool code_blank(int k) const { return has_shape(k, kBlankCode); }
  // The code without its trailing blanks is exactly `x`.
  bool code_is(int k, std::string_view x) const { return trimmed_code(k) == x; }
  // The code without its trailing blanks.
  std::string_view trimmed_code(int k) const {
    return {data_ + f_.codigo[static_cast<size_t>(k - 1)].offset, codes_[static_cast<size_t>(k - 1)].trimmed_length};
  }
  bool code_begins(int k, std::string_view x) const { return code(k).starts_with(x); }
  bool listed(int k, CodeList list) const { return (codes_[static_cast<size_t>(k - 1)].lists & list) != 0; }
  // Some slot's code is in one of `lists`.
  bool any_listed(uint16_t lists) const { return (listed_anywhere_ & lists) != 0; }
  uint16_t listed_anywhere() const { return listed_anywhere_; }
  // The code's first three characters lie between `low` and `high` as text.
  bool code3_between(int k, std::string_view low, std::string_view high) const;
  // A PAP test: the code begins with "88141" or "Z0141".
  bool pap_code(int k) const { return has_shape(k, kPapCode); }
  // Prenatal care: begins with Z3591-Z3593 or Z3491-Z3493, or is "Z359".
  bool prenatal_code(int k) const { return has_shape(k, kPrenatalCode); }
  bool has_shape(int k, CodeShape shape) const { return (codes_[static_cast<size_t>(k - 1)].shapes & shape) != 0; }
  uint16_t shapes_anywhere() const { return shapes_anywhere_; }
  // The code's number in the facts' CodeIndexes[index] (CodeFacts::numbers).
  uint32_t code_number(int k, size_t index) const { return codes_[static_cast<size_t>(k - 1)].numbers[index]; }

  // --- diagnosis types: exact, an empty type being no letter ---
  bool type_is(int k, char t) const;

  // --- lab values ---
  bool lab_blank(int k) const { return labs_[static_cast<size_t>(k - 1)].blank; }
  // The three characters are exactly `x` (blank-padded).
  bool lab_is(int k, std::string_view x) const;
  bool lab_begins(int k, std::string_view x) const { return lab(k).starts_with(x); }
  // Without leading and trailing blanks it begins with `x`.
  bool trimmed_lab_begins(int k, std::string_view x) const;
  // The value of the leading digits after leading blanks; 0 without a digit there.
  int64_t lab_number(int k) const;
  bool lab_listed(int k, LabList list) const { return (labs_[static_cast<size_t>(k - 1)].lists & list) != 0; }
  // Some slot's lab value is in `list`.
  bool any_lab_listed(LabList list) const { return (labs_anywhere_ & list) != 0; }

  // --- the record ---
  bool days(int64_t low, int64_t high) const { return unit_ == 'D' && edad_ >= low && edad_ <= high; }
  bool months(int64_t low, int64_t high) const { return unit_ == 'M' && edad_ >= low && edad_ <= high; }
  bool years(int64_t low, int64_t high) const { return unit_ == 'A' && edad_ >= low && edad_ <= high; }
  char age_unit() const { return unit_; }  // ' ' for an empty or longer unit
  int64_t age() const { return edad_; }
  bool sex_is(char s) const;
  int64_t financer() const;
  int64_t ambito() const { return ambito_; }
  // cat_estab compares as text with `low` and sorts at or after it.
  bool category_from(std::string_view low) const;
  // The family number without leading and trailing blanks, in capitals, is exactly one of `values`.
  bool fichafam_upper_is_one_of(std::initializer_list<std::string_view> values) const;
  // The family number without leading and trailing blanks begins with one of `prefixes`, case kept.
  bool fichafam_begins_any(std::initializer_list<std::string_view> prefixes) const;
  bool plaza_listed() const { return plaza_listed_; }

  // Some slot k satisfies `pred`.
  template <class Pred>
  bool any_slot(Pred&& pred) const {
    for (int k = 1; k <= 6; ++k)
      if (pred(k)) return true;
    return false;
  }

 private:
  std::string_view text(const dbf::Field& f) const { return {data_ + f.offset, f.length}; }

  const char* data_;
  const ThematicFields& f_;
  std::array<CodeFacts, 6> codes_{};
  uint16_t listed_anywhere_ = 0;  // the lists of all six codes
  uint16_t shapes_anywhere_ = 0;  // the shapes of all six codes
  std::array<LabFacts, 6> labs_{};
  uint16_t labs_anywhere_ = 0;  // the lists of all six lab values
  char unit_ = ' ';
  int64_t edad_ = 0;
  bool plaza_listed_ = false;
  int64_t ambito_ = 0;
};

// How a thematic table carries its flags after the standard fields.
enum class FlagLayout {
  Slots,        // t_error1 to t_error6, then modified
  SingleFlag,   // t_error1 only, which is the last column
  TwelveFlags,  // t_error1 to t_error12, then modified
};
int flag_count(FlagLayout layout);

using RecordRule = bool (*)(const ThematicRow&);
using FlagRule = bool (*)(const ThematicRow&, int flag);

struct ThematicRule {
  std::string_view name;  // the table, without ".dbf"
  dbf::Format format;
  FlagLayout layout;
  RecordRule written;  // nullptr: some slot's flag is set
  FlagRule flag;       // t_error<flag> of a written row, flag 1 to flag_count(layout)
  // CodeList bits a flag needs in its own slot's code; a row none of whose codes has one of
  // them is not written, and its flags need not be asked. 0: no such need.
  uint16_t needs_listed = 0;
  // CodeShape bits the row's written test needs of some slot's code; a row none of whose
  // codes has one of them is not written. 0: no such need.
  uint16_t needs_shape = 0;
};

// The 28 rules in the order stage 4 writes their tables.
const std::vector<ThematicRule>& thematic_rules();
// The position in thematic_rules() after which the general flags 093-098 are set.
inline constexpr size_t kInactiveLabFlagsAfter = 9;

// The rules whose tables may take `row`, bit i for thematic_rules()[i]: those whose needs of
// the row's codes (needs_listed, needs_shape) some code meets; thematic_written() decides.
uint32_t thematic_candidates(const ThematicRow& row);

// Whether `row` is written to `rule`'s table, and its flags: bit n-1 for t_error<n>. Asked
// only of the rules thematic_candidates() gives for the row, whose needs its codes meet.
inline bool thematic_written(const ThematicRule& rule, const ThematicRow& row) {
  if (rule.written) return rule.written(row);
  return row.any_slot([&](int k) { return rule.flag(row, k); });
}
uint16_t thematic_flags(const ThematicRule& rule, const ThematicRow& row);

}  // namespace vok::quilmaro
