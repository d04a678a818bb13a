/*
 * Replaces one local catalog with rows taken from a source table, or makes only the index of a
 * table whose rows stay as they are. rebuild_catalog opens the source first, then creates the
 * target; RowAppender hands out blank records, and RowFiller fills each from a source row and, for
 * the Parent fields, from the parent catalog through ParentRows. The index is built only after the
 * last batch is appended, since it is made from the finished table. Nothing here commits: the new
 * files wait in the caller's transaction.
 */
#include "talvero/import/catalogs/catalog_rebuild.h"

#include <fmt/format.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/dbf/compare.h"
#include "platform/dbf/index.h"
#include "platform/files/file_ops.h"
#include "platform/files/resolve.h"
#include "register/encoders.h"
#include "talvero/import/catalogs/catalog_files.h"
#include "talvero/import/catalogs/source_table.h"

namespace vok::talvero {
namespace {

namespace fs = std::filesystem;

fs::path dbf_file(const fs::path& folder, std::string_view name) { return folder / (std::string(name) + ".dbf"); }

// The source fields the catalog reads, in the order its fields name them.
std::vector<std::string_view> source_fields(const LocalCatalog& catalog) {
  std::vector<std::string_view> names;
  // Parent fields are left out because their names belong to the parent table; asking the source
  // for them would get it refused as lacking a field.
  for (const LocalField& f : catalog.fields)
    if (f.fill != Fill::Parent)
      for (const std::string_view name : field_names(f.from)) names.push_back(name);
  return names;
}

// "00" followed by the trimmed code, its last two characters.
void financer_code(std::string_view cf, char (&code)[2]) {
  // A code shorter than two characters is filled with zeros on the left: "5" gives "05", "123"
  // gives "23" and a blank field gives "00".
  const std::string_view t = dbf::trim(cf);
  code[0] = t.size() >= 2 ? t[t.size() - 2] : '0';
  code[1] = t.empty() ? '0' : t.back();
}

// The parent catalog's rows, found by the parent's key built from a row of the new table.
class ParentRows {
 public:
  // REQUIRES: `child` has every field of the parent's key under the same name.
  ParentRows(dbf::Table parent, const LocalCatalog& catalog, const dbf::Table& child)
      : table_(std::move(parent)),
        index_(dbf::Index::build(table_, catalog.parent->key)),
        child_key_(dbf::KeyExpression::parse(catalog.parent->key, child)),
        key_(child_key_.key_length(), ' ') {
    for (const LocalField& f : catalog.fields)
      if (f.fill == Fill::Parent) copies_.emplace_back(child.field(f.name), table_.field(f.from));
  }

  // Copies the parent's fields into `out`; they stay blank when no parent row has its key.
  void fill(dbf::RecordBuffer& out) {
    // The key is read from fields already stored in `out`, so the row's own fields must be filled
    // before this call. It is built in place in key_, which the constructor sized to key_length().
    child_key_.build(out.row(), key_.data());
    const std::optional<uint32_t> recno = index_.find(key_);
    if (!recno) return;
    const dbf::Row parent = table_.row(*recno);
    for (const auto& [to, from] : copies_) out.set_text(to, parent.text(from));
  }

 private:
  // The order of these members is the order of construction: index_ is built from table_, and key_
  // takes its length from child_key_. Moving one would make the constructor read a member that
  // doesn't exist yet.
  dbf::Table table_;
  dbf::Index index_;
  dbf::KeyExpression child_key_;
  std::string key_;
  std::vector<std::pair<dbf::Field, dbf::Field>> copies_;  // new table's field, parent's field
};

// The parent catalog as it stands in the rebuild (just made anew, or left from before when
// its source was missing); none when there is no such file.
std::optional<ParentRows> parent_rows(const fs::path& datos, const LocalCatalog& catalog, const dbf::Table& child,
                                      const dbf::Transaction& transaction) {
  if (catalog.parent == nullptr) return std::nullopt;
  // When the parent was rebuilt earlier in the same transaction, its new rows are not under their
  // final name until the commit, so the transaction is asked which path to read.
  const fs::path path = transaction.current(files::resolve(dbf_file(datos, catalog.parent->name)));
  if (!files::path_exists(path)) return std::nullopt;
  return ParentRows(dbf::Table::open(path, dbf::Access::ReadOnly), catalog, child);
}

// Fills the new table's rows from source rows, with field handles resolved once.
class RowFiller {
 public:
  RowFiller(const LocalCatalog& catalog, const dbf::Table& source, const dbf::Table& target,
            std::optional<ParentRows> parent)
      : source_path_(source.path()), parent_(std::move(parent)) {
    for (const LocalField& f : catalog.fields) {
      if (f.fill == Fill::Parent) continue;
      Plan plan{f.fill, target.field(f.name), {}};
      // Only a Joined field uses more than one source field; the other fills read the first and
      // ignore the rest.
      for (const std::string_view name : field_names(f.from)) plan.from.push_back(source.field(name));
      plans_.push_back(std::move(plan));
    }
  }

  void fill(dbf::RecordBuffer& out, const dbf::Row& in) {
    for (const Plan& p : plans_) {
      // field_names gives at least one name even for an empty text, so front() has a field to
      // return.
      const dbf::Field& from = p.from.front();
      switch (p.fill) {
        case Fill::Copy:
          if (p.to.type == dbf::type::Numeric)
            out.set_number(p.to, in.number(from));
          else
            out.set_text(p.to, in.text(from));
          break;
        case Fill::Joined:
          // The buffer is a member so that its memory is reused from row to row, and it must be
          // emptied for each field. The parts are put together with no separator between them.
          joined_.clear();
          for (const dbf::Field& part : p.from) joined_.append(in.text(part));
          out.set_text(p.to, joined_);
          break;
        case Fill::FinancerCode: {
          char code[2];
          financer_code(in.text(from), code);
          out.set_text(p.to, std::string_view(code, 2));
          break;
        }
        case Fill::EstablishmentKey:
          out.set_text(p.to, establishment_key(in, from));
          break;
        case Fill::Digits: {
          // `digits` holds the text in its own buffer and so must live until set_text returns. It
          // writes no leading zeros: 7 gives "7".
          const fmt::format_int digits(in.integer(from));
          out.set_text(p.to, std::string_view(digits.data(), digits.size()));
          break;
        }
        // The constructor makes no plan with this fill; these fields come from parent_ after the
        // loop.
        case Fill::Parent:
          break;
      }
    }
    // Comes last because the parent's key is built from the fields the loop has just stored.
    if (parent_) parent_->fill(out);
  }

 private:
  struct Plan {
    Fill fill;
    dbf::Field to;
    std::vector<dbf::Field> from;
  };

  // Turns the encoder's out_of_range into a TableError that names the source table, the code and
  // the record. recno() counts from 0, so the first row is reported as registro 1.
  std::string establishment_key(const dbf::Row& in, const dbf::Field& from) const {
    const int64_t code = in.integer(from);
    try {
      return reg::establishment_key(code);
    } catch (const std::out_of_range&) {
      throw dbf::TableError(source_path_, fmt::format("registro {}: el código de establecimiento {} no tiene nueve cifras",
                                                      in.recno() + 1, code));
    }
  }

  fs::path source_path_;
  std::vector<Plan> plans_;
  std::optional<ParentRows> parent_;
  std::string joined_;
};

// Appends rows in batches, reusing their buffers.
class RowAppender {
 public:
  explicit RowAppender(dbf::Table& table) : table_(table), blank_(table.blank_record()), batch_(kBatch, blank_) {}

  // A blank record, appended by a later next() or by finish().
  dbf::RecordBuffer& next() {
    // A full batch is written only when another record is asked for, because the caller fills a
    // record after getting it. The 1025th call appends the first 1024 rows and hands out slot 0
    // again, so a reference from an earlier call must not be kept.
    if (used_ == batch_.size()) {
      table_.append_all(batch_);
      used_ = 0;
    }
    dbf::RecordBuffer& record = batch_[used_++];
    // A reused slot still holds an earlier row. Without this reset, fields that nobody sets, such
    // as parent fields with no matching parent row, would carry that row's values.
    record.bytes().assign(blank_.bytes());
    return record;
  }

  void finish() {
    // Cuts off the slots not handed out since the last append, which would otherwise add rows of
    // an earlier batch again: after 1500 rows, 476 are left to write. The batch stays cut, so
    // finish() is the last call.
    batch_.resize(used_);
    table_.append_all(batch_);
    used_ = 0;
  }

 private:
  static constexpr size_t kBatch = 1024;
  dbf::Table& table_;
  // Declared before batch_, which is filled with copies of it.
  dbf::RecordBuffer blank_;
  std::vector<dbf::RecordBuffer> batch_;
  size_t used_ = 0;
};

// Without a source order the rows come as scan() gives them. With one, an index is built over the
// source just for this pass and never saved; first_of_each_key makes it unique.
template <class F>
void for_each_source_row(const dbf::Table& source, const LocalCatalog& catalog, F&& f) {
  if (catalog.source_order.empty()) {
    source.scan(f);
    return;
  }
  const dbf::Index order = dbf::Index::build(source, catalog.source_order, {.unique = catalog.first_of_each_key});
  for (const uint32_t recno : order.order()) f(source.row(recno));
}

void write_rows(const fs::path& datos, const LocalCatalog& catalog, FixedRow fixed_row, const dbf::Table& source,
                dbf::Table& target, const dbf::Transaction& transaction) {
  RowAppender rows(target);
  if (fixed_row == FixedRow::Written && !catalog.fixed_row.empty()) {
    dbf::RecordBuffer& first = rows.next();
    // Values go in by position, so fixed_row[0] lands in the target's first field, and a shorter
    // list leaves the remaining fields blank.
    for (size_t i = 0; i < catalog.fixed_row.size(); ++i) first.set_text(target.field(i), catalog.fixed_row[i]);
  }
  RowFiller filler(catalog, source, target, parent_rows(datos, catalog, target, transaction));
  for_each_source_row(source, catalog, [&](const dbf::Row& in) { filler.fill(rows.next(), in); });
  rows.finish();
}

}  // namespace

fs::path catalog_source(const fs::path& folder, const LocalCatalog& catalog) {
  return files::resolve(dbf_file(folder, catalog.source));
}

bool rebuild_catalog(Session& session, const LocalCatalog& catalog, dbf::Transaction& transaction,
                     FixedRow fixed_row) {
  const fs::path folder = session.drives.locate(session.state.settings._vmpathvokdat);
  const std::optional<dbf::Table> source =
      open_source_table(session.ui, catalog_source(folder, catalog), source_fields(catalog));
  if (!source) return false;

  const fs::path& datos = session.state._pathdatos;
  // An open work area would go on using the old table, which the commit is to replace.
  if (const std::optional<int> area = session.areas.area_of(catalog.name)) session.areas.close(*area);
  const CatalogFiles files(datos, catalog.name, transaction);
  // Both files are the transaction's replacements: its commit makes them durable.
  dbf::Table target = dbf::Table::create(files.new_table(), field_defs(catalog),
                                         {.codepage = source->codepage(), .durability = dbf::Durability::AtCommit});
  write_rows(datos, catalog, fixed_row, *source, target, transaction);
  dbf::Index::build(target, catalog.key).save(files.new_index(), dbf::Durability::AtCommit);
  return true;
}

bool reindex_shipped_table(Session& session, const ShippedIndex& shipped, dbf::Transaction& transaction) {
  const fs::path& datos = session.state._pathdatos;
  // The key text also serves as the list of required fields, so a shipped table's key has to be
  // plain field names joined by '+'.
  const std::optional<dbf::Table> table =
      open_source_table(session.ui, dbf_file(datos, shipped.table), field_names(shipped.key));
  if (!table) return false;
  const fs::path index = files::resolve(datos / (std::string(shipped.table) + ".idx"));
  dbf::Index::build(*table, shipped.key).save(transaction.replacement(index), dbf::Durability::AtCommit);
  return true;
}

}  // namespace vok::talvero
