/*
 * Builds a report's empty layout from its definition tables. The captions are first read into a
 * tree, because a caption's width is known only when everything beneath it has been read; the tree
 * is then written out as three parallel heading lines. The column count comes from the same tree
 * and must be known before the item rows are read, since each row is given that many zero cells.
 */
#include "talvero/framework/report_array.h"

#include <algorithm>

#include "platform/dbf/compare.h"
#include "talvero/framework/opener.h"

namespace vok::talvero {
namespace {

// A caption of grup_000 and the captions beneath it.
struct Caption {
  std::string text;
  std::vector<Caption> children;

  // A caption with nothing beneath it counts as one column, any other as the sum of its children.
  // A group holding a sub-group of three columns and an empty sub-group is 3 + 1 = 4 wide.
  int width() const {
    int columns = 0;
    for (const Caption& child : children) columns += child.width();
    return std::max(columns, 1);
  }
};

// The first repo_desc of `reporte` whose code is `code`, trimmed.
std::string report_name(xbase::WorkArea& reporte, std::string_view code) {
  const dbf::Table& table = reporte.table();
  const dbf::Field repo_cod = table.field("repo_cod");
  const dbf::Field repo_desc = table.field("repo_desc");
  for (uint32_t i = 0; i < table.record_count(); ++i) {
    const dbf::Row row = table.row(i);
    if (!row.deleted() && dbf::equal_exact(row.text(repo_cod), code))
      return std::string(dbf::trim(row.text(repo_desc)));
  }
  return {};
}

// Caption `parent`'s last child, made empty when it has none (a row deeper than the row
// before it).
Caption& last_child(Caption& parent) {
  // The reference returned lasts only until `parent` gets another child, as the vector may then
  // move its elements.
  if (parent.children.empty()) parent.children.emplace_back();
  return parent.children.back();
}

// The caption tree of `creporte`: the root's children are the 3-character groups.
Caption read_captions(xbase::WorkArea& grup_000, std::string_view creporte) {
  Caption root;
  const dbf::Table& table = grup_000.table();
  const dbf::Field repo_cod = table.field("repo_cod");
  const dbf::Field grup_id = table.field("grup_id");
  const dbf::Field descrip = table.field("descrip");
  std::string key(creporte);
  // Padded to the full field length because grup_id follows repo_cod in the index key; a short
  // code could otherwise match a longer one that begins the same.
  key.resize(std::max<size_t>(key.size(), repo_cod.length), ' ');
  grup_000.seek(key, xbase::TextMatch::RightLength);
  for (; !grup_000.eof(); grup_000.skip()) {
    const dbf::Row row = grup_000.row();
    // Index order keeps a report's rows together, so the first row of another code ends the walk.
    if (!dbf::equal_exact(row.text(repo_cod), creporte)) break;
    Caption caption{std::string(dbf::trim(row.text(descrip))), {}};
    // The length of the trimmed grup_id is the depth. A code sorts before the longer ones that
    // begin with it, so a parent is read before its children.
    switch (dbf::trim(row.text(grup_id)).size()) {
      case 3: root.children.push_back(std::move(caption)); break;
      case 5: last_child(root).children.push_back(std::move(caption)); break;
      case 7: last_child(last_child(root)).children.push_back(std::move(caption)); break;
      default: break;
    }
  }
  return root;
}

void append_fitted(std::string& line, std::string_view text, int columns) {
  const size_t width = static_cast<size_t>(columns) * ReportArray::kColumnWidth;
  // Cutting first keeps the subtraction below from wrapping round. Over 2 columns the width is 20:
  // a text of 25 characters is cut to 20, one of 8 gets 12 blanks.
  text = text.substr(0, width);
  line.append(text);
  line.append(width - text.size(), ' ');
}

// Writes `caption` (at `depth` of the tree) and what lies beneath it into the lines.
void write_heading(const Caption& caption, int depth, std::array<std::string, 3>& lines) {
  append_fitted(lines[depth], caption.text, caption.width());
  // The last heading line; going deeper would index past the three lines.
  if (depth == 2) return;
  if (caption.children.empty()) {
    // Blanks keep the three lines equally long, so the next caption starts at the same column on
    // each of them.
    for (int below = depth + 1; below < 3; ++below) append_fitted(lines[below], "", 1);
    return;
  }
  for (const Caption& child : caption.children) write_heading(child, depth + 1, lines);
}

std::vector<ReportArray::Row> read_items(xbase::WorkArea& item_000, std::string_view creporte, int columns) {
  std::vector<ReportArray::Row> rows;
  const dbf::Table& table = item_000.table();
  const dbf::Field repo_cod = table.field("repo_cod");
  const dbf::Field descrip = table.field("descrip");
  table.scan([&](const dbf::Row& row) {
    if (dbf::equal_exact(row.text(repo_cod), creporte))
      rows.push_back({std::string(creporte), std::string(dbf::trim(row.text(descrip))),
                      std::vector<double>(static_cast<size_t>(columns), 0.0)});
  });
  return rows;
}

}  // namespace

ReportArray ReDimArray(Session& session, std::string_view creporte) {
  ReportArray array;
  xbase::WorkAreas& areas = session.areas;
  opendbf(session, "reporte");
  xbase::WorkArea& reporte = areas.area("reporte");
  // An empty `creporte` gives an empty family code here, since substr at position 0 does not
  // throw.
  array.title1 = report_name(reporte, creporte.substr(0, 1));
  array.title2 = report_name(reporte, creporte);

  opendbf(session, "grup_000");
  const Caption root = read_captions(areas.area("grup_000"), creporte);
  for (const Caption& group : root.children) write_heading(group, 0, array.headings);
  // width() is never below 1, so a report without captions needs its 0 stated here.
  array.columns = root.children.empty() ? 0 : root.width();

  opendbf(session, "item_000");
  array.rows = read_items(areas.area("item_000"), creporte, array.columns);
  // The array holds its own copies of the texts, so the areas can be closed before it is returned.
  for (const std::string_view alias : {"reporte", "grup_000", "item_000"}) areas.close(alias);
  return array;
}

}  // namespace vok::talvero
