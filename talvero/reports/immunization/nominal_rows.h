#pragma once
// What the nominal register's two sheets label their rows with: the residence names of the
// local catalogs, read once per run, and the establishment number.

#include <array>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/dbf/table.h"
#include "register/care_record.h"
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

// The residence names of the local catalogs dpto, prov and dist, each cut to 30 characters,
// by their keys (the codes of the key's fields as stored, end to end).
struct ResidenceNames {
  std::unordered_map<std::string, std::string> dpto, prov, dist;

  static ResidenceNames read(Session& session);
  // `residence` is cod_dpto + cod_prov + cod_dist (6 bytes); a code without a catalog row
  // has no name.
  std::string department(const std::string& residence) const { return find(dpto, residence.substr(0, 2)); }
  std::string province(const std::string& residence) const { return find(prov, residence.substr(0, 4)); }
  std::string district(const std::string& residence) const { return find(dist, residence); }

 private:
  static std::string find(const std::unordered_map<std::string, std::string>& names, const std::string& key);
};

}  // namespace vok::talvero
