#pragma once
// The month an import is bringing in, and where its care rows landed, as the import's
// passes share them.

#include <cstdint>
#include <filesystem>
#include <string>

namespace vok::talvero {

struct ImportMonth {
  std::string lanno;                 // the year, four characters
  std::string lmes;                  // the month, two characters with a leading zero
  int year = 0;
  int month = 0;
  std::filesystem::path year_folder;  // _pathraiz / lanno: where the per-year tables lie
  uint32_t lregistros = 0;            // records to import, as the validation counted them
};

// Where the month's rows stand in the care table after GeneraVok: rows [first, first + count).
struct ImportedRows {
  uint32_t first = 0;
  uint32_t count = 0;
};

}  // namespace vok::talvero
