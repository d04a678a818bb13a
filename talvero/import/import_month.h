#pragma once
// The month an import is bringing in, as the import's passes share it.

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

}  // namespace vok::talvero
