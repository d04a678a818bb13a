#pragma once
// A program folder for one audit test: the import folder with the register's code
// catalogs codienf, cie and cpt, the rules of reglas as given, and the workbook written to
// audit.xlsx of the test's folder.

#include <string>
#include <string_view>
#include <vector>

#include "tests/talvero/import/monthly/import_folder.h"

namespace vok::talvero::testing {

struct AuditFolder : ImportFolder {
  explicit AuditFolder(std::vector<std::string> rules = {});
  // The observations of the written workbook's first sheet, each "num_reg|observac".
  std::vector<std::string> observations() const;
  bool said(std::string_view text) const;
};

}  // namespace vok::talvero::testing
