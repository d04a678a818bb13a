#include "talvero/reports/general/attendance_count.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstring>

#include "talvero/framework/opener.h"
#include "platform/xbase/parallel_parts.h"
#include "talvero/framework/record_pass.h"
#include "register/care_record.h"

namespace vok::talvero {
namespace {

// The report's fields of one year care record, resolved once per pass.
struct CareFields {
  explicit CareFields(const dbf::Table& t, std::string_view condition_field)
      : fichafam(t.field("fichafam")),
        condition(t.field(condition_field)),
        sexo(t.field("sexo")),
        edad(t.field("edad")),
        slots(t) {}

  dbf::Field fichafam, condition, sexo, edad;
  reg::SlotFields slots;
};

bool activity_sheet(std::string_view fichafam) {
  return fichafam.starts_with("APP") || fichafam.starts_with("AMS") || fichafam.starts_with("AAA");
}

// The coded-item string in its "," form.
constexpr size_t kItemsLength = reg::kCommaFormLength;
// The string with room after it, which contains() reads past the string's end.
using ItemsBuffer = std::array<char, kItemsLength + 8>;

void coded_items(const dbf::Row& row, const CareFields& f, ItemsBuffer& buffer) {
  char* const out = reg::CodedItems::write_comma_form(row, f.slots, buffer.data());
  std::memset(out, 0, buffer.size() - kItemsLength);
}

// True when `text` occurs in the items, tested eight positions at a time: a byte of a word
// is zero where the items hold the text's character there.
bool contains(const ItemsBuffer& buffer, std::string_view text) {
  constexpr uint64_t kOnes = 0x0101010101010101ull;
  constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;
  const size_t last = kItemsLength - text.size();  // the last position the text can start at
  for (size_t start = 0; start <= last; start += 8) {
    uint64_t found = ~0ull;  // 0x80 in byte i: the text may start at start + i
    for (size_t j = 0; j < text.size() && found != 0; ++j) {
      uint64_t word;
      std::memcpy(&word, buffer.data() + start + j, 8);
      const uint64_t x = word ^ (kOnes * static_cast<unsigned char>(text[j]));
      found &= ~(((x & kLow7) + kLow7) | x | kLow7);
    }
    if (last - start < 7) {  // the word goes past the last start
      unsigned char starts[8] = {};
      std::memset(starts, 0xFF, last - start + 1);
      uint64_t mask;
      std::memcpy(&mask, starts, 8);
      found &= mask;
    }
    if (found != 0) return true;
  }
  return false;
}

constexpr uint32_t kNoGroup = UINT32_MAX;

// The first group, in the set's order, whose bounds hold `edad`.
uint32_t group_of(const std::vector<AgeGroup>& groups, int64_t edad) {
  for (uint32_t g = 0; g < groups.size(); ++g)
    if (groups[g].from <= edad && edad <= groups[g].to) return g;
  return kNoGroup;
}

// Counts one record of the pass, as the rules say.
class RecordCounter {
 public:
  RecordCounter(const dbf::Table& records, const RecordSelection& selection, const CountRules& rules,
                const std::vector<AgeGroup>& groups)
      : selection_(selection),
        rules_(rules),
        groups_(groups),
        f_(records, rules.condition_field),
        code_(rules.rows == RowKind::AgeGroup ? dbf::Field{} : records.field(rules.code)) {}

  void count(EstablishmentCounts& into, const PassRecord& record, VisitNotes& notes) const;

 private:
  const RecordSelection& selection_;
  const CountRules& rules_;
  const std::vector<AgeGroup>& groups_;
  const CareFields f_;
  const dbf::Field code_;  // care units, financers: the row code
};

void RecordCounter::count(EstablishmentCounts& into, const PassRecord& record, VisitNotes& notes) const {
  const dbf::Row& row = record.row;
  into.read_in_period(record.establishment);
  if (activity_sheet(row.text(f_.fichafam))) return;
  ItemsBuffer items;
  coded_items(row, f_, items);
  if (contains(items, "99344 ")) return;
  if (contains(items, "AE ") != rules_.extramural) return;
  const char condition = row.raw(f_.condition)[0];
  if (condition != 'N' && condition != 'C' && condition != 'R') return;
  if (!selection_.validado(row, record.establishment)) return;

  Counts* counts = nullptr;
  if (rules_.rows == RowKind::AgeGroup) {
    const int64_t edad = row.integer(f_.edad);
    const uint32_t group = group_of(groups_, edad);
    if (group == kNoGroup) {
      if (record.in_scope) notes.status(fmt::format("{:>10}", edad));
      into.note_unplaced_age();
      return;
    }
    counts = &into.at_group(record.establishment, group);
  } else {
    counts = &into.at_code(record.establishment, row.data() + code_.offset);
  }
  counts->first = std::min(counts->first, row.recno());
  const bool male = row.raw(f_.sexo)[0] == 'M';
  if (!rules_.extramural && (condition == 'N' || condition == 'R')) ++counts->n[male ? 0 : 1];
  ++counts->n[male ? 2 : 3];
}

// One thread's counts, on cache lines of its own.
struct alignas(128) ThreadCounts {
  EstablishmentCounts counts;
};

}  // namespace

void Counts::add(const Counts& other) {
  for (size_t i = 0; i < n.size(); ++i) n[i] += other.n[i];
  first = std::min(first, other.first);
}

EstablishmentCounts::EstablishmentCounts(uint32_t establishments, RowKind rows, size_t code_width)
    : rows_(rows),
      in_period_(establishments, 0),
      cells_(establishments),
      codes_(rows == RowKind::AgeGroup ? 1 : code_width) {}

void EstablishmentCounts::add(const EstablishmentCounts& other) {
  for (uint32_t e = 0; e < establishments(); ++e) {
    in_period_[e] += other.in_period_[e];
    const std::vector<Counts>& row = other.cells_[e];
    for (uint32_t number = 0; number < row.size(); ++number) {
      if (row[number].first == UINT32_MAX) continue;
      const uint32_t mine = rows_ == RowKind::AgeGroup ? number : codes_.add(other.codes_.key(number).data());
      cell(e, mine).add(row[number]);
    }
  }
  unplaced_age_ = unplaced_age_ || other.unplaced_age_;
}

EstablishmentCounts count_records(Session& session, const RecordSelection& selection, const CountRules& rules,
                                  const std::vector<AgeGroup>& groups, std::string_view of, bool all_scopes) {
  const dbf::Table& records = session.areas.area(kLadataArea).table();
  const RecordCounter counter(records, selection, rules, groups);
  const size_t code_width = rules.rows == RowKind::AgeGroup ? 0 : records.field(rules.code).length;
  const EstablishmentCounts empty(selection.establishment_count(), rules.rows, code_width);
  const size_t threads = xbase::worker_count();
  std::vector<ThreadCounts> parts(threads, ThreadCounts{empty});
  run_record_pass(session.ui, records, selection, {.threads = threads, .of = of, .outside_scope = all_scopes},
                  [&](size_t worker, const PassRecord& record, VisitNotes& notes) {
                    counter.count(parts[worker].counts, record, notes);
                  });
  EstablishmentCounts all = empty;
  for (const ThreadCounts& part : parts) all.add(part.counts);
  return all;
}

}  // namespace vok::talvero
