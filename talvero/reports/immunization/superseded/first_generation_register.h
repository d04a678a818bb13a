#pragma once
// The first-generation Form A of children's vaccinations and its revision: one row per
// identity number with the record's family-record number and, per first-generation column,
// the date of the last record (in reading order) whose rule holds, in a new workbook.

#include "talvero/state/session.h"

namespace vok::talvero {

// The first generation reads the period and scope alone; the revision reads the records under
// the full report filter and dates its eight newborn columns (E to L) in place of col01 to
// col06, the others two places right.
void run_first_generation_register(Session& session, bool revision);

}  // namespace vok::talvero
