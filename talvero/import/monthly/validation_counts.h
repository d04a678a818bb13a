#pragma once
// The counters of a month's validation, and the text that reports them to the user.

#include <cstdint>
#include <string>

#include "talvero/import/monthly/month_reader.h"

namespace vok::talvero {

struct ValidationCounts {
  uint32_t read = 0;
  uint32_t staff_errors = 0;
  uint32_t age_errors = 0;
  uint32_t date_errors = 0;
  uint32_t other_errors = 0;  // a record adds one per failing financer, ethnicity and condition check
  uint32_t discarded = 0;     // a failing record adds one however many checks it fails

  // Counts one record read.
  void add(const CheckedRecord& record);
  // Adds the counts of other records.
  void add(const ValidationCounts& other);
  uint32_t valid() const { return read - discarded; }
};

// The fifteen lines of the "Existen Registros Observados" box, joined by carriage returns,
// counts in the picture "##,###,###." and the valid share in "###.##".
// REQUIRES: counts.read > 0.
std::string observed_records_text(const ValidationCounts& counts);

}  // namespace vok::talvero
