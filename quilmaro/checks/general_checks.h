#pragma once
// The general checks 001-098 of the working record table as one table of (flag, fields it
// concerns, condition, message). Stage 2 runs 001-040, stage 3 runs 041-092, stage 4 runs
// 093-098; the results side reads the messages and fields from here.
//
// A condition is a named predicate over one row of the working record table and the catalog
// sets of the evaluation. A family of checks over the six diagnosis slots is one predicate
// taking the slot (1 to 6) as its parameter.

#include <array>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/dbf/table.h"
#include "platform/xbase/key_hash.h"

namespace vok::quilmaro {

inline constexpr int kGeneralCheckCount = 98;
inline constexpr int kFlagCount = 100;  // t_error001 to t_error100

// The fields of the working record table that the checks read, resolved once per table.
struct CheckFields {
  dbf::Field cod_2000, ano, mes, nom_lote, num_pag, num_reg, dia, fichafam, cod_dpto, cod_prov, cod_dist, edad,
      tip_edad, sexo, establec, servicio, mt, dni, fi, et, cod_servsa, disa, cod_disa;
  std::array<dbf::Field, 6> diagnost, codigo, labconf;

  // Throws dbf::TableError naming a field the table lacks.
  static CheckFields of(const dbf::Table& table);
};

// The six diagnosis slots' fields diagnost<k>, codigo<k> and labconf<k> of `table`, by slot
// (index 0 for slot 1). Throws dbf::TableError naming a field the table lacks.
void resolve_slot_fields(const dbf::Table& table, std::array<dbf::Field, 6>& diagnost, std::array<dbf::Field, 6>& codigo,
                         std::array<dbf::Field, 6>& labconf);

// What TABDIAG says of a code, over every row with that diag.
enum CodeProperty : uint8_t {
  kCodeListed = 1,     // some row has this diag
  kCodeActive = 2,     // some row's est is not "I" (blank included)
  kCodeInactive = 4,   // some row's est is "I"
  kCodeClase4 = 8,     // some row's clase reads 4
  kCodeOneLab = 16,    // some row's lab is "1"
  kCodeTwoLabs = 32,   // some row's lab is "2"
};

// The hash of the catalogs' short text keys, looked up several times for every record.
struct KeyTextHash {
  size_t operator()(std::string_view s) const noexcept { return xbase::hash_bytes(s.data(), s.size()); }
};
using KeyTextSet = std::unordered_set<std::string_view, KeyTextHash>;

// The catalog sets of one evaluation, built once before the pass.
struct CheckCatalogs {
  std::unordered_set<int32_t> dates;  // parafecha: ano * 10000 + mes * 100 + dia
  std::unordered_set<int32_t> ages;   // PARAEDAD: edad * 256 + tip_edad
  std::deque<std::string> key_storage;  // the keys the views below point into
  KeyTextSet ubigeos;         // TABDIST cod_ubi
  KeyTextSet care_units;      // TABLAUPS cod_servsa
  KeyTextSet establishments;  // Establec cod_estab + cod_disa + disa (2 digits)
  std::unordered_map<std::string_view, uint8_t, KeyTextHash> codes;  // TABDIAG diag -> CodeProperty bits
  size_t code_width = 6;   // codes compare as far as the shorter of diag and codigo reaches
  size_t ubigeo_width = 6;
  size_t unit_width = 6;
  size_t estab_width = 9;
  std::unordered_set<std::string_view> inactive_labs;  // situacio valores whose est is "I"
  size_t lab_width = 3;  // lab values compare as far as the shorter of valores and labconf reaches

  uint8_t code_properties(std::string_view codigo) const;
};

// The family number tests that tell an activity sheet from a person record.
// Trimmed: without leading and trailing blanks it begins with "AAA", "APP" or "AMS04".
bool trimmed_activity_sheet(std::string_view fichafam);
// The trimmed test, or blank, or trimmed exactly "A", "AM", "AMS" or "AMS0".
bool query_activity_sheet(std::string_view fichafam);
// As stored, leading blanks counting, it begins with "AAA", "APP" or "AMS04".
bool untrimmed_activity_sheet(std::string_view fichafam);
// Without any blank and in capitals it begins with "APP": the sheets whose slots must take a shape.
bool app_sheet(std::string_view fichafam);

// One row under test: its bytes, the table's fields, the catalogs and the flags the row
// already carries from checks run before in the same pass (089-092 read 088).
struct CheckedRecord {
  CheckedRecord(const char* data, const CheckFields& fields, const CheckCatalogs& catalogs);

  std::string_view text(const dbf::Field& f) const { return {data + f.offset, f.length}; }
  int64_t number(const dbf::Field& f) const { return dbf::parse_integer(text(f)); }
  bool flag(int number) const { return flags[static_cast<size_t>(number)] != 0; }
  // What TABDIAG says of the code of `slot` (1 to 6), looked up once per row.
  uint8_t code_properties(int slot) const { return codes[static_cast<size_t>(slot - 1)]; }

  const char* data;
  const CheckFields& f;
  const CheckCatalogs& catalogs;
  bool trimmed_activity, query_activity, untrimmed_activity, app;
  std::array<uint8_t, 6> codes{};  // CodeProperty bits of each slot's code
  std::array<uint8_t, kFlagCount + 1> flags{};  // by flag number; [0] unused
};

using CheckCondition = bool (*)(const CheckedRecord&, int slot);

struct GeneralCheck {
  int flag = 0;                     // 1 to 98: the field t_error<flag>
  std::vector<std::string> fields;  // the record's fields the flag concerns
  CheckCondition condition = nullptr;
  int slot = 0;                     // the slot a family member tests; 0 for a check of the record
  std::string message;              // as the results show it, beginning with "* "
};

// The 98 checks in flag order.
const std::vector<GeneralCheck>& general_checks();
// The check of flag `flag`. Throws std::out_of_range for a flag outside 1 to 98.
const GeneralCheck& general_check(int flag);
std::string_view general_check_message(int flag);

// The key under which an establishment code, DISA code and DISA number are kept together.
inline constexpr size_t kEstablishmentKeySize = 48;
std::string_view establishment_key(std::string_view cod_estab, std::string_view cod_disa, int64_t disa,
                                   char (&out)[kEstablishmentKeySize]);

// "t_error001" for 1.
std::string flag_field_name(int flag);

}  // namespace vok::quilmaro
