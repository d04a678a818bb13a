/*
 * Counts filtered records per establishment or per place of residence and turns the counts into
 * report rows, one per sub-unit of each presentation level. RunScan gathers on several threads,
 * each into its own Gathered, and these are merged when the scan is over. RowBuilder then goes
 * through the run's passes in order, lists the keys of a level, names them from its catalog and
 * adds the groups that fall under each key. count_unit_rows does both in one call, while
 * UnitCounting lets a caller feed the blocks and ask for the rows afterwards. UnitNames and
 * write_unit_rows serve naming and writing alone.
 */
#include "talvero/reports/template/unit_rows.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <numeric>
#include <optional>
#include <stdexcept>
#include <unordered_map>
#include <unordered_set>

#include "platform/dbf/codepage.h"
#include "platform/dbf/compare.h"
#include "platform/xbase/block_scan.h"
#include "platform/xbase/parallel_parts.h"
#include "talvero/framework/opener.h"
#include "talvero/framework/record_selection.h"

namespace vok::talvero {
namespace {

constexpr size_t kKeyWidth = 9;  // a sub-unit key, blank-padded

// At these levels a record is grouped by its own residence fields, at the others by its
// establishment.
bool residence_level(int level) { return level == 10 || level == 11; }

// Up to eight bytes as one number, the rest zero: codes and residence keys compared at once.
uint64_t packed(std::string_view bytes) {
  // The number's value depends on the machine's byte order, so it serves only for equality, for a
  // consistent sort and for copying the bytes back. Bytes past the eighth are dropped, so longer
  // texts with the same start would be equal.
  uint64_t n = 0;
  std::memcpy(&n, bytes.data(), std::min<size_t>(bytes.size(), 8));
  return n;
}

std::string padded(std::string_view text, size_t width) {
  // Longer text is cut and shorter text filled with blanks: "1501" at width 9 gets five blanks
  // behind it.
  std::string out(text.substr(0, std::min(text.size(), width)));
  out.resize(width, ' ');
  return out;
}

// An empty code sets no limit and accepts any field. Only the field loses its trailing blanks, so
// a code that carries blanks at its end matches nothing.
bool code_is(std::string_view field, const std::string& code) { return code.empty() || dbf::trim_right(field) == code; }

// The establec fields a key or a listing reads, resolved once.
struct EstablecFields {
  explicit EstablecFields(const dbf::Table& t)
      : cod_estab(t.field("cod_estab")), desc_estab(t.field("desc_estab")), cod_disa(t.field("cod_disa")),
        cod_red(t.field("cod_red")), cod_mic(t.field("cod_mic")), desc_red(t.field("desc_red")),
        desc_mic(t.field("desc_mic")), cod_dpto(t.field("cod_dpto")), cod_prov(t.field("cod_prov")),
        cod_dist(t.field("cod_dist")) {}
  dbf::Field cod_estab, desc_estab, cod_disa, cod_red, cod_mic, desc_red, desc_mic, cod_dpto, cod_prov, cod_dist;

  // Joins the codes from the widest unit to the narrowest, so that ascending keys keep the parts
  // of one unit together. At level 7, department "15" and province "01" give "1501" and five
  // blanks.
  std::string key(const dbf::Row& r, int level) const {
    std::string k;
    switch (level) {
      case 2: k = r.text(cod_disa); break;
      case 3: k = std::string(r.text(cod_disa)) + std::string(r.text(cod_red)); break;
      case 4: k = std::string(r.text(cod_disa)) + std::string(r.text(cod_red)) + std::string(r.text(cod_mic)); break;
      case 5: k = r.text(cod_estab); break;
      case 6: k = r.text(cod_dpto); break;
      case 7: k = std::string(r.text(cod_dpto)) + std::string(r.text(cod_prov)); break;
      default: k = std::string(r.text(cod_dpto)) + std::string(r.text(cod_prov)) + std::string(r.text(cod_dist)); break;
    }
    return padded(k, kKeyWidth);
  }
  // The terms are joined by "and", with empty codes left out of the test. The two assigned flags
  // also refuse the code "00" for the Red or the Microred.
  bool listed(const dbf::Row& r, const UnitListing& l) const {
    return code_is(r.text(cod_disa), l.disa) && code_is(r.text(cod_red), l.red) && code_is(r.text(cod_mic), l.mic) &&
           code_is(r.text(cod_dpto), l.dpto) && code_is(r.text(cod_prov), l.prov) && code_is(r.text(cod_dist), l.dist) &&
           (!l.red_assigned || dbf::trim_right(r.text(cod_red)) != "00") &&
           (!l.mic_assigned || dbf::trim_right(r.text(cod_mic)) != "00");
  }
  // "_" + DISA, Red and Microred + " / " + the establishment's number without leading zeros
  // (the number its leading digits form; "0" when it begins with none).
  std::string recoded(const dbf::Row& r) const {
    const std::string_view code = dbf::trim(r.text(cod_estab));
    uint64_t number = 0;
    // Stops at the first byte that is no digit: "000012345" gives 12345, "12A4" gives 12 and "A12"
    // gives 0.
    for (size_t i = 0; i < code.size() && code[i] >= '0' && code[i] <= '9'; ++i) number = number * 10 + (code[i] - '0');
    return fmt::format("_{}{}{} / {}", r.text(cod_disa), r.text(cod_red), r.text(cod_mic), number);
  }
};

// A residence key: cod_dpto, cod_prov and cod_dist of the record, six bytes.
constexpr size_t kResidenceWidth = 6;
// Undoes packed() for a residence key by copying the same six bytes back, which works on either
// byte order since both directions use memcpy.
std::string residence_text(uint64_t key) {
  std::string out(kResidenceWidth, ' ');
  std::memcpy(out.data(), &key, kResidenceWidth);
  return out;
}
// Cuts the key at its fixed places: "150132" is tested as department "15", province "01" and
// district "32".
bool residence_listed(std::string_view res, const UnitListing& l) {
  return code_is(res.substr(0, 2), l.res_dpto) && code_is(res.substr(2, 2), l.res_prov) &&
         code_is(res.substr(4, 2), l.res_dist);
}

// What the scan gathers.
struct Gathered {
  std::vector<uint8_t> in_year, in_filter;   // by establishment: a record of any date; one FilterCad takes
  std::unordered_set<uint64_t> residences;   // of the year's records whose establishment is wanted
  std::unordered_map<uint64_t, uint32_t> group_of;  // counted records by establishment or residence
  std::vector<uint64_t> group_keys;
  // Laid out flat: target t of group g is at g * targets + t, so with 5 targets group 2 begins at
  // 10.
  std::vector<double> counts;                // group * targets
  // 0 means that no rule has counted a record of the group; adding 1 keeps that apart from a
  // record number of 0.
  std::vector<uint32_t> last_counted;        // by group: recno + 1 of its last record a rule counted

  // The records of a year come in runs of one establishment: the last group is kept, and a
  // key is looked up before a place is made for it.
  uint64_t last_key = 0;
  uint32_t last_group = UINT32_MAX;  // none yet
  uint64_t last_residence = 0;
  bool any_residence = false;

  // Gives the group's number, making a zeroed slice of counts for a new key. Growing counts can
  // move its storage, so a pointer into it must be taken after this call. `targets` must be the
  // same in each call, or the slices no longer line up.
  uint32_t group(uint64_t key, size_t targets) {
    if (last_group != UINT32_MAX && key == last_key) return last_group;
    auto it = group_of.find(key);
    if (it == group_of.end()) {
      it = group_of.emplace(key, static_cast<uint32_t>(group_keys.size())).first;
      group_keys.push_back(key);
      counts.resize(counts.size() + targets, 0);
      last_counted.push_back(0);
    }
    last_key = key;
    last_group = it->second;
    return it->second;
  }
  void add_residence(uint64_t key) {
    // any_residence tells the starting 0 of last_residence from a key really seen; without it a
    // first key of 0 would be taken as already stored.
    if (any_residence && key == last_residence) return;
    residences.insert(key);
    last_residence = key;
    any_residence = true;
  }
  // Adds another thread's findings to these. Both sides must have been sized for the same
  // establishments and use the same number of targets.
  void merge(const Gathered& other, size_t targets) {
    for (size_t e = 0; e < in_year.size(); ++e) {
      in_year[e] |= other.in_year[e];
      in_filter[e] |= other.in_filter[e];
    }
    residences.insert(other.residences.begin(), other.residences.end());
    for (size_t g = 0; g < other.group_keys.size(); ++g) {
      // Group numbers belong to one Gathered: group 0 of the other may be group 3 here, so the key
      // is looked up again before its counts are added.
      const uint32_t into = group(other.group_keys[g], targets);
      for (size_t t = 0; t < targets; ++t) counts[into * targets + t] += other.counts[g * targets + t];
      last_counted[into] = std::max(last_counted[into], other.last_counted[g]);
    }
  }
};

// How many counts a group gathers: one per target, or one per counter column when the run
// places its hits itself.
size_t counted_width(const UnitRun& run) { return run.column_of_hit ? run.columns : run.plan->target_count(); }

// What one scanning thread works with. Each thread uses only the ScanWorker of its own number, so
// the scan needs no lock, and hits is reused from record to record.
struct ScanWorker {
  ScanWorker(const dbf::Table& table, const RulePlan& plan, const RuleContext& context, size_t establishments)
      : items(table), evaluator(plan, context) {
    gathered.in_year.assign(establishments, 0);
    gathered.in_filter.assign(establishments, 0);
  }
  RecordItems items;
  RuleEvaluator evaluator;
  std::vector<RuleHit> hits;
  Gathered gathered;
  xbase::RelationLookup::LastFound establishment;  // the last record's
};

struct NoResult {};

// Which establishments' records give residence keys to the listings; empty: none.
std::vector<uint8_t> residence_sources(const UnitRun& run, const RecordSelection& selection,
                                       const EstablecFields& est) {
  std::vector<uint8_t> wanted;
  for (const UnitPass& pass : run.passes) {
    // YearTableUntilFirstRow counts as a reader too, since whether an earlier pass gives a row is
    // known only after the scan.
    if (!residence_level(pass.level) ||
        (pass.sees != ListingSees::YearTable && pass.sees != ListingSees::YearTableUntilFirstRow))
      continue;
    // The size is the same for each pass, so the marks an earlier pass made are kept and an
    // establishment is wanted when at least one listing takes it.
    wanted.resize(selection.establishment_count(), 0);
    for (uint32_t e = 0; e < selection.establishment_count(); ++e)
      wanted[e] |= est.listed(selection.establishment_row(e), pass.listing);
  }
  return wanted;
}

// A run's work on each record of ladata, on the scanning threads, and what it gathers.
class RunScan {
 public:
  RunScan(Session& session, const UnitRun& run, const RecordSelection& selection, const EstablecFields& est,
          bool by_residence, size_t threads)
      : run_(run), selection_(selection), by_residence_(by_residence), targets_(counted_width(run)),
        residence_from_(residence_sources(run, selection, est)) {
    const dbf::Table& records = session.areas.area(kLadataArea).table();
    const Settings& s = session.state.settings;
    const RuleContext context = period_context(s._vmfechaini, s._vmfechafin);
    // Codes are padded with blanks before packing because the raw bytes of a DBF character field
    // carry their padding; an unpadded short code would never be equal to its field.
    for (const std::string& c : run.codes) codes_.push_back(packed(padded(c, reg::kCodeLength)));
    // record() looks codes up with std::binary_search, which needs them in ascending order.
    std::sort(codes_.begin(), codes_.end());
    for (size_t k = 0; k < reg::kSlots; ++k) code_fields_[k] = records.field(fmt::format("codigo{}", k + 1));
    dpto_ = records.field("cod_dpto"), prov_ = records.field("cod_prov"), dist_ = records.field("cod_dist");
    // What the listings read of a record that counts nowhere.
    for (const UnitPass& pass : run.passes) lists_filtered_ |= pass.sees == ListingSees::FilterCad;
    // At least one worker is made even for 0 threads, as gathered() starts from workers_[0].
    for (size_t t = 0; t < std::max<size_t>(threads, 1); ++t)
      workers_.push_back(std::make_unique<ScanWorker>(records, *run.plan, context, selection.establishment_count()));
  }

  // The record `row`, not deleted, read on thread `worker`; `refused`: may_count is known to
  // refuse it.
  void record(size_t worker, const dbf::Row& row, bool refused = false) {
    ScanWorker& w = *workers_[worker];
    Gathered& g = w.gathered;
    const uint32_t e = selection_.establishment(row, w.establishment);
    // Marked before any filter test, because a YearTable listing also shows units whose records
    // lie outside the period.
    g.in_year[e] = 1;
    if (!residence_from_.empty() && residence_from_[e]) g.add_residence(residence_of(row));
    const bool may_count = !refused && (!run_.may_count || run_.may_count(row));
    // Once its establishment is known to be in the filter, nothing more of such a record matters.
    if (!may_count && (!lists_filtered_ || g.in_filter[e])) return;
    // period_and_scope_only leaves out the validado test alone; the period and the scope are
    // tested in either case.
    if (!selection_.in_period(row) || !selection_.in_scope(row, e) ||
        (!run_.period_and_scope_only && !selection_.validado(row, e)))
      return;
    // Set before the code and `also` tests, so a unit with filtered records is listed by FilterCad
    // even when none of them counts, and its counters show 0.
    g.in_filter[e] = 1;
    if (!may_count) return;
    if (!codes_.empty()) {
      bool holds = false;
      // One slot with a wanted code is enough, and the search ends at the first one found.
      for (size_t k = 0; k < reg::kSlots && !holds; ++k)
        holds = std::binary_search(codes_.begin(), codes_.end(), packed(row.raw(code_fields_[k])));
      if (!holds) return;
    }
    if (run_.also && !run_.also(row)) return;
    // The group is made before the rules are tried. A record that meets no rule therefore still
    // puts its unit among the counted ones, with counts of 0.
    const uint32_t group = g.group(by_residence_ ? residence_of(row) : e, targets_);
    w.items.load(row);
    w.hits.clear();
    w.evaluator.evaluate(w.items, w.hits);
    // Follows the rules' hits alone: a hit that column_of_hit then leaves without a column still
    // moves this forward.
    if (!w.hits.empty()) g.last_counted[group] = std::max(g.last_counted[group], row.recno() + 1);
    // Taken only now because group() may have moved the storage; the pointer stays good through
    // the loop, which adds no group.
    double* counts = g.counts.data() + static_cast<size_t>(group) * targets_;
    for (const RuleHit& h : w.hits) {
      // Counts are summed per thread and merged without regard to record order, so a rule that
      // sets a target to 0 would have no defined place among the additions.
      if (h.set_zero) throw std::logic_error("a per-unit report's rules only add to their rows");
      if (!run_.column_of_hit) {
        counts[h.target] += h.value;
      } else if (const std::optional<uint32_t> c = run_.column_of_hit(row, selection_.establishment_row(e), h.target)) {
        counts[*c] += h.value;
      }
    }
  }

  // What every thread gathered, together.
  Gathered gathered() {
    // Moves worker 0's data out, so this may be called once, after the threads have finished. The
    // order of the groups depends on which thread read which block; the rows don't, since
    // RowBuilder orders them by key.
    Gathered all = std::move(workers_[0]->gathered);
    for (size_t t = 1; t < workers_.size(); ++t) all.merge(workers_[t]->gathered, targets_);
    return all;
  }

 private:
  uint64_t residence_of(const dbf::Row& row) const {
    // Two bytes from each field, in the order residence_listed cuts them apart: "15", "01" and
    // "32" become "150132".
    char bytes[kResidenceWidth];
    std::memcpy(bytes, row.raw(dpto_).data(), 2);
    std::memcpy(bytes + 2, row.raw(prov_).data(), 2);
    std::memcpy(bytes + 4, row.raw(dist_).data(), 2);
    return packed(std::string_view(bytes, kResidenceWidth));
  }

  const UnitRun& run_;
  const RecordSelection& selection_;
  bool by_residence_;
  size_t targets_;
  std::vector<uint8_t> residence_from_;
  std::vector<uint64_t> codes_;
  std::array<dbf::Field, reg::kSlots> code_fields_;
  dbf::Field dpto_, prov_, dist_;
  bool lists_filtered_ = false;
  std::vector<std::unique_ptr<ScanWorker>> workers_;
};

// Scans ladata with its own threads. The findings stay in the workers, so the blocks have no
// result to hand over and the delivering function does nothing.
Gathered scan(Session& session, const UnitRun& run, const RecordSelection& selection, const EstablecFields& est,
              bool by_residence) {
  const size_t threads = xbase::worker_count();
  RunScan work(session, run, selection, est, by_residence, threads);
  xbase::scan_blocks<NoResult>(
      session.areas.area(kLadataArea).table(), {.threads = threads, .block_rows = 8192},  // fewer, larger reads
      [&](size_t worker, const xbase::RowBlock& block, NoResult&) {
        for (uint32_t i = 0; i < block.count(); ++i) {
          const dbf::Row row = block.row(i);
          if (!row.deleted()) work.record(worker, row);
        }
      },
      [](NoResult&) {});
  return work.gathered();
}

// The level's catalog, its key's fields and its three descriptions.
struct LevelCatalog {
  std::string_view name;  // empty: the establishment's own row
  std::array<std::string_view, 3> prefix;
  std::array<std::string_view, 3> field;  // empty: the dashes
};
// Level 5 has no catalog name, as its texts come from the establec row itself. Level 4, for
// example, gives the Red behind "RED ", the Microred behind "MICRORED " and dashes in the third
// place.
LevelCatalog level_catalog(int level) {
  switch (level) {
    case 2: return {"disa", {"", "", ""}, {"desc_disa", "", ""}};
    case 3: return {"red", {"RED ", "", ""}, {"desc_red", "", ""}};
    case 4: return {"microred", {"RED ", "MICRORED ", ""}, {"desc_red", "desc_mic", ""}};
    case 5: return {"", {"RED ", "MICRORED ", ""}, {"desc_red", "desc_mic", "desc_estab"}};
    case 6: return {"dpto", {"", "", ""}, {"desc_dpto", "", ""}};
    case 7: case 10: return {"prov", {"", "", ""}, {"desc_dpto", "desc_prov", ""}};
    default: return {"dist", {"", "", ""}, {"desc_dpto", "desc_prov", "desc_dist"}};
  }
}

// The same with one caption behind its level's indent.
LevelCatalog indented_catalog(int level) {
  switch (level) {
    case 2: return {"disa", {"", "", ""}, {"desc_disa", "", ""}};
    case 3: return {"red", {"_RED ", "", ""}, {"desc_red", "", ""}};
    case 4: return {"microred", {"___MICRORED ", "", ""}, {"desc_mic", "", ""}};
    case 5: return {"", {"_____", "", ""}, {"desc_estab", "", ""}};
    case 6: return {"dpto", {"", "", ""}, {"desc_dpto", "", ""}};
    case 7: return {"prov", {"_PROVINCIA ", "", ""}, {"desc_prov", "", ""}};
    default: return {"dist", {"___", "", ""}, {"desc_dist", "", ""}};
  }
}

// The same with the catalog name alone.
LevelCatalog named_catalog(int level) {
  // Level 10 is settled here because indented_catalog has no case of its own for it; the other
  // levels keep that catalog's field and lose the prefix.
  if (level == 10) return {"prov", {"", "", ""}, {"desc_prov", "", ""}};
  LevelCatalog cat = indented_catalog(level);
  cat.prefix = {"", "", ""};
  return cat;
}

// A new row: "_" + key, the descriptions of `source` (the catalog's row, or none: blank).
UnitRow new_row(std::string_view key, const LevelCatalog& cat, const dbf::Table* table, const dbf::Row* source,
                uint32_t columns, int pass) {
  UnitRow row;
  row.codigo = padded("_" + std::string(key), kUnitCodeWidth);
  for (size_t d = 0; d < 3; ++d) {
    std::string text;
    if (cat.field[d].empty()) {
      text = kUnitDashes;
    } else {
      text = std::string(cat.prefix[d]);
      // A key that its catalog doesn't hold still gets a row, with the prefix alone as its
      // description.
      if (source != nullptr) text += source->text(table->field(cat.field[d]));
    }
    // Cut while the text is still in the table's code page, one byte to a letter in a single-byte
    // page. After conversion a letter such as Ñ takes two bytes, and a cut by bytes could split
    // it.
    const std::string cut = padded(text, kUnitTextWidth);
    row.descrip[d] = table != nullptr ? dbf::to_utf8(cut, table->codepage()) : cut;
  }
  row.counters.assign(columns, 0);
  row.pass = pass;
  return row;
}

// Turns the gathered groups into rows. Each call of pass() appends the rows of one level and adds
// the counts to them; it holds references only, so the gathered data and the selection must
// outlive it.
class RowBuilder {
 public:
  RowBuilder(Session& session, const UnitRun& run, const RecordSelection& selection, const EstablecFields& est,
             const Gathered& gathered)
      : session_(session), run_(run), selection_(selection), est_(est), gathered_(gathered) {}

  // Works in three steps: collect the level's keys, make a named row for each, add the counts.
  // `number` is kept in the rows as the pass they came from.
  void pass(const UnitPass& pass, int number, std::vector<UnitRow>& out) {
    const LevelCatalog cat = run_.named_captions      ? named_catalog(pass.level)
                             : run_.indented_captions ? indented_catalog(pass.level)
                                                      : level_catalog(pass.level);
    ListingSees sees = pass.sees;
    // `out` holds the rows of the earlier passes here, so the year table is used only while none
    // of them has given a row.
    if (sees == ListingSees::YearTableUntilFirstRow) sees = out.empty() ? ListingSees::YearTable : ListingSees::Counted;
    // The listed keys in ascending order, with where their names come from.
    std::map<std::string, uint64_t> keys;
    if (residence_level(pass.level)) {
      const auto add = [&](uint64_t res) {
        const std::string text = residence_text(res);
        // Several residences can share a key: at level 10 "150101" and "150132" both give "1501",
        // and the first one stays. The level's catalog is later searched by the key, so it doesn't
        // matter which.
        if (residence_listed(text, pass.listing)) keys.emplace(padded(text.substr(0, pass.level == 10 ? 4 : 6), kKeyWidth), res);
      };
      // Otherwise the group keys are read, which are residences here because a residence pass
      // makes the whole run group by residence.
      if (sees == ListingSees::YearTable)
        for (const uint64_t res : gathered_.residences) add(res);
      else
        for (const uint64_t res : gathered_.group_keys) add(res);
    } else {
      for (uint32_t e = 0; e < selection_.establishment_count(); ++e) {
        const dbf::Row r = selection_.establishment_row(e);
        // With FilterCad the pass's listing is not applied, since the filter has already limited
        // the establishments; the other two choices test it.
        const bool seen = sees == ListingSees::FilterCad ? gathered_.in_filter[e] != 0
                          : sees == ListingSees::YearTable ? gathered_.in_year[e] && est_.listed(r, pass.listing)
                          : gathered_.group_of.contains(e) && est_.listed(r, pass.listing);
        if (seen) keys.emplace(est_.key(r, pass.level), e);
      }
    }
    // One row per key (per trimmed key with trimmed_keys), named from the level's catalog.
    std::map<std::string, size_t> row_of;
    xbase::WorkArea* catalog = nullptr;
    if (!cat.name.empty()) {
      opendbf(session_, cat.name);
      catalog = &session_.areas.area(cat.name);
    }
    const dbf::Table& establec = session_.areas.area("establec").table();
    for (const auto& [key, source] : keys) {
      // Trimming takes blanks off both ends, so keys that differ only in their padding fall into
      // one row, named after the first in ascending order.
      const std::string match = pass.trimmed_keys ? std::string(dbf::trim(key)) : key;
      if (row_of.contains(match)) continue;
      // The index the row is about to get. An index stays right while `out` grows, where a pointer
      // to a row would not.
      row_of.emplace(match, out.size());
      if (catalog == nullptr) {
        const dbf::Row r = selection_.establishment_row(static_cast<uint32_t>(source));
        out.push_back(new_row(key, cat, &establec, &r, run_.columns, number));
      } else {
        std::optional<dbf::Row> r;
        if (catalog->seek(dbf::trim_right(key))) r = catalog->row();
        out.push_back(new_row(key, cat, &catalog->table(), r ? &*r : nullptr, run_.columns, number));
      }
    }
    // Closed at the end of the pass that opened it, as another pass of the run may open the same
    // catalog.
    if (catalog != nullptr) session_.areas.close(cat.name);
    add_counts(pass, row_of, out);
  }

 private:
  // Several groups can add to one row, as when the establishments of one Red meet at level 3.
  // Groups whose key has no row are left out.
  void add_counts(const UnitPass& pass, const std::map<std::string, size_t>& row_of, std::vector<UnitRow>& out) {
    const size_t targets = counted_width(run_);
    for (size_t g = 0; g < gathered_.group_keys.size(); ++g) {
      const uint64_t group = gathered_.group_keys[g];
      std::string key;
      std::optional<dbf::Row> establishment;
      if (residence_level(pass.level)) {
        const std::string text = residence_text(group);
        // Tested again because a level 10 key drops the district: a residence outside the listing
        // could otherwise be added to the row of its province.
        if (!residence_listed(text, pass.listing)) continue;
        key = padded(text.substr(0, pass.level == 10 ? 4 : 6), kKeyWidth);
      } else {
        establishment = selection_.establishment_row(static_cast<uint32_t>(group));
        key = est_.key(*establishment, pass.level);
      }
      const auto it = row_of.find(pass.trimmed_keys ? std::string(dbf::trim(key)) : key);
      if (it == row_of.end()) continue;
      UnitRow& row = out[it->second];
      // Done only for an establishment with a group, so a row listed without counted records keeps
      // "_" and its key as its code.
      if (pass.recode_establishments && pass.level == 5 && establishment)
        row.codigo = padded(est_.recoded(*establishment), kUnitCodeWidth);
      const double* counts = gathered_.counts.data() + g * targets;
      // With column_of_hit the counts are already by column. Otherwise column_of_target must hold
      // an entry for each target, and targets given the same column are added together.
      for (size_t t = 0; t < targets; ++t) row.counters[run_.column_of_hit ? t : run_.column_of_target[t]] += counts[t];
      row.last_counted = std::max(row.last_counted, gathered_.last_counted[g]);
    }
  }

  Session& session_;
  const UnitRun& run_;
  const RecordSelection& selection_;
  const EstablecFields& est_;
  const Gathered& gathered_;
};

}  // namespace

// The levels come in the order their rows are to appear. A run at level 2 shows 3, 4 and 5; level
// 1 shows one level, 6 when cnivelactual is "G" and 2 otherwise.
std::vector<int> presentation_levels(int vmnivel, std::string_view cnivelactual) {
  switch (vmnivel) {
    case 1: return {cnivelactual == "G" ? 6 : 2};
    case 2: return {3, 4, 5};
    case 3: return {4, 5};
    case 4: case 5: return {5};
    case 6: return {7, 8};
    case 7: case 8: return {8};
    case 9: return {10, 11};
    default: return {11};
  }
}

// Limits a level to the unit chosen in the state, as far down as _vmnivel reaches. For level 5,
// _vmnivel 2 sets the DISA alone, 3 adds the Red and 4 the Microred.
UnitListing scope_listing(const State& state, int level) {
  const int n = state.settings._vmnivel;
  UnitListing l;
  switch (level) {
    case 3: l.disa = state._cdisa; break;
    case 4: case 5:
      l.disa = state._cdisa;
      if (n >= 3) l.red = state._cred;
      if (level == 5 && n >= 4) l.mic = state._cmred;
      break;
    case 7: l.dpto = state._cdpto; break;
    case 8:
      l.dpto = state._cdpto;
      if (n >= 7) l.prov = state._cprov;
      if (n >= 8) l.dist = state._cdist;
      break;
    case 10: l.res_dpto = state._cdpto; break;
    case 11:
      l.res_dpto = state._cdpto;
      if (n >= 10) l.res_prov = state._cprov;
      if (n >= 11) l.res_dist = state._cdist;
      break;
    default: break;  // 2 and 6: the filter in force
  }
  return l;
}

std::vector<UnitPass> consolidated_passes(const State& state) {
  const int n = state.settings._vmnivel;
  std::vector<UnitPass> passes;
  for (const int level : presentation_levels(n, state._cnivelactual)) {
    UnitPass p;
    p.level = level;
    p.listing = scope_listing(state, level);
    // Only the first level lists units without counted records. With _vmnivel 2 the Reds come from
    // the year table, while Microreds and establishments appear when they have counted records.
    p.sees = !passes.empty() ? ListingSees::Counted : (level == 2 || level == 6) ? ListingSees::FilterCad : ListingSees::YearTable;
    p.recode_establishments = n == 2 || n == 3;
    passes.push_back(p);
  }
  return passes;
}

// The start value 0.0 makes std::accumulate add in double; an integer 0 would cut the fraction at
// each step.
double UnitRow::total() const { return std::accumulate(counters.begin(), counters.end(), 0.0); }

namespace {

// One residence pass switches the whole run to residence groups. Establishment levels read a group
// key as an establishment's number, so the two kinds must not be mixed in one run.
bool any_residence_level(const UnitRun& run) {
  bool by_residence = false;
  for (const UnitPass& p : run.passes) by_residence |= residence_level(p.level);
  return by_residence;
}

// The passes share one vector and must run in order, because YearTableUntilFirstRow looks at the
// rows the earlier ones left.
std::vector<UnitRow> rows_of(Session& session, const UnitRun& run, const RecordSelection& selection,
                             const EstablecFields& est, const Gathered& gathered) {
  std::vector<UnitRow> rows;
  RowBuilder builder(session, run, selection, est, gathered);
  for (size_t p = 0; p < run.passes.size(); ++p) builder.pass(run.passes[p], static_cast<int>(p), rows);
  return rows;
}

}  // namespace

// Needs ladata and establec open, as the scan and the field lookup use both. The level catalogs
// are opened and closed while the rows are built.
std::vector<UnitRow> count_unit_rows(Session& session, const UnitRun& run) {
  const RecordSelection selection(session, run.sector, run.scope);
  const EstablecFields est(session.areas.area("establec").table());
  const Gathered gathered = scan(session, run, selection, est, any_residence_level(run));
  return rows_of(session, run, selection, est, gathered);
}

// The order of the members matters: work keeps references to run, selection and est, so these are
// made before it. The UnitRun itself is the caller's and must live until rows() is done.
struct UnitCounting::Impl {
  Impl(Session& session, const UnitRun& r, size_t threads)
      : run(r), selection(session, run.sector, run.scope), est(session.areas.area("establec").table()),
        work(session, run, selection, est, any_residence_level(run), threads), errors(std::max<size_t>(threads, 1)) {}
  const UnitRun& run;
  const RecordSelection selection;
  const EstablecFields est;
  RunScan work;
  std::vector<std::exception_ptr> errors;  // by thread: what its records threw first
};

UnitCounting::UnitCounting(Session& session, const UnitRun& run, size_t threads)
    : impl_(std::make_unique<Impl>(session, run, threads)) {}
UnitCounting::~UnitCounting() = default;

// An exception is kept for its thread instead of leaving the scan, and that thread's later blocks
// are then skipped. `refused` is either empty or has one entry per row of the block, deleted rows
// included.
void UnitCounting::records(size_t worker, const xbase::RowBlock& block, std::span<const uint8_t> refused) {
  if (impl_->errors[worker]) return;
  try {
    for (uint32_t i = 0; i < block.count(); ++i) {
      const dbf::Row row = block.row(i);
      if (!row.deleted()) impl_->work.record(worker, row, !refused.empty() && refused[i] != 0);
    }
  } catch (...) {
    impl_->errors[worker] = std::current_exception();
  }
}

// To be called once, after the last block: it throws the first kept error by thread number, then
// moves the gathered data out.
std::vector<UnitRow> UnitCounting::rows(Session& session) {
  for (const std::exception_ptr& e : impl_->errors)
    if (e) std::rethrow_exception(e);
  const Gathered gathered = impl_->work.gathered();
  // Made anew from the tables open at this moment. The establishments must have the same numbers
  // as during the scan, because the group keys are those numbers.
  const RecordSelection selection(session, impl_->run.sector, impl_->run.scope);
  const EstablecFields est(session.areas.area("establec").table());
  return rows_of(session, impl_->run, selection, est, gathered);
}

struct UnitNames::Impl {
  Impl(Session& s, int l) : session(s), level(l), est(s.areas.area("establec").table()), cat(level_catalog(l)) {}
  Session& session;
  int level;
  EstablecFields est;
  LevelCatalog cat;
  xbase::WorkArea* catalog = nullptr;
};

// Keeps the level's catalog open for the object's life, so that row() only has to search it; level
// 5 needs none.
UnitNames::UnitNames(Session& session, int level) : impl_(std::make_unique<Impl>(session, level)) {
  if (impl_->cat.name.empty()) return;
  opendbf(session, impl_->cat.name);
  impl_->catalog = &session.areas.area(impl_->cat.name);
}

// Closes only a catalog the constructor opened, through the session, which must therefore still
// exist.
UnitNames::~UnitNames() {
  if (impl_->catalog != nullptr) impl_->session.areas.close(impl_->cat.name);
}

bool UnitNames::listed(const dbf::Row& establishment, const UnitListing& listing) const {
  return impl_->est.listed(establishment, listing);
}

// Gives code and descriptions as a counted row has them, but with no counters. When the catalog
// lacks the key, the prefixes stand alone.
UnitRow UnitNames::row(const dbf::Row& establishment) {
  const std::string key = impl_->est.key(establishment, impl_->level);
  if (impl_->catalog == nullptr)
    return new_row(key, impl_->cat, &impl_->session.areas.area("establec").table(), &establishment, 0, 0);
  std::optional<dbf::Row> r;
  if (impl_->catalog->seek(dbf::trim_right(key))) r = impl_->catalog->row();
  return new_row(key, impl_->cat, &impl_->catalog->table(), r ? &*r : nullptr, 0, 0);
}

std::string UnitNames::recoded(const dbf::Row& establishment) const {
  return padded(impl_->est.recoded(establishment), kUnitCodeWidth);
}

void write_unit_rows(workbook::Sheet& sheet, std::vector<UnitRow> rows, uint32_t first_row,
                     const std::vector<UnitColumn>& layout, std::string_view number_format,
                     const UnitWriting& writing) {
  // The rows were passed by value, so the caller's order is untouched. Rows with equal codes keep
  // the order of their passes.
  if (writing.sorted)
    std::stable_sort(rows.begin(), rows.end(), [](const UnitRow& a, const UnitRow& b) { return a.codigo < b.codigo; });
  const auto text = [&](const std::string& t) { return writing.trimmed ? std::string(dbf::trim(t)) : t; };
  for (size_t r = 0; r < rows.size(); ++r) {
    const auto at = static_cast<uint32_t>(first_row + r);
    for (size_t c = 0; c < layout.size(); ++c) {
      const UnitColumn& col = layout[c];
      // Sheet columns count from 1, so layout[0] is written to column 1.
      const auto column = static_cast<uint32_t>(c + 1);
      switch (col.field) {
        case UnitColumn::Field::Codigo: sheet.set_text(at, column, text(rows[r].codigo)); break;
        case UnitColumn::Field::Descrip: sheet.set_text(at, column, text(rows[r].descrip[col.index])); break;
        case UnitColumn::Field::Counter: sheet.set_number(at, column, rows[r].counters[col.index]); break;
        // Nothing is written, so the cell keeps what the template has there.
        case UnitColumn::Field::Filler: break;
      }
    }
  }
  const std::string format(number_format);
  for (size_t c = 0; c < layout.size(); ++c) {
    const auto column = static_cast<uint32_t>(c + 1);
    // The format is set on whole columns, after the cells are written and even when there are no
    // rows.
    if (layout[c].count_format) sheet.edit_columns(column, column, [&](workbook::Style& s) { s.number_format = format; });
    sheet.set_column_width(column, column, layout[c].width);
  }
}

}  // namespace vok::talvero
