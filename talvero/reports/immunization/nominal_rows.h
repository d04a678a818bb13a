#pragma once
// What the nominal registers share: their person rows, one per identity number, with the date
// each rule wrote; what the A1-A2 register's two sheets label their rows with: the residence
// names of the local catalogs, read once per run, and the establishment number.

#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/dbf/table.h"
#include "register/care_record.h"
#include "talvero/framework/record_selection.h"
#include "talvero/state/session.h"

namespace vok::talvero {

// A cod_estab as the number it reads as, without leading zeros ("000006208" is "6208").
std::string estab_number(std::string_view code);

// Whole codes sought in the slots of every record a pass reads: each code, blank-padded to
// the slot's 6 bytes, compared as one number.
class SlotCodes {
 public:
  explicit SlotCodes(std::span<const std::string_view> codes);
  // The position in `codes` of the slot's code (its stored 6 bytes); none when not listed.
  std::optional<size_t> find(std::string_view slot) const;
  // True when one of the record's slots (the fields `slots`) holds a listed code. Most slots
  // hold no listed code: their first two bytes already say so.
  bool in_any(const dbf::Row& record, const std::array<dbf::Field, reg::kSlots>& slots) const {
    for (const dbf::Field& f : slots) {
      const std::string_view slot = record.raw(f);
      if (slot.size() >= 2 && !begins_listed(slot)) continue;
      if (find(slot)) return true;
    }
    return false;
  }

 private:
  bool begins_listed(std::string_view slot) const {
    const unsigned pair = static_cast<unsigned char>(slot[0]) << 8 | static_cast<unsigned char>(slot[1]);
    return (first_pairs_[pair >> 6] >> (pair & 63) & 1) != 0;
  }

  std::vector<std::pair<uint64_t, size_t>> sorted_;
  std::array<uint64_t, 1024> first_pairs_{};  // a bit for each first two bytes of a listed code
};

// The fields codigo1 to codigo6 of `records`.
std::array<dbf::Field, reg::kSlots> slot_code_fields(const dbf::Table& records);

// True for an identity number the register passes over: empty, or "00000000" (the whole
// field, trailing blanks aside).
bool passed_over_identity(std::string_view dni);

// The records of one block of a register's scan that wrote a dated column, one after another:
// each one's identity number (trailing blanks removed), its label (`label_length` bytes of its
// own), its date serial and its writes (column << 1 | 1 for "---").
struct DatedRecords {
  std::string keys;
  std::vector<uint32_t> key_ends;
  std::string labels;
  std::vector<int32_t> dates;
  std::vector<uint32_t> writes;
  std::vector<uint32_t> write_ends;
  void clear() {
    keys.clear(), key_ends.clear(), labels.clear(), dates.clear(), writes.clear(), write_ends.clear();
  }
  // Ends the record whose writes began at `first_write`: when it wrote any, keeps its identity
  // number (trailing blanks removed) and date and gives true, the caller then appending its
  // label; false when it wrote none.
  bool end_record(size_t first_write, std::string_view dni, int32_t date);
};

// A dated column's "---".
inline constexpr int32_t kDashesMark = -1;

// A person's row: the record that made it gives its label; each dated column holds a date
// serial, kDashesMark, or 0 when no rule wrote it.
struct PersonRow {
  std::string dni;    // trailing blanks removed, as stored
  std::string label;  // as stored
  std::vector<int32_t> columns;
};

// The person rows of a register, in the order they are made, found by identity number in a
// map (no index file).
class PersonRows {
 public:
  PersonRows(uint32_t columns, size_t label_length) : columns_(columns), label_length_(label_length) {}
  // AgregarX for each record of `block` in turn, then its columns: a record read later
  // overwrites an earlier one's date.
  void deliver(const DatedRecords& block);
  const std::vector<PersonRow>& rows() const { return rows_; }

 private:
  uint32_t columns_;
  size_t label_length_;
  std::vector<PersonRow> rows_;
  std::unordered_map<std::string, uint32_t> row_of_;
};

// Reads ladata on `threads` scanning threads: each record that is not deleted, lies in the
// period and scope of `selection` (with `validado`, passes its other terms too) and whose dni
// is not passed over goes to `record` with the worker's number and its block's records; the
// blocks reach `rows` in stored order.
void scan_person_records(const dbf::Table& table, const RecordSelection& selection, bool validado, size_t threads,
                         const std::function<void(size_t worker, const dbf::Row& row, DatedRecords& out)>& record,
                         PersonRows& rows);

// A dated column's text: "dd-mm-yyyy", or "---".
std::string date_text(int32_t serial);

// The residence names of the local catalogs dpto, prov and dist, each cut to `width`
// characters (30 unless read otherwise), by their keys (the codes of the key's fields as
// stored, end to end).
struct ResidenceNames {
  std::unordered_map<std::string, std::string> dpto, prov, dist;

  static ResidenceNames read(Session& session, size_t width = 30);
  // `residence` is cod_dpto + cod_prov + cod_dist (6 bytes); a code without a catalog row
  // has no name.
  std::string department(const std::string& residence) const { return find(dpto, residence.substr(0, 2)); }
  std::string province(const std::string& residence) const { return find(prov, residence.substr(0, 4)); }
  std::string district(const std::string& residence) const { return find(dist, residence); }

 private:
  static std::string find(const std::unordered_map<std::string, std::string>& names, const std::string& key);
};

}  // namespace vok::talvero
