#pragma once
// The vaccine check of stage 4: every vaccination code of the working record table against
// the vaccine rule table `validacion`, one row of QOTA_Errores per broken rule.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/xbase/parallel_parts.h"
#include "quilmaro/checks/vaccine_rules.h"
#include "quilmaro/shell/state.h"

namespace vok::quilmaro {

// The errors of each vaccine as the consecutive parts of a pass found them: [part][vaccine],
// the parts in row order; one part for a search made whole.
using PartVaccineErrors = std::vector<std::vector<std::vector<VaccineError>>>;

// QOTA_Errores's new table, made beside its place before its rows are found, so that the
// file's pages are laid while the pass that finds them runs; removed unless its rows are
// written into it (write_found_vaccine_errors).
class VaccineErrorTable {
 public:
  // Reads the session only. Throws what making the table throws.
  VaccineErrorTable(const Session& session, const dbf::Table& working);
  ~VaccineErrorTable();
  // Lays the pages of the table's first `rows` rows (xbase::TableWriter::lay_ahead).
  void lay_ahead(uint32_t rows);

  struct Rows;
  std::unique_ptr<Rows> rows;
};

// Errors found beforehand, with the rules they were found by.
struct FoundVaccineErrors {
  Validacion validacion;
  PartVaccineErrors errors;
  const dbf::Table* working = nullptr;  // the working table as the stage holds it open
  bool written = false;  // QOTA_Errores already holds them (write_found_vaccine_errors)
  std::unique_ptr<VaccineErrorTable> table;  // made ahead for write_found_vaccine_errors, when given
};

// Writes QOTA_Errores.dbf into rutacalidad (plain dBASE): per broken rule the record's 40
// register fields, plaza, disa, cod_disa, cod_red and cod_mic as the working table holds them
// (blank labs blank), then tip_error C(50), nvacuna C(13), numero N(1) (the slot), num_error
// N(1) and modified N(1) = 0; by id, then record, then rule. validacion.dbf of
// rutadiagnosticos is switched to its openable first byte while it is read and gets back the
// byte it had on every way out. An id of 1 to 28 that validacion lacks is skipped and told
// once. Throws MissingFile for a missing validacion.dbf or working table; the working table
// is only read.
// With `found` for the rules validacion holds now, its errors are written and the working
// table is not searched again.
void vaccine_check(Session& session, const FoundVaccineErrors* found = nullptr);

// Writes QOTA_Errores.dbf from `found` over `working` as vaccine_check writes it for the same
// validacion, reading the session only, so that a stage writes it beside its other tables;
// its rows are made by at most `threads` threads (at least 1). Marks `found` written, and
// vaccine_check then writes it again only when validacion no longer reads the same. Throws
// what writing the table throws. Writes into found.table when it is given, and ends it;
// threads that join `joinable` (when given) while the rows are made make some of them.
void write_found_vaccine_errors(const Session& session, const dbf::Table& working, FoundVaccineErrors& found,
                                size_t threads, xbase::JoinableWork* joinable = nullptr);

// validacion as vaccine_check reads it, read without switching its first byte and without
// telling anything; none when it is missing or can't be read.
std::optional<Validacion> read_validacion_quietly(const Session& session);

// The standalone form of the check, which nothing runs: rules 1 to 7 without slot or error
// number, validacion read without switching its first byte, and the error rows, joined
// with renaes of rutaestablecimientos on the value of cod_2000, written as Errores_QOTA.dbf
// into rutacalidad: renaes's ambito, cod_disa, desc_disa and desc_estab, then every field of
// the working table, tip_error C(15) and nvacuna C(13). A name the two parts share ends in
// "_a" on the renaes side and "_b" on the other.
void validacion_01(Session& session);

}  // namespace vok::quilmaro
