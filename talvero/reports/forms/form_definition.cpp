/*
 * Turns the report-definition tables into one FormDefinition in two passes. The first scans
 * reporte for the heading and the list of sub-forms; the second takes the sub-forms in that order
 * and reads the captions, then the items, of each. All sub-forms append to the same grid, so
 * first_row and items are what tie a sub-form to its own rows.
 */
#include "talvero/reports/forms/form_definition.h"

#include <fmt/format.h>

#include <algorithm>
#include <optional>

#include "platform/dbf/codepage.h"
#include "platform/text/latin_case.h"
#include "platform/dbf/compare.h"
#include "talvero/framework/cells.h"
#include "talvero/framework/opener.h"

namespace vok::talvero::forms {
namespace {


std::string decoded(std::string_view bytes, const dbf::Table& table) {
  return dbf::to_utf8(dbf::trim(bytes), table.codepage());
}

// What the caption row before the current one did.
enum class Previous { OpenedColumn, SecondLine };

// Columns and caption lines of `subform` from its grup_000 rows in index order.
void read_captions(xbase::WorkArea& grup_000, SubForm& subform) {
  const dbf::Table& table = grup_000.table();
  const dbf::Field repo_cod = table.field("repo_cod");
  const dbf::Field grup_id = table.field("grup_id");
  const dbf::Field descrip = table.field("descrip");
  // The index runs on repo_cod + grup_id, so the trimmed code is padded with blanks to the field's
  // width to line up with the start of a key. The max keeps a longer code from being cut.
  std::string key = subform.code;
  key.resize(std::max<size_t>(key.size(), repo_cod.length), ' ');
  Previous previous = Previous::OpenedColumn;
  bool first = true;
  for (grup_000.seek(key, xbase::TextMatch::RightLength); !grup_000.eof(); grup_000.skip()) {
    const dbf::Row row = grup_000.row();
    // Index order keeps the rows of one code together, so the first row of another code ends the
    // scan.
    if (!dbf::equal_exact(row.text(repo_cod), subform.code)) break;
    const size_t level = dbf::trim(row.text(grup_id)).size();
    std::string text = decoded(row.text(descrip), table);
    // The first row opens the label column whatever the length of its grup_id. Lengths 1, 3, 5, 5
    // give three columns: the label, a caption with its second line, and a continuation column
    // holding the last text as its second line.
    if (first || level == 3) {
      subform.line1.push_back(std::move(text));
      subform.line2.emplace_back();
      previous = Previous::OpenedColumn;
    } else if (level == 5 && previous == Previous::OpenedColumn) {
      subform.line2.back() = std::move(text);
      previous = Previous::SecondLine;
    } else if (level == 5) {
      // previous stays SecondLine here, so each further 5-character row opens another continuation
      // column until a 3-character one starts a new caption.
      subform.line1.emplace_back(kContinuation);
      subform.line2.push_back(std::move(text));
    }
    first = false;
  }
  // A sub-form without caption rows still has its label column.
  subform.columns = std::max<int>(1, static_cast<int>(subform.line1.size()));
  // Changes the vectors only when no caption row was found; both then get one empty text, matching
  // the forced single column.
  subform.line1.resize(static_cast<size_t>(subform.columns));
  subform.line2.resize(static_cast<size_t>(subform.columns));
  // Sheet column w + 1 is the last the cell procedures name.
  if (subform.columns + 1 > kLastReportColumn)
    throw dbf::TableError(table.path(), fmt::format("the sub-form {} has {} columns; at most {} fit on a sheet",
                                                    subform.code, subform.columns, kLastReportColumn - 1));
}

// One grid row per item_000 row of `subform`, in stored order.
void read_items(xbase::WorkArea& item_000, SubForm& subform, FormGrid& grid) {
  const dbf::Table& table = item_000.table();
  const dbf::Field repo_cod = table.field("repo_cod");
  const dbf::Field descrip = table.field("descrip");
  // Must be taken before the rows are added. With 12 rows already in the grid first_row is 13, and
  // five matching items give 17 + 1 - 13 = 5. Without a match items is 0 and first_row lies one
  // past the last row.
  subform.first_row = grid.rows() + 1;
  item_000.for_each([&](const dbf::Row& row) {
    if (dbf::equal_exact(row.text(repo_cod), subform.code))
      grid.add_row(decoded(row.text(descrip), table), subform.columns);
  });
  subform.items = grid.rows() + 1 - subform.first_row;
}

// Reads one sub-form's captions and items into the grid, widening it first.
void xReDimArray(xbase::WorkArea& grup_000, xbase::WorkArea& item_000, SubForm& subform, FormGrid& grid) {
  // The captions go first because they settle subform.columns, which sizes the counters of every
  // row; widening next keeps add_row's precondition that columns fit the grid's width.
  read_captions(grup_000, subform);
  grid.widen(subform.columns);
  read_items(item_000, subform, grid);
}

// The names of the family and the group, and the sub-forms without their layout.
void read_reporte(Session& session, std::string_view group, size_t subform_length, FormDefinition& form) {
  opendbf(session, "reporte");
  xbase::WorkArea& reporte = session.areas.area("reporte");
  const dbf::Table& table = reporte.table();
  const dbf::Field repo_cod = table.field("repo_cod");
  const dbf::Field repo_desc = table.field("repo_desc");
  const dbf::Field repo_flags = table.field("repo_flags");
  const std::string_view family = group.substr(0, 1);
  std::optional<std::string> family_name, group_name;
  reporte.for_each([&](const dbf::Row& row) {
    const std::string_view code = row.text(repo_cod);
    // The optional records that a row was found, even one with a blank name, so a later duplicate
    // does not replace the first.
    if (!family_name && dbf::equal_exact(code, family)) family_name = text::upper_latin(decoded(row.text(repo_desc), table));
    if (!group_name && dbf::equal_exact(code, group)) group_name = text::upper_latin(decoded(row.text(repo_desc), table));
    const std::string_view trimmed = dbf::trim(code);
    // For group "A01" and length 5 this takes "A0112", but neither the group's own row "A01" nor a
    // deeper code such as "A011201".
    if (trimmed.size() == subform_length && code.starts_with(group)) {
      SubForm& subform = form.subforms.emplace_back();
      subform.code = std::string(trimmed);
      subform.name = decoded(row.text(repo_desc), table);
      subform.flags = std::string(row.text(repo_flags));
    }
  });
  session.areas.close("reporte");
  form.report_line = family_name.value_or("") + " ... " + group_name.value_or("");
}

}  // namespace

FormDefinition read_form_definition(Session& session, std::string_view group, size_t subform_length) {
  FormDefinition form;
  read_reporte(session, group, subform_length, form);
  session.ui.status("Espere un momento ...");
  opendbf(session, "grup_000");
  opendbf(session, "item_000");
  xbase::WorkArea& grup_000 = session.areas.area("grup_000");
  xbase::WorkArea& item_000 = session.areas.area("item_000");
  // A code that reporte lists twice is read twice, and each entry gets its own block of grid rows.
  for (SubForm& subform : form.subforms) xReDimArray(grup_000, item_000, subform, form.grid);
  session.areas.close("grup_000");
  session.areas.close("item_000");
  return form;
}

}  // namespace vok::talvero::forms
