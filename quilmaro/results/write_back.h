#pragma once
// "Guardar cambios": the rows changed in the results window written back into the
// register's live month tables of the month confirmed in the main window.
//
// Only the changed rows and, of them, only the changed fields are written; every other
// byte of the tables stays. A row goes to the one record it came from: the record with its
// six-field key or, where several share the key, the one whose written-back fields equal
// the row's values before its first edit. A changed care unit goes to the one page with
// the row's page key. Rows that match no record, or several, are refused and named.
//
// Each table is first opened once, exclusively: one that another program holds ends the
// save in the error box with nothing copied, switched or written. Before its first change a
// table is copied into the root's Respaldos\ folder (the last kKeptBackups copies of each
// table are kept), with the first byte it had before the save. The copy is made on a thread
// of its own while the table is marked open (noted in the session's marker journal first)
// and its records are found; the first record is replaced only once the copy is flushed to
// the disk. Records are replaced in place one by one and flushed; the first byte is closed
// again before the table is let go, on every way out, and after a kill by the next start.
// A kill or an error midway leaves each record old or new.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "quilmaro/results/browser.h"
#include "quilmaro/results/correccion.h"
#include "quilmaro/shell/state.h"

namespace vok::quilmaro {

inline constexpr std::string_view kGuardando = " (GUARDANDO, POR FAVOR, NO DETENER LA OPERACIÓN...) ";
inline constexpr std::string_view kRevisionTitle = "Revisión y corrección";
inline constexpr int kKeptBackups = 5;

// Test seams of the write-back.
struct WriteBackHooks {
  // Called after each record written in place, with the number written so far in that table.
  std::function<void(uint32_t written)> after_each_write;
};

// What a save did.
struct WriteBackResult {
  bool refused_period = false;  // the shown rows are of another month: nothing written
  uint32_t voka_written = 0, vok1_written = 0;
  uint32_t refused_rows = 0;
  bool failed = false;  // an error stopped it; told with how far it got
};

// "Guardar cambios" for the results period `anio`, `mes` (1 to 12): the changes of
// `corrections` written back, the boxes shown (after a save that wrote anything, one for each
// table with its count), `caption` marked while it runs and given back.
// The rows written or refused are forgotten; after an error the rows not written stay.
WriteBackResult write_back(Session& session, Corrections& corrections, std::string& caption, std::string_view anio,
                           int mes, const WriteBackHooks& hooks = {});

}  // namespace vok::quilmaro
