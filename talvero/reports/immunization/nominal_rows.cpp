#include "talvero/reports/immunization/nominal_rows.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <condition_variable>
#include <cstring>
#include <iterator>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "platform/dbf/codepage.h"
#include "platform/dbf/date.h"
#include "platform/xbase/block_scan.h"
#include "platform/xbase/fixed_key_index.h"
#include "platform/xbase/key_hash.h"
#include "platform/xbase/parallel_parts.h"
#include "platform/dbf/compare.h"
#include "talvero/filters/period.h"
#include "talvero/framework/opener.h"

namespace vok::talvero {
namespace {

// Delivered records handed to the person rows' numbering threads at a time: a register of fewer
// records numbers its rows on one thread once the scan ends.
constexpr size_t kRecordsPerPart = 16384;
// Sheet rows a thread makes at a time for write_rows_on_threads().
constexpr uint32_t kRowsPerStretch = 4096;

// The share of the numbering threads that an identity number's hash falls to.
size_t share_of(uint32_t hash, size_t shares) { return static_cast<size_t>((uint64_t{hash} * shares) >> 32); }

// Delivered blocks handed to the numbering threads at once, as the scan left them: each
// thread reads every identity number's hash and takes those of its own share; the last one
// to end with the stretch gives its memory back.
struct Stretch {
  uint32_t first_record = 0;  // the number of its first record among all delivered
  std::vector<std::unique_ptr<const DatedRecords>> blocks;
  std::atomic<size_t> readers = 0;  // the threads yet to take it
};

// The identity numbers of one share of hashes, numbered in reading order in an index of its
// own, with what its records wrote and the identity number and label of each number's first
// record; all the records of a number fall to one share.
struct alignas(xbase::kPartAlignment) Share {
  Share(size_t width, size_t label_length) : index(width), label_length(label_length) {}
  xbase::FixedKeyIndex index;
  size_t label_length;
  std::vector<uint32_t> write_ends;  // by its record (in reading order): the end of its writes in `cells`
  std::vector<DatedCell> cells;      // its records' writes, one after another
  std::vector<uint32_t> next;        // by its record: the next of its identity number's, or kNone
  std::vector<uint32_t> makers;      // by number: the record (of its own) that made it
  std::vector<uint32_t> maker_records;  // by number: that record's place among all delivered
  std::vector<uint32_t> last;        // by number: its last record (of its own) so far
  std::string maker_keys, maker_labels;  // by number: its first record's
  static constexpr uint32_t kNone = UINT32_MAX;
  std::exception_ptr error;

  // Numbers the records of `stretch` that fall to share `share` of `shares`.
  void take(const Stretch& stretch, size_t share, size_t shares) {
    const size_t width = index.width();
    uint32_t i = stretch.first_record;
    for (const std::unique_ptr<const DatedRecords>& b : stretch.blocks) {
      const DatedRecords& block = *b;
      const uint32_t count = static_cast<uint32_t>(block.hashes.size());
      for (uint32_t j = 0; j < count; ++j, ++i) {
        if (share_of(block.hashes[j], shares) != share) continue;
        const char* key = block.keys.data() + static_cast<size_t>(j) * width;
        const uint32_t number = index.add(key), k = static_cast<uint32_t>(next.size());
        if (number == makers.size()) {
          makers.push_back(k);
          maker_records.push_back(i);
          last.push_back(k);
          maker_keys.append(key, width);
          maker_labels.append(block.labels, static_cast<size_t>(j) * label_length, label_length);
        } else {
          next[last[number]] = k;
          last[number] = k;
        }
        next.push_back(kNone);
        const int32_t date = block.dates[j];
        for (uint32_t w = j == 0 ? 0 : block.write_ends[j - 1]; w < block.write_ends[j]; ++w)
          cells.push_back({block.writes[w] >> 1, (block.writes[w] & 1) != 0 ? kDashesMark : date});
        write_ends.push_back(static_cast<uint32_t>(cells.size()));
      }
    }
  }
};

std::unordered_map<std::string, std::string> catalog_names(Session& session, std::string_view name,
                                                           std::initializer_list<std::string_view> key,
                                                           std::string_view desc, size_t width) {
  std::unordered_map<std::string, std::string> names;
  opendbf(session, name);
  xbase::WorkArea& area = session.areas.area(name);
  const dbf::Table& t = area.table();
  std::vector<dbf::Field> key_fields;
  for (const std::string_view k : key) key_fields.push_back(t.field(k));
  const dbf::Field d = t.field(desc);
  for (uint32_t r = 0; r < t.record_count(); ++r) {
    const dbf::Row row = t.row(r);
    if (row.deleted()) continue;
    std::string k;
    for (const dbf::Field& f : key_fields) k += row.raw(f);
    names.try_emplace(k, dbf::to_utf8(dbf::trim(row.raw(d).substr(0, std::min<size_t>(width, d.length))),
                                      t.codepage()));
  }
  session.areas.close(area.number());
  return names;
}

}  // namespace

std::string estab_number(std::string_view code) {
  code = dbf::trim(code);
  size_t digits = 0;
  while (digits < code.size() && code[digits] >= '0' && code[digits] <= '9') ++digits;
  code = code.substr(0, digits);
  while (code.size() > 1 && code.front() == '0') code.remove_prefix(1);
  return code.empty() ? "0" : std::string(code);
}

SlotCodes::SlotCodes(std::span<const std::string_view> codes) {
  size_t slots = 8;
  while (slots < 4 * codes.size()) slots *= 2;
  table_.resize(slots);
  mask_ = slots - 1;
  shift_ = 64 - std::countr_zero(slots);
  for (size_t i = 0; i < codes.size(); ++i) {
    const uint64_t key = packed(codes[i]);
    // A code listed twice keeps its first position.
    size_t e = (key * 0x9E3779B97F4A7C15ull) >> shift_;
    while (table_[e].key != 0 && table_[e].key != key) e = (e + 1) & mask_;
    if (table_[e].key == 0) table_[e] = {key, i};
    const std::string_view code = codes[i];
    const unsigned pair = static_cast<unsigned char>(code.empty() ? ' ' : code[0]) << 8 |
                          static_cast<unsigned char>(code.size() < 2 ? ' ' : code[1]);
    first_pairs_[pair >> 6] |= uint64_t{1} << (pair & 63);
  }
}

bool passed_over_identity(std::string_view dni) {
  const std::string_view id = dbf::trim_right(dni);
  return id.empty() || id == "00000000";
}

ResidenceNames ResidenceNames::read(Session& session, size_t width) {
  ResidenceNames n;
  n.dpto = catalog_names(session, "dpto", {"cod_dpto"}, "desc_dpto", width);
  n.prov = catalog_names(session, "prov", {"cod_dpto", "cod_prov"}, "desc_prov", width);
  n.dist = catalog_names(session, "dist", {"cod_dpto", "cod_prov", "cod_dist"}, "desc_dist", width);
  return n;
}

const std::string& ResidenceNames::find(const std::unordered_map<std::string, std::string>& names,
                                        const std::string& key) {
  static const std::string none;
  const auto it = names.find(key);
  return it == names.end() ? none : it->second;
}

// The threads that number the rows while the scan goes on, a share each, taking the
// stretches in the order handed over.
struct PersonRows::Numbering {
  Numbering(size_t width, size_t label_length, size_t count) {
    for (size_t k = 0; k < count; ++k) shares.push_back(std::make_unique<Share>(width, label_length));
    try {
      for (size_t k = 0; k < count; ++k) threads.emplace_back([this, k] { number(k); });
    } catch (...) {
      end();  // a thread that can't start ends the numbering
      throw;
    }
  }
  Numbering(const Numbering&) = delete;
  Numbering& operator=(const Numbering&) = delete;
  ~Numbering() { end(); }

  void add(std::unique_ptr<Stretch> stretch) {
    stretch->readers = shares.size();
    {
      const std::lock_guard lock(mutex);
      stretches.push_back(std::move(stretch));
    }
    handed.notify_all();
  }
  // Waits for the threads to number every stretch handed over.
  void end() {
    {
      const std::lock_guard lock(mutex);
      ended = true;
    }
    handed.notify_all();
    for (std::thread& t : threads)
      if (t.joinable()) t.join();
  }

  std::vector<std::unique_ptr<Share>> shares;

 private:
  void number(size_t share) {
    Share& mine = *shares[share];
    for (size_t next = 0;; ++next) {
      Stretch* s;
      {
        std::unique_lock lock(mutex);
        handed.wait(lock, [&] { return next < stretches.size() || ended; });
        if (next == stretches.size()) return;
        s = stretches[next].get();
      }
      try {
        mine.take(*s, share, shares.size());
        if (--s->readers == 0) s->blocks.clear();
      } catch (...) {
        mine.error = std::current_exception();
        return;
      }
    }
  }

  std::mutex mutex;
  std::condition_variable handed;
  std::vector<std::unique_ptr<Stretch>> stretches;  // each stays where it is while the threads read it
  bool ended = false;
  std::vector<std::thread> threads;
};

PersonRows::PersonRows(uint32_t columns, size_t label_length, size_t key_width)
    : columns_(columns), label_length_(label_length), key_width_(key_width) {}
PersonRows::PersonRows(PersonRows&&) = default;
PersonRows& PersonRows::operator=(PersonRows&&) = default;
PersonRows::~PersonRows() = default;

void PersonRows::deliver(const DatedRecords& block) { deliver(DatedRecords(block)); }

void PersonRows::deliver(DatedRecords&& block) {
  if (block.dates.empty()) return;
  held_records_ += block.dates.size();
  held_.push_back(std::make_unique<const DatedRecords>(std::move(block)));
  block.clear();
  if (held_records_ >= kRecordsPerPart) hand_over();
}

void PersonRows::hand_over() {
  // Numbering threads for a third of the processors: their work is a small part of the
  // scan's, and more of them only take processors and memory bandwidth from it.
  if (!numbering_)
    numbering_ = std::make_unique<Numbering>(key_width_, label_length_, std::max<size_t>(1, xbase::worker_count() / 3));
  auto s = std::make_unique<Stretch>();
  s->first_record = static_cast<uint32_t>(handed_records_);
  s->blocks = std::move(held_);
  held_.clear();
  handed_records_ += held_records_;
  held_records_ = 0;
  numbering_->add(std::move(s));
}

// Each row's share and number there, in the order of the records that made them, and by
// share its numbers' identity numbers, labels and records, each number's chained in reading
// order (most numbers have one record).
struct PersonRows::Settled {
  struct Owner {
    uint32_t share, number;
  };
  // A share's: number n's records are makers[n], next[makers[n]] ... up to kNone, each
  // record k's writes cells[write_ends[k - 1], write_ends[k]).
  struct Part {
    std::string keys, labels;  // by number
    std::vector<uint32_t> makers, next, write_ends;
    std::vector<DatedCell> cells;
  };
  uint32_t rows = 0;
  std::vector<Owner> owner;  // by row
  std::vector<Part> parts;   // by share
};

// Every identity number and all its records fall to one share, numbered there in reading
// order (on the numbering threads, or here when too few records were delivered to start
// them), which chain each number's records as they go; a row's place is the rank of the
// record that made it.
void PersonRows::settle() {
  const size_t records = handed_records_ + held_records_;
  std::vector<std::unique_ptr<Share>> shares;
  if (numbering_) {
    if (held_records_ > 0) hand_over();
    numbering_->end();
    shares = std::move(numbering_->shares);
    numbering_.reset();
    for (const std::unique_ptr<Share>& share : shares)
      if (share->error) std::rethrow_exception(share->error);
  } else {
    shares.push_back(std::make_unique<Share>(key_width_, label_length_));
    shares[0]->index.reserve(records);
    Stretch all;
    all.blocks = std::move(held_);
    shares[0]->take(all, 0, 1);
  }
  held_.clear();
  handed_records_ = held_records_ = 0;
  auto out = std::make_unique<Settled>();
  const size_t parts = shares.size();
  out->parts.resize(parts);
  std::vector<uint16_t> made(records, 0);  // by record: 1 + the share of the row it made
  xbase::run_parts(parts, [&](size_t part) {
    Share& share = *shares[part];
    for (const uint32_t i : share.maker_records) made[i] = static_cast<uint16_t>(part + 1);
    Settled::Part& p = out->parts[part];
    p.keys = std::move(share.maker_keys);
    p.labels = std::move(share.maker_labels);
    p.makers = std::move(share.makers);
    p.next = std::move(share.next);
    p.write_ends = std::move(share.write_ends);
    p.cells = std::move(share.cells);
    share = Share(1, 0);  // its memory goes back on its own thread
  });
  size_t rows = 0;
  for (const Settled::Part& p : out->parts) rows += p.makers.size();
  out->rows = static_cast<uint32_t>(rows);
  out->owner.resize(rows);
  std::vector<uint32_t> taken(parts, 0);
  Settled::Owner* owner = out->owner.data();
  for (size_t i = 0; i < records; ++i)
    if (made[i] != 0) {
      const uint32_t share = made[i] - 1u;
      *owner++ = {share, taken[share]++};
    }
  settled_ = std::move(out);
}

uint32_t PersonRows::size() { return settled().rows; }

std::string_view PersonRows::dni(uint32_t row) const {
  const Settled::Owner o = settled_->owner[row];
  return dbf::trim_right(std::string_view(settled_->parts[o.share].keys).substr(o.number * key_width_, key_width_));
}

std::string_view PersonRows::label(uint32_t row) const {
  const Settled::Owner o = settled_->owner[row];
  return std::string_view(settled_->parts[o.share].labels).substr(o.number * label_length_, label_length_);
}

std::span<const DatedCell> PersonRows::cells(uint32_t row, CellScratch& scratch) const {
  const Settled::Owner o = settled_->owner[row];
  const Settled::Part& p = settled_->parts[o.share];
  if (scratch.written_in.size() != columns_) {
    scratch.written_in.assign(columns_, 0);
    scratch.last_value.assign(columns_, 0);
  }
  std::vector<DatedCell>& cells = scratch.cells;
  cells.clear();
  // Most rows have one record, whose writes come in rising columns: its cells as they are.
  if (const uint32_t k = p.makers[o.number]; p.next[k] == Share::kNone) {
    const uint32_t first = k == 0 ? 0 : p.write_ends[k - 1], end = p.write_ends[k];
    bool rising = true;
    for (uint32_t i = first + 1; i < end && rising; ++i) rising = p.cells[i - 1].column < p.cells[i].column;
    if (rising) {
      for (uint32_t i = first; i < end; ++i)
        if (p.cells[i].value != 0) cells.push_back(p.cells[i]);
      return cells;
    }
  }
  bool rising = true;
  for (uint32_t k = p.makers[o.number]; k != Share::kNone; k = p.next[k])
    for (uint32_t i = k == 0 ? 0 : p.write_ends[k - 1]; i < p.write_ends[k]; ++i) {
      const DatedCell& c = p.cells[i];
      if (scratch.written_in[c.column] != row + 1) {
        scratch.written_in[c.column] = row + 1;
        rising = rising && (cells.empty() || cells.back().column < c.column);
        cells.push_back({c.column, 0});
      }
      scratch.last_value[c.column] = c.value;
    }
  if (!rising)
    std::sort(cells.begin(), cells.end(), [](const DatedCell& a, const DatedCell& b) { return a.column < b.column; });
  size_t kept = 0;
  for (const DatedCell& c : cells)
    if (const int32_t v = scratch.last_value[c.column]; v != 0) cells[kept++] = {c.column, v};
  cells.resize(kept);
  return cells;
}

void RowTexts::add_date(uint32_t column, int32_t serial) {
  if (serial == kDashesMark) {
    add(column, "---");
    return;
  }
  if (!days_) days_ = std::make_unique<std::array<DayText, kDayTexts>>();
  DayText& day = (*days_)[static_cast<uint32_t>(serial) % kDayTexts];
  if (day.serial != serial) {
    dmy_text(serial, day.text);  // always its ten characters
    day.serial = serial;
  }
  add(column, std::string_view(day.text.data(), day.text.size()));
}

void refuse_rows_past_end(workbook::Sheet& sheet, uint32_t first_row, uint32_t rows) {
  if (rows > workbook::kMaxRows - first_row + 1) sheet.set_text(workbook::kMaxRows + 1, 1, "/");
}

void write_rows_on_threads(workbook::Sheet& sheet, uint32_t first_row, uint32_t rows,
                           const std::function<void(size_t worker, uint32_t row, RowTexts& texts)>& make,
                           const std::function<void()>& meanwhile) {
  const uint32_t stretches = (rows + kRowsPerStretch - 1) / kRowsPerStretch;
  sheet.reserve_rows(first_row - 1 + rows);
  // As many threads as there are stretches, up to the workers: a short list starts no thread
  // it leaves idle. Each takes the next stretch not taken while the sheet's thread writes the
  // stretches made, in row order; a thread runs at most `window` stretches ahead of the writing,
  // so that a slow stretch holds up no other thread and the sheet's thread rarely waits.
  const size_t workers = std::min<size_t>(xbase::worker_count(), stretches);
  const size_t window = 3 * std::max<size_t>(workers, 1);
  std::vector<RowTexts> made(window);
  xbase::run_in_order(
      stretches, workers, window,
      [&](size_t worker, size_t stretch, size_t slot) {
        RowTexts& texts = made[slot];
        texts.clear();
        const uint32_t from = static_cast<uint32_t>(stretch) * kRowsPerStretch;
        for (uint32_t row = from; row < std::min(rows, from + kRowsPerStretch); ++row) {
          make(worker, row, texts);
          texts.end_row();
        }
      },
      [&](size_t stretch, size_t slot) { made[slot].write(sheet, first_row + static_cast<uint32_t>(stretch) * kRowsPerStretch); },
      meanwhile);
}

std::array<dbf::Field, reg::kSlots> slot_code_fields(const dbf::Table& records) {
  std::array<dbf::Field, reg::kSlots> fields;
  for (size_t k = 0; k < reg::kSlots; ++k) fields[k] = records.field(fmt::format("codigo{}", k + 1));
  return fields;
}

bool DatedRecords::end_record(size_t first_write, std::string_view dni, int32_t date) {
  if (writes.size() == first_write) return false;
  write_ends.push_back(static_cast<uint32_t>(writes.size()));
  const std::string_view id = dbf::trim_right(dni);
  keys.append(id);
  keys.append(dni.size() - id.size(), ' ');
  hashes.push_back(static_cast<uint32_t>(xbase::hash_bytes(keys.data() + keys.size() - dni.size(), dni.size()) >> 32));
  dates.push_back(date);
  return true;
}

void scan_person_records(const dbf::Table& table, const RecordSelection& selection, bool validado, size_t threads,
                         const std::function<bool(const dbf::Row& row)>& may_count,
                         const std::function<void(size_t worker, const dbf::Row& row, DatedRecords& out)>& record,
                         PersonRows& rows,
                         const std::function<void(size_t worker, const xbase::RowBlock& block,
                                                  std::span<const uint8_t> refused)>& every_block) {
  const dbf::Field dni = table.field("dni");
  // Each thread's last establishment: a year's records come in runs of one.
  std::vector<xbase::PartState<xbase::RelationLookup::LastFound>> last(std::max<size_t>(threads, 1));
  std::vector<std::vector<uint8_t>> refused(std::max<size_t>(threads, 1));  // by thread: its block's
  xbase::scan_blocks<DatedRecords>(
      table, {.threads = threads},
      [&](size_t worker, const xbase::RowBlock& block, DatedRecords& out) {
        out.clear();
        // The records refused at once are told to the second count afterwards.
        std::vector<uint8_t>& out_at_once = refused[worker];
        out_at_once.resize(block.count());
        for (uint32_t i = 0; i < block.count(); ++i) {
          const dbf::Row row = block.row(i);
          out_at_once[i] = row.deleted() || !may_count(row);
          if (out_at_once[i] || !selection.in_period(row)) continue;
          const uint32_t e = selection.establishment(row, last[worker].state);
          if (!selection.in_scope(row, e) || (validado && !selection.validado(row, e))) continue;
          if (passed_over_identity(row.raw(dni))) continue;
          record(worker, row, out);
        }
        if (every_block) every_block(worker, block, out_at_once);
      },
      [&](DatedRecords& block) { rows.deliver(std::move(block)); });
}

}  // namespace vok::talvero
