/*
 * Runs a form report from its definition to the displayed workbook. The layout is read first and
 * supplies a grid of zero counters, into which the rule cells of the ladata area are then added.
 * The filled form goes to SendExcel together with an empty workbook, which is shown last.
 */
#include "talvero/reports/forms/form_report.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "talvero/framework/opener.h"
#include "talvero/framework/spreadsheet.h"
#include "talvero/reports/forms/form_definition.h"
#include "talvero/reports/forms/form_sheet.h"

namespace vok::talvero::forms {
namespace {

// The sub-forms by code, so that a rule cell finds its own by a binary search.
class SubFormIndex {
 public:
  explicit SubFormIndex(std::vector<SubForm>& subforms) {
    // Entries hold views of the codes and pointers to the sub-forms, so the vector must not be
    // resized or its codes changed while the index is in use.
    for (SubForm& s : subforms) entries_.emplace_back(s.code, &s);
    std::stable_sort(entries_.begin(), entries_.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  }

  // Calls f(SubForm&) for every sub-form of code `code` (reporte may name one twice).
  template <class F>
  void for_code(std::string_view code, F&& f) const {
    // Finds the first entry not below the code; for an unknown code the loop ends at once and f is
    // not called.
    auto it = std::lower_bound(entries_.begin(), entries_.end(), code,
                               [](const auto& entry, std::string_view c) { return entry.first < c; });
    for (; it != entries_.end() && it->first == code; ++it) f(*it->second);
  }

 private:
  std::vector<std::pair<std::string_view, SubForm*>> entries_;
};

}  // namespace

void count_rule_cells(Session& session, FormDefinition& form, size_t subform_length) {
  xbase::WorkArea& ladata = session.areas.area(kLadataArea);
  const dbf::Table& table = ladata.table();
  const dbf::Field repo_cod = table.field("repo_cod");
  const dbf::Field repo_row = table.field("repo_row");
  const dbf::Field repo_col = table.field("repo_col");
  const dbf::Field repo_valor = table.field("repo_valor");
  const SubFormIndex index(form.subforms);
  FormGrid& grid = form.grid;
  ladata.for_each([&](const dbf::Row& row) {
    // Only the leading subform_length characters count: with length 5, "A011203" is added to
    // sub-form "A0112".
    const std::string_view code = row.raw(repo_cod).substr(0, subform_length);
    index.for_code(code, [&](const SubForm& subform) {
      const int64_t r = row.integer(repo_row);
      const int64_t c = row.integer(repo_col);
      // Column 1 is the label and has no counter, and a row beyond items could fall into the next
      // sub-form's block. The check is made on the 64-bit values, before they are narrowed.
      if (r < 1 || r > subform.items || c < 2 || c > subform.columns) return;
      // Cells for the same position add up. With first_row 13, row 2 of the sub-form is grid row
      // 14.
      grid.cell(subform.first_row + static_cast<int>(r) - 1, static_cast<int>(c)) += row.number(repo_valor);
    });
  });
}

void form_report(Session& session, std::string_view creporte, size_t subform_length) {
  const AllTablesClosed closed(session);

  FormDefinition form = read_form_definition(session, creporte, subform_length);
  if (!AbrirBD(session, "FOR")) return;
  count_rule_cells(session, form, subform_length);
  CerrarBD(session);

  // The spreadsheet application takes over from the status window.
  session.ui.clear_status();
  workbook::Workbook book;
  SendExcel(session, form, book);
  session.areas.close_all();
  show_workbook(session, book, kReportDone);
}

}  // namespace vok::talvero::forms
