#pragma once
// One month of the register as both programs read it: the monthly record table voka and
// its page table vok1, marked open while they are read, and each record joined to its page.
// What a program checks of the records is its own.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/dbf/table.h"
#include "register/care_record.h"
#include "register/encoders.h"
#include "register/marker.h"
#include "register/table_check.h"

namespace vok::reg {

struct MonthFiles {
  std::filesystem::path voka;  // the monthly record table, host path as spelled on disk
  std::filesystem::path vok1;  // the monthly page table
};

// Holds both monthly tables marked open (FAbrir, the page table first) for its lifetime
// and marks them closed again (FCerrar, the page table first) when it goes, also when an
// exception ends the reading; each switch noted in `journal` first (OpenMarker). The
// marker byte is the only byte it writes.
class MonthMarker {
 public:
  MonthMarker(const MonthFiles& files, MarkerJournal& journal);
  MonthMarker(const MonthMarker&) = delete;
  MonthMarker& operator=(const MonthMarker&) = delete;
  ~MonthMarker();

 private:
  std::optional<OpenMarker> pages_, records_;
};

// The join of a month's care records to their page records: the page table's live rows
// held in memory in page-key order, built once per pass over the month.
class PageIndex {
 public:
  // Reads the page key (cod_2000, ano, mes, nom_lote, num_pag) of every live row of
  // `pages`. Throws dbf::TableError naming the table when a key field is missing.
  explicit PageIndex(const dbf::Table& pages);

  // The page row of this key: the first in file order when the key occurs twice, as a
  // relation finds it; nullopt when no page has the key.
  std::optional<uint32_t> find(const PageKey& key) const;

  // The key of a care or page row, with the key fields of its own table.
  struct KeyFields {
    explicit KeyFields(const dbf::Table& table);
    PageKey key(const dbf::Row& row) const;
    dbf::Field cod_2000, ano, mes, nom_lote, num_pag;
  };

 private:
  using Entry = std::pair<PageKey, uint32_t>;
  static int compare(const PageKey& a, const PageKey& b);  // byte by byte

  std::vector<Entry> entries_;  // key order, ties in file order
};

// Handles of the monthly record table's fields, resolved once per pass.
struct MonthRecordFields {
  explicit MonthRecordFields(const dbf::Table& voka);
  PageIndex::KeyFields key;  // cod_2000, ano, mes, nom_lote, num_pag
  dbf::Field num_reg, dia, fichafam, cod_dpto, cod_prov, cod_dist, edad, tip_edad, sexo, establec, servicio, mt, dni, fi,
      et;
  SlotFields slots;
};

// Why the monthly record table can't be read in the register's order: the refusal
// (layout_refusal) for the first of its forty fields that is missing, out of its place or
// of another type or width (esta_reg and st are read as text of any width); nullopt when
// it agrees. For a reader that takes the fields by their place, as copies of whole rows do.
std::optional<std::string> voka_layout_refusal(const dbf::Table& voka, std::string_view shown);

// Why the monthly page table lacks, or holds with another type or width, a field a program
// reads: the page key, plaza and cod_servsa with the record table's widths, and tot_reg
// (numeric), mt, st, esta_pag, codif and flagenvio (text), whose widths the register leaves
// open. Their places are free. nullopt when it agrees.
std::optional<std::string> vok1_layout_refusal(const dbf::Table& vok1, std::string_view shown);

class MonthTables {
 public:
  // Marks both tables open (noted in `journal`), opens them shared and indexes the pages.
  // Throws dbf::TableError naming the table when one can't be read or lacks a field.
  MonthTables(const MonthFiles& files, MarkerJournal& journal);
  MonthTables(const MonthTables&) = delete;
  MonthTables& operator=(const MonthTables&) = delete;
  // Closes the tables, then marks them closed.
  ~MonthTables() = default;

  const dbf::Table& records() const { return records_; }
  const MonthRecordFields& fields() const { return fields_; }

  // The join of one scan to the pages: the records of one sheet follow one another, so
  // the last record's page is kept for as long as the stored bytes of the key fields (and
  // of whatever lies between them) stay the same.
  struct Join {
    std::string key_bytes;  // empty before the first record
    std::optional<uint32_t> page;
  };
  // What a record's page says; both empty when no page has the record's key.
  struct Page {
    std::string_view plaza;
    std::string_view cod_servsa;
  };
  // The page of the record `row` of records(). Safe on several threads at once, each with
  // its own `join`; the views last as long as the object.
  Page page_of(const dbf::Row& row, Join& join) const;

 private:
  MonthMarker marker_;  // first: switched open before the tables open, closed after they close
  dbf::Table pages_;
  dbf::Table records_;
  MonthRecordFields fields_;
  PageIndex page_index_;
  std::string_view page_rows_;     // the page table's rows, read on any thread
  dbf::Field plaza_, cod_servsa_;  // of the page table
  size_t key_begin_ = 0, key_end_ = 0;  // the span of a record a Join compares
};

}  // namespace vok::reg
