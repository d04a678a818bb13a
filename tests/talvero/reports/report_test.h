#pragma once
// The end-to-end tests of the reports: a program folder with one establishment's catalogs
// and the session's texts, the report's workbook written to a file, and that file read
// back by an independent reader (Debian's python3-openpyxl through read_xlsx.py).

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "tests/platform/workbook/python_read_back.h"
#include "tests/support/register_builder.h"
#include "tests/talvero/framework/program_folder.h"

namespace vok::talvero::testing {

// One sheet as the reader lists it: per cell its value ("s:'text'", "n:2", "blank",
// "f:=SUM(C10:C20) -> 5") and its properties ("bold", "top=medium", ...), the merges, the
// column records and the page setup ("orientation=landscape fitToPage ...", "" for none).
struct SheetListing {
  std::string name;
  std::string page;
  std::map<std::string, std::string> values;
  std::map<std::string, std::string> props;
  std::vector<std::string> merges;
  std::vector<std::string> columns;

  // The cell's value; "" when the reader lists no such cell.
  std::string value(const std::string& cell) const {
    const auto it = values.find(cell);
    return it == values.end() ? "" : it->second;
  }
  // True when the cell's properties hold `prop`; a number format ("fmt=...") may hold blanks.
  bool has(const std::string& cell, std::string_view prop) const {
    const auto it = props.find(cell);
    if (it == props.end()) return false;
    std::istringstream words(it->second);
    for (std::string w; words >> w;)
      if (w == prop) return true;
    return prop.starts_with("fmt=") && it->second.find(prop) != std::string::npos;
  }
  // The values of row `r` from column A to `last`.
  std::vector<std::string> row(int r, char last = 'G') const {
    std::vector<std::string> out;
    for (char c = 'A'; c <= last; ++c) out.push_back(value(c + std::to_string(r)));
    return out;
  }
};

inline std::vector<SheetListing> read_listing(const std::string& text) {
  std::vector<SheetListing> sheets;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (line.starts_with("sheet ")) {
      sheets.push_back({line.substr(6)});
    } else if (sheets.empty() || line.starts_with("row ")) {
      continue;
    } else if (line.starts_with("page ")) {
      sheets.back().page = line.substr(5);
    } else if (line.starts_with("merge ")) {
      sheets.back().merges.push_back(line.substr(6));
    } else if (line.starts_with("columns ")) {
      sheets.back().columns.push_back(line.substr(8));
    } else {
      const size_t blank = line.find(' ');
      const std::string rest = line.substr(blank + 1);
      size_t end = rest.find(' ');
      if (rest.starts_with("s:'")) end = rest.find('\'', 3) + 1;
      if (rest.starts_with("f:")) end = rest.find(' ', rest.find(" -> ") + 4);
      sheets.back().values[line.substr(0, blank)] = rest.substr(0, end);
      sheets.back().props[line.substr(0, blank)] = end >= rest.size() ? "" : rest.substr(end + 1);
    }
  }
  return sheets;
}

inline std::vector<std::string> sheet_names(const std::vector<SheetListing>& sheets) {
  std::vector<std::string> names;
  for (const SheetListing& s : sheets) names.push_back(s.name);
  return names;
}

// Establishment 000000001 "CS UNO" of DISA 34, Red 02, Microred 05; the period March 2019;
// the entity "CS UNO"; the workbook written to out.xlsx in the test's own folder.
class ReportTest : public workbook::PythonReadBack {
 protected:
  ReportTest() : PythonReadBack("openpyxl", VOK_READ_XLSX_SCRIPT) {}

  void SetUp() override {
    PythonReadBack::SetUp();
    if (IsSkipped()) return;
    write_record_catalogs(folder, {"000000001|CS UNO|34|02|05|LIMA SUR|RED VILLA|MR SAN JUAN|15|01|40|2|1"},
                          {"80|MESTIZO|08"}, {"00000000000|CODPSAL EN BLANCO|00"});
    Session& session = folder.session;
    session.state._centinombre = "CS UNO";
    session.state._cperiodo = "01-31 MARZO 2019";
    session.board.txtEdad = "Según ETAPAS DE VIDA";
    session.workbook_out = dir_ / "out.xlsx";
  }

  std::filesystem::path out() const { return dir_ / "out.xlsx"; }
  // The template `name` of the ready program folder `ready` into Plantillas\ as `as`.
  void ship(const std::filesystem::path& ready, const std::string& name, const std::string& as) {
    std::filesystem::create_directories(folder.root() / "Plantillas");
    std::filesystem::copy_file(ready / "Plantillas" / name, folder.root() / "Plantillas" / as);
  }
  // March of `year` as the period, with `records` in its year table.
  void march(int year, const std::vector<fixtures::Line>& records) {
    folder.set_period(dbf::Date::from_ymd(year, 3, 1), dbf::Date::from_ymd(year, 3, 31));
    std::filesystem::create_directories(folder.year_folder(year));
    fixtures::write_year_table(folder.year_folder(year), "vok", year, records);
  }
  // A record of establishment 000000001 dated 2 March of `year`.
  static fixtures::Line at(int year, const std::string& fields, std::vector<std::string> slots) {
    return fixtures::rec("cod_estab=000000001 fecha=" + std::to_string(year) + "-03-02 " + fields, std::move(slots));
  }
  // The written workbook as the reader lists it.
  std::vector<SheetListing> written() { return read_listing(read_back(out())); }

  ProgramFolder folder;
};

}  // namespace vok::talvero::testing
