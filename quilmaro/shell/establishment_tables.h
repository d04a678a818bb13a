#pragma once
// The establishment hierarchy Final.dbf of Tablas Establecimientos\, its two copies
// Final2.dbf and backup.dbf, and the program's copy of the register's diagnosis catalog.
//
// The DISA number that Final carries is worked out here from cod_disa: the register's
// disa.dbf is read, switched to its openable first byte, and never given a column.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dbf/table.h"
#include "quilmaro/shell/state.h"

namespace vok::quilmaro {

// The register's catalogs and the program's registry that Final is built from, in the
// order they are switched to the openable first byte.
inline constexpr std::string_view kFinalSources[] = {"disa.dbf", "red.dbf", "microred.dbf", "establec.dbf"};
inline constexpr std::string_view kRenaes = "renaes.dbf";
// The fields the program reads of the register's diagnosis catalog.
inline constexpr std::string_view kTabdiagFields[] = {"diag", "descrip", "est", "clase", "lab"};

// Switches the four catalogs of rutabase and renaes.dbf of rutaestablecimientos to the
// openable first byte (they stay so) and writes Final.dbf anew: one row per distinct
// combination of disa N(2), cod_disa, desc_disa, cod_red, desc_red, cod_mic, desc_micro,
// cod_estab, cat_estab, desc_estab, ambito, for every establishment that reaches a DISA
// through its Microred and Red (codes compared as far as the shorter text reaches), in the
// order of those fields. cat_estab and ambito come from the renaes row of the same numeric
// cod_estab, and are null when there is none. The engine's FoxPro layout.
// Throws MissingFile, before anything is switched or written, when a source is missing, and
// RefusedTable when one does not read whole or lacks a field it reads (open_whole_table).
void build_final(Session& session);

// Final2.dbf and backup.dbf written as byte-for-byte copies of Final.dbf, each written
// beside and renamed over the old one once its source reads whole. Throws MissingFile when
// Final.dbf is missing, RefusedTable when the source does not read whole.
void copy_final(Session& session);

// copy_final() when Final2.dbf or backup.dbf is missing: an evaluation and the results
// window read them, and until a refresh they are Final's copies.
void copy_final_when_missing(Session& session);

// tabdiag.dbf of rutadiagnosticos written as a byte-for-byte copy of the register's
// Tabdiag.dbf, beside and renamed over the old one. Throws MissingFile when the register has
// none, RefusedTable, the old copy kept, when it does not read whole or lacks a field of
// kTabdiagFields.
void copy_tabdiag(Session& session);

// The distinct (desc_disa, cod_disa) of Final, by cod_disa. Throws MissingFile when
// Final.dbf is missing.
std::vector<DisaEntry> disa_entries(const Session& session);

// The numeric DISA of a DISA code ("07" is 7), as Final, the establishment copy of the
// checks and the chosen DISA `valordisa` carry it.
int64_t disa_number(std::string_view cod_disa);

// Throws MissingFile naming `name` when the file `folder` + `name` does not exist.
void require_file(const Session& session, const std::string& folder, std::string_view name);

// The table `folder` + `name` opened read-only when it reads whole (reg::open_whole_table):
// its header agrees with its size and it holds every field of `fields`. Throws MissingFile
// naming `name` when it does not exist, RefusedTable naming the file otherwise.
dbf::Table open_whole_table(const Session& session, const std::string& folder, std::string_view name,
                            std::span<const std::string_view> fields);

}  // namespace vok::quilmaro
