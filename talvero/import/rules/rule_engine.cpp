#include "talvero/import/rules/rule_engine.h"

#include <fmt/format.h>

#include <vector>

#include "platform/files/resolve.h"
#include "register/tables.h"
#include "talvero/import/rules/month_replacement.h"
#include "talvero/import/rules/rule_pass.h"
#include "talvero/import/rules/rule_set.h"

namespace vok::talvero {
namespace {

constexpr uint32_t kProgressEvery = 100;

// The rows of the care table dated in the imported month, in stored order.
std::vector<uint32_t> month_rows(const dbf::Table& care, const ImportMonth& month) {
  const DatedInMonth in_month(care, month.year, month.month);
  std::vector<uint32_t> rows;
  care.scan([&](const dbf::Row& row) {
    if (in_month(row)) rows.push_back(row.recno());
  });
  return rows;
}

}  // namespace

void GeneraFor(Session& session, const ImportMonth& month) {
  session.ui.status("Procesando los archivos de origen");
  const std::filesystem::path& datos = session.state._pathdatos;
  const RuleSet rules = RuleSet::load(files::resolve(datos / "ByPass.dbf"), files::resolve(datos / "bypass.idx"));
  const dbf::Table care = dbf::Table::open(
      files::resolve(month.year_folder / reg::year_table_file_name("vok", month.year)), dbf::Access::Shared);
  const std::vector<uint32_t> rows = month_rows(care, month);

  MonthReplacement out = replace_month(session, month, "for");
  RulePass pass(rules, care, out);
  for (size_t i = 0; i < rows.size(); ++i) {
    pass.process(care.row(rows[i]));
    if ((i + 1) % kProgressEvery == 0)
      session.ui.status(fmt::format("- Procesando ITM3: {:8}. de {:8} registros.", i + 1, rows.size()));
  }
  out.commit();
}

}  // namespace vok::talvero
