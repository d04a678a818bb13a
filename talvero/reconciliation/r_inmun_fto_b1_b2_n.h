#pragma once
// The monthly vaccination-dose extract: the doses of every Form B column counted per year,
// month and establishment of the records of the scope and period that hold a vaccine code,
// left in QOTA_JUX\dbfprocesar\qota\infovalidado.dbf for the reconciliation's comparison.
// It makes no workbook and ends with the box "Termino el proceso de Información de Vacuna".
//
// Each run first makes the missing folders of QOTA_JUX\ and moves the master tables found
// in Datos\ into dbfmaestra\, then checks the period (one year), looks the era's Form B
// template up (only looked up), opens the year table and counts. The rows: one per year and
// month of a record's date and its establishment (the key idperi), labelled with the row of
// the first pass's unit the establishment belongs to; at a DISA or a Red the establishment
// pass's code "_" + DISA, Red and Microred + " / " + the establishment's number. Each record
// adds its doses once a run, whatever the number of passes. infovalidado.dbf is written
// beside and renamed over the old file, rows in key order; an early stop leaves it as it was.

#include "talvero/state/session.h"

namespace vok::talvero {

// Throws files::FileError or dbf::TableError when a folder, a master table or a table can't
// be made, moved or read.
void r_inmun_fto_b1_b2_n(Session& session);

}  // namespace vok::talvero
