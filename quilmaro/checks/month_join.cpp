/*
 * Matches records to pages by numbering every live page's key in a hash index and looking up each
 * record's key in it, so a join afterwards compares numbers instead of fields. KeyGroups turns
 * those numbers into lists of rows per key, and TextKeyLookup does the same for a single text
 * field. On the output side, RowCopy moves a source row's bytes into a row obtained from
 * BlockAppender, which writes full blocks in the background; flush() must end the appending, or
 * the last rows are lost.
 */
#include "quilmaro/checks/month_join.h"

#include <algorithm>

#include "platform/xbase/parallel_parts.h"

namespace vok::quilmaro {
namespace {

constexpr size_t kRowsPerPart = size_t{1} << 16;  // rows worth a thread of their own

constexpr std::string_view kPageKey[] = {"cod_2000", "ano", "mes", "nom_lote", "num_pag"};

// The page key of `table`'s rows; text parts as wide as the narrower of the two tables'
// fields, so that plain equality is the queries' comparison as far as the shorter reaches.
xbase::KeyEncoder page_key_encoder(const dbf::Table& table, const dbf::Table& other) {
  xbase::KeyEncoder encoder(table);
  for (const std::string_view name : kPageKey) {
    const dbf::Field f = table.field(name);
    // The minimum is the same whichever table comes first, so both encoders give keys of one
    // width: fields of 10 and 8 bytes are both cut to 8.
    const uint16_t width = std::min(f.length, other.field(name).length);
    encoder.add(f, false, xbase::KeyEncoder::kind_of(f.type) == xbase::KeyEncoder::Kind::Text ? width : 0);
  }
  return encoder;
}

}  // namespace

// A counting sort: sizes are counted one slot ahead, then summed into offsets. Keys {1, 0, 1} with
// keys = 2 give start_ {0, 1, 3} and rows_ {1, 0, 2}.
KeyGroups::KeyGroups(std::span<const uint32_t> key_of_row, uint32_t keys) : start_(size_t{keys} + 1, 0) {
  for (const uint32_t k : key_of_row)
    if (k < keys) ++start_[k + 1];
  for (size_t k = 0; k < keys; ++k) start_[k + 1] += start_[k];
  rows_.resize(start_[keys]);
  std::vector<uint32_t> fill(start_.begin(), start_.end() - 1);
  for (uint32_t r = 0; r < key_of_row.size(); ++r)
    if (key_of_row[r] < keys) rows_[fill[key_of_row[r]]++] = r;
}

TextKeyLookup::TextKeyLookup(const dbf::Table& table, const dbf::Field& field, uint16_t width,
                             const std::function<bool(const dbf::Row&)>& keep)
    : width_(width), index_(std::max<uint16_t>(width, 1)) {
  // Rows the scan skips or `keep` refuses retain this number, which is beyond any key, so
  // KeyGroups leaves them out.
  std::vector<uint32_t> key_of_row(table.record_count(), UINT32_MAX);
  std::string probe(index_.width(), ' ');
  table.scan([&](const dbf::Row& row) {
    if (keep && !keep(row)) return;
    // Blank the probe again, or a shorter value would keep the tail of the previous row's.
    probe.assign(probe.size(), ' ');
    row.text(field).substr(0, width_).copy(probe.data(), width_);
    key_of_row[row.recno()] = index_.add(probe.data());
  });
  groups_ = KeyGroups(key_of_row, index_.size());
}

uint32_t TextKeyLookup::key_of(std::string_view text) const {
  const auto look_up = [&](char* probe) {
    std::memset(probe, ' ', index_.width());
    text.substr(0, width_).copy(probe, width_);
    return index_.find(probe);
  };
  if (index_.width() <= kShortKey) {
    char probe[kShortKey];
    return look_up(probe);
  }
  std::string probe(index_.width(), ' ');
  return look_up(probe.data());
}

MonthJoin::MonthJoin(const std::filesystem::path& records, const std::filesystem::path& pages)
    : records_(dbf::Table::open(records, dbf::Access::Shared)), pages_(dbf::Table::open(pages, dbf::Access::Shared)) {
  const xbase::KeyEncoder page_encoder = page_key_encoder(pages_, records_);
  const xbase::KeyEncoder record_encoder = page_key_encoder(records_, pages_);
  xbase::FixedKeyIndex index(page_encoder.width());
  std::string key(page_encoder.width(), ' ');

  page_key_.assign(pages_.record_count(), kDeleted);
  pages_.scan([&](const dbf::Row& row) {
    page_encoder.encode(row, key.data());
    page_key_[row.recno()] = index.add(key.data());
  });
  // The records are many: their pages are looked up on several threads, each over rows of
  // its own.
  const uint32_t count = records_.record_count();
  record_key_.assign(count, kDeleted);
  const std::string_view rows = records_.rows_bytes(0, count);
  const size_t length = records_.record_length();
  const size_t parts = xbase::parts_for(count, kRowsPerPart);
  // The index is complete by now and the threads only search it; each writes its own elements of
  // record_key_, so no lock is needed.
  xbase::run_parts(parts, [&](size_t part) {
    std::string record_key(record_encoder.width(), ' ');
    for (size_t r = xbase::part_begin(part, parts, count); r < xbase::part_begin(part + 1, parts, count); ++r) {
      const dbf::Row row(rows.data() + r * length, static_cast<uint32_t>(r));
      if (row.deleted()) continue;
      record_encoder.encode(row, record_key.data());
      const uint32_t k = index.find(record_key.data());
      record_key_[r] = k == xbase::FixedKeyIndex::kNone ? kNoPage : k;
    }
  });
  // kNoPage and kDeleted both exceed any key number, so such rows fall in no group.
  pages_by_key_ = KeyGroups(page_key_, index.size());
  records_by_key_ = KeyGroups(record_key_, index.size());
}

void RowCopy::add(const dbf::Field& from, const dbf::Field& to) {
  if (!runs_.empty()) {
    Run& last = runs_.back();
    // Runs merge only when they touch in both source and output; a gap on either side starts a new
    // one.
    if (last.from + last.length == from.offset && last.to + last.length == to.offset) {
      last.length += from.length;
      return;
    }
  }
  runs_.push_back({from.offset, to.offset, from.length});
}

namespace {
constexpr size_t kBlockBytes = size_t{4} << 20;
}

BlockAppender::BlockAppender(xbase::TableWriter& writer)
    : writer_(writer), length_(writer.table().record_length()) {
  // Whole rows only, at least one: records of 300 bytes give 13981 rows, so next() can test for a
  // full block by equality.
  filling_.resize(std::max<size_t>(1, kBlockBytes / length_) * length_);
  writing_.resize(filling_.size());
}

BlockAppender::~BlockAppender() {
  // wait(), unlike get(), does not rethrow, so no exception leaves the destructor.
  if (written_.valid()) written_.wait();
}

// The row must be filled before the next call, which may hand its block to the writing thread.
char* BlockAppender::next(const std::string& model) {
  if (used_ == filling_.size()) hand_over();
  char* out = filling_.data() + used_;
  std::memcpy(out, model.data(), length_);
  used_ += length_;
  return out;
}

void BlockAppender::hand_over() {
  // The earlier block must be finished before the swap, since its buffer is about to be refilled;
  // this also keeps the blocks in order.
  if (written_.valid()) written_.get();
  if (used_ == 0) return;
  filling_.swap(writing_);
  const std::string_view rows(writing_.data(), used_);
  used_ = 0;
  written_ = std::async(std::launch::async, [this, rows] { writer_.append_rows(rows); });
}

void BlockAppender::flush() {
  hand_over();
  if (written_.valid()) written_.get();
}

std::vector<dbf::FieldDef> defs_of(const dbf::Table& table, std::span<const std::string_view> names) {
  std::vector<dbf::FieldDef> out;
  for (const std::string_view name : names) out.push_back(table.fields()[table.field(name).index]);
  return out;
}

}  // namespace vok::quilmaro
