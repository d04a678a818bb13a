#include "talvero/reports/staff/r_prof_40b.h"

#include <fmt/format.h>

#include <array>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/dbf/codepage.h"
#include "platform/dbf/compare.h"
#include "talvero/framework/list_sheet.h"
#include "talvero/framework/opener.h"
#include "talvero/records/record_items.h"
#include "talvero/reports/template/template_frame.h"

namespace vok::talvero {
namespace {

constexpr std::string_view kTemplate = "Gral40b_Reporte_Actividades_Personal_Salud";
constexpr uint32_t kFirstRow = 13;
constexpr size_t kColumns = 12;  // col001 to col012, sheet columns E to P
constexpr uint32_t kFirstCounterColumn = 5;
constexpr std::string_view kNoName = "**";
constexpr std::string_view kNote = "** Código PLAZA no figura en el maestro de Personal, VERIFIQUE";

constexpr std::string_view kList1[] = {"U752", "U753", "U7531", "U7532", "U7533", "C0001", "C0002", "C0003"};
constexpr std::string_view kList2[] = {"U1224", "U1225", "U1226", "U1227", "C0004",
                                       "C0005", "C0006", "C0007", "C0008", "U122"};
constexpr std::string_view kC0009[] = {"C0009"};
constexpr std::string_view kC0010[] = {"C0010"};

// The slot's code (6 characters, as stored) is one of `codes`.
bool listed(std::string_view slot_code, std::span<const std::string_view> codes) {
  const std::string_view code = dbf::trim_right(slot_code);
  for (const std::string_view c : codes)
    if (c == code) return true;
  return false;
}

struct StaffRow {
  std::string codigo;  // trimmed
  std::string nomb;    // UTF-8, trimmed, or "**"
  std::array<int64_t, kColumns> col{};
};

class StaffActivities final : public TemplateReport {
 public:
  explicit StaffActivities(Session& session) : session_(session) {}

  std::optional<std::string> template_name(int) const override { return std::string(kTemplate); }
  void zero_counters() override {
    rows_.clear();
    index_.clear();
  }
  void p_ReportesX() override;
  void SendExcelX(workbook::Workbook& book, std::string_view ldescentidad, std::string_view ccriterio) override;

 private:
  StaffRow& AgregarX(std::string_view plaza, xbase::WorkArea& mstrpers, const dbf::Field& nombre);

  Session& session_;
  std::vector<StaffRow> rows_;  // in the order the staff codes first occur
  std::unordered_map<std::string, size_t> index_;
};

StaffRow& StaffActivities::AgregarX(std::string_view plaza, xbase::WorkArea& mstrpers, const dbf::Field& nombre) {
  const std::string code(dbf::trim(plaza));
  const auto [it, added] = index_.try_emplace(code, rows_.size());
  if (added) {
    // A staff code the master lacks reads its blank row, so its name is "**" too.
    const std::string_view name = dbf::trim(mstrpers.row().text(nombre));
    rows_.push_back({code, name.empty() ? std::string(kNoName) : dbf::to_utf8(name, mstrpers.table().codepage()), {}});
  }
  return rows_[it->second];
}

void StaffActivities::p_ReportesX() {
  xbase::WorkAreas& areas = session_.areas;
  xbase::WorkArea& ladata = areas.area(kLadataArea);
  xbase::WorkArea& mstrpers = areas.area("mstrpers");
  const dbf::Field nombre = mstrpers.table().field("nombre");
  RecordItems items(ladata.table());
  // Record tests (column, codes) and slot sums (column, codes), in the columns' order.
  const std::pair<size_t, std::span<const std::string_view>> record_tests[] = {
      {0, kList1}, {2, kList2}, {4, kC0009}, {6, kC0010}};
  const std::pair<size_t, std::string_view> single_tests[] = {{9, "C7001"}, {10, "C7003"}, {11, "99344"}};
  ladata.for_each([&](const dbf::Row& row) {
    items.load(row);
    StaffRow& staff = AgregarX(items.plaza(), mstrpers, nombre);
    for (const auto& [column, codes] : record_tests) {
      bool any = false;
      for (size_t k = 1; k <= kSlots; ++k) {
        const std::string_view code = items.item(k).substr(1, kCodeLength);
        if (!listed(code, codes)) continue;
        any = true;
        staff.col[column + 1] += reg::lab_whole_number(items.lab(k));
      }
      if (any) ++staff.col[column];
    }
    for (const auto& [column, code] : single_tests) {
      if (items.has_code(code)) ++staff.col[column];
    }
    staff.col[8] = 0;
  });
  ladata.clear_filter();
}

void StaffActivities::SendExcelX(workbook::Workbook& book, std::string_view ldescentidad, std::string_view ccriterio) {
  workbook::Sheet& sheet = template_sheet(book, "Hoja1", session_.state.arch_xls);
  uint32_t r = kFirstRow;
  for (const StaffRow& row : rows_) {
    sheet.set_text(r, 1, row.codigo);
    sheet.set_text(r, 2, row.nomb);
    const auto& c = row.col;
    sheet.set_formula(r, 3, fmt::format("=E{0}+G{0}+I{0}+K{0}", r), static_cast<double>(c[0] + c[2] + c[4] + c[6]));
    sheet.set_formula(r, 4, fmt::format("=F{0}+H{0}+J{0}+L{0}", r), static_cast<double>(c[1] + c[3] + c[5] + c[7]));
    for (size_t i = 0; i < kColumns; ++i)
      sheet.set_number(r, kFirstCounterColumn + static_cast<uint32_t>(i), static_cast<double>(c[i]));
    ++r;
  }
  sheet.set_text(1, 15, run_date_text(today()));
  sheet.set_text(5, 7, session_.state._cperiodo);
  sheet.set_text(6, 7, ldescentidad);
  sheet.set_text(7, 7, ccriterio);
  const uint32_t note_row = static_cast<uint32_t>(15 + rows_.size());
  sheet.set_text(note_row, 2, kNote);
  sheet.edit_style(workbook::CellRange::cell(note_row, 2),
                   [](workbook::Style& s) { s.font_color = workbook::Color::rgb(0xFF0000); });
  sheet.edit_columns(kFirstCounterColumn, kFirstCounterColumn + kColumns - 1,
                     [](workbook::Style& s) { s.number_format = std::string(kCounterFormat); });
  sheet.set_column_width(1, 1, 12);
  sheet.set_column_width(2, 2, 35);
  sheet.set_column_width(3, 4, 8);
  sheet.set_column_width(kFirstCounterColumn, kFirstCounterColumn + kColumns - 1, 7.29);
}

}  // namespace

void r_prof_40b(Session& session) {
  StaffActivities report(session);
  run_template_report(session, report);
}

}  // namespace vok::talvero
