#pragma once
// The last two result tables of the logic stage: DNI, the person records whose identity
// number recurs in the month with ages that can't belong to one person, and Validacion,
// the pages whose counted record lines differ from the lines the page table declares.

#include "quilmaro/shell/state.h"

namespace vok::quilmaro {

// Writes DNI.dbf (plain dBASE III) in the month's result folder rutacalidad from the
// working record table nombrevoka there: the campos_estandar fields of the person
// records with a valid identity number, ordered by dni, dia, edad, tip_edad (ties in the
// working table's order), each compared with the next two records of its dni; the rows
// marked incoherent, with sw 1, num (the ordinal of their dni) and modulo (num's parity).
// When no row is marked, DNI is empty and DNI_Edad1.dbf (the whole selection, sw 0) is
// written beside it; otherwise a DNI_Edad1.dbf there is removed. Ends with the logic
// stage's status text at 95%. Throws MissingFile when the working table is missing.
void write_dni(Session& session);

// Writes Validacion.dbf in the month's result folder: for every page of the month's live
// page table nombrevok1 and each shift of its record lines in the live record table
// nombrevoka (both of rutacarpetaanios, every DISA, only read), the page's key and mt,
// total_vok1 (its tot_reg) and reg_voka (the lines of that shift) where the two differ,
// with cod_disa, cod_red and cod_mic of backup (null when it lacks the establishment)
// and disa, the numeric valordisa. Pages in the page table's order, a page's shifts in
// ascending order. Throws MissingFile when a live table or backup is missing.
void write_validacion(Session& session);

// write_dni, then write_validacion, the month's tables and backup read for Validacion
// while DNI is made.
void write_dni_and_validacion(Session& session);

}  // namespace vok::quilmaro
