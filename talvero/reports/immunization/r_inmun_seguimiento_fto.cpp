#include "talvero/reports/immunization/r_inmun_seguimiento_fto.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/dbf/codepage.h"
#include "platform/dbf/compare.h"
#include "platform/files/file_ops.h"
#include "platform/files/resolve.h"
#include "platform/xbase/block_scan.h"
#include "platform/xbase/parallel_parts.h"
#include "register/care_record.h"
#include "talvero/filters/period.h"
#include "talvero/framework/opener.h"
#include "talvero/framework/record_selection.h"
#include "talvero/reports/immunization/nominal_rows.h"
#include "talvero/reports/template/template_frame.h"

namespace vok::talvero {
namespace {

constexpr uint32_t kFirstRow = 13;
constexpr size_t kColumns = 27;  // A to AA
constexpr size_t kDescripWidth = 50;
constexpr size_t kNameWidth = 10;  // a vaccine name in its slot column
constexpr int kMissingSeconds = 10;

constexpr std::array<std::string_view, 16> kListedCodes = {
    "90681", "90669", "90657", "90707", "90708", "90717", "90701", "90649",
    "90585", "90744", "90712", "90713", "90723", "Z2781", "Z251",  "90716"};

// The year-table fields the listing shows, resolved once.
struct ListedFields {
  explicit ListedFields(const dbf::Table& table)
      : estab(table.field("cod_estab")), fecha(table.field("fecha")), hc(table.field("fichafam")),
        edad(table.field("edad")), sexo(table.field("sexo")), lote(table.field("nom_lote")),
        pag(table.field("num_pag")), reg_field(table.field("num_reg")) {
    for (size_t k = 0; k < reg::kSlots; ++k) {
      code[k] = table.field(fmt::format("codigo{}", k + 1));
      type[k] = table.field(fmt::format("diagnost{}", k + 1));
      lab[k] = table.field(fmt::format("labconf{}", k + 1));
    }
  }
  std::array<dbf::Field, reg::kSlots> code, type, lab;
  dbf::Field estab, fecha, hc, edad, sexo, lote, pag, reg_field;
};

// The encoded age as the listing shows it: days below 51, months from 51 to 61, years from
// 101; an age between (kept as keyed on activity sheets) shows its number with no unit.
std::pair<std::string, std::string> shown_age(int64_t edad) {
  if (edad < 51) return {std::to_string(edad), "D"};
  if (edad <= 61) return {std::to_string(edad - 50), "M"};
  if (edad >= 101) return {std::to_string(edad - 100), "A"};
  return {std::to_string(edad), ""};
}

// `bytes` in UTF-8 and trimmed, in `buffer` when it needs converting: most of what a record
// holds is ASCII, the same in both.
std::string_view shown_text(std::string_view bytes, dbf::Codepage codepage, std::string& buffer) {
  const std::string_view trimmed = dbf::trim(bytes);
  if (std::all_of(trimmed.begin(), trimmed.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
    return trimmed;
  buffer = dbf::to_utf8(bytes, codepage);
  return dbf::trim(buffer);
}

// Code (trailing blanks removed) to its first name in a table read whole, in stored order.
std::unordered_map<std::string, std::string> names_by_code(const dbf::Table& t, std::string_view code_field,
                                                           std::string_view name_field) {
  std::unordered_map<std::string, std::string> names;
  const dbf::Field code = t.field(code_field), name = t.field(name_field);
  for (uint32_t r = 0; r < t.record_count(); ++r) {
    const dbf::Row row = t.row(r);
    if (!row.deleted()) names.try_emplace(std::string(dbf::trim(row.raw(code))), std::string(dbf::trim(row.raw(name))));
  }
  return names;
}

class VerificationListing final : public TemplateReport {
 public:
  explicit VerificationListing(Session& session) : session_(session) {}

  std::optional<std::string> template_name(int) const override { return "Reporte_QOTA_Seguimiento"; }
  std::array<std::string_view, 2> extensions() const override { return {".XLTX", ".XLT"}; }
  bool one_year() const override { return false; }
  void zero_counters() override { blocks_.clear(), records_.clear(); }
  void p_ReportesX() override;
  void SendExcelX(workbook::Workbook& book, std::string_view, std::string_view) override;

 private:
  // What a thread keeps while it makes rows: the texts of each establishment and day it met,
  // made once (a listing repeats a few thousand of them over millions of rows).
  struct Made {
    MadeOnce<std::string> descrip;  // by cod_estab as stored
    MadeOnce<std::string> days;     // by fecha as stored
    std::string converted;
  };
  void read_names();
  // The cells of the listed record `row`, in column order.
  void list(const dbf::Row& row, Made& made, RowTexts& texts) const;

  Session& session_;
  // The listed records' bytes, each block's end to end as its scan kept them, and where each
  // record starts, in stored order: their columns are made as the sheet is written.
  std::vector<std::string> blocks_;
  std::vector<const char*> records_;
  uint16_t record_length_ = 0;
  std::optional<ListedFields> fields_;
  std::optional<SlotCodes> listed_;
  std::vector<std::string> vaccine_names_;  // of each listed code, empty when tabvac has none
  std::unordered_map<std::string, std::string> establishments_, vaccines_;
  dbf::Codepage codepage_{};  // of the year table; the catalogs are read in the same
};

// The register's establec, read once; when it is missing the listing runs with empty names.
void VerificationListing::read_names() {
  const dbf::Table tabvac = dbf::Table::open(files::resolve(session_.state._pathdatos / "tabvac.dbf"), dbf::Access::ReadOnly);
  vaccines_ = names_by_code(tabvac, "codigo", "vacuna");
  for (auto& [code, name] : vaccines_) name.resize(std::min(name.size(), kNameWidth));
  const std::string& folder_text = session_.state.settings._vmpathvokdat;
  const std::filesystem::path establec = files::resolve(session_.drives.locate(folder_text) / "establec.dbf");
  if (!files::path_exists(establec)) {
    session_.ui.status_wait("No existe el archivo " + session_.drives.shown_as_written(folder_text + "establec.dbf"), kMissingSeconds);
    return;
  }
  const dbf::Table t = dbf::Table::open(establec, dbf::Access::ReadOnly);
  establishments_ = names_by_code(t, "cod_estab", "desc_estab");
}

void VerificationListing::p_ReportesX() {
  read_names();
  const dbf::Table& table = session_.areas.area(kLadataArea).table();
  codepage_ = table.codepage();
  record_length_ = table.record_length();
  const RecordSelection selection(session_, SectorTerms::ChosenOrAll);
  fields_.emplace(table);
  const std::array<dbf::Field, reg::kSlots>& code = fields_->code;
  listed_.emplace(kListedCodes);
  const SlotCodes& listed = *listed_;
  vaccine_names_.clear();
  for (const std::string_view c : kListedCodes) {
    const auto it = vaccines_.find(std::string(c));
    vaccine_names_.push_back(it == vaccines_.end() ? std::string() : it->second);
  }
  // The rows come in runs of one establishment: each thread looks a run's up once.
  // Each scanning thread's last establishment found: the rows come in runs of one.
  std::vector<xbase::PartState<xbase::RelationLookup::LastFound>> last(xbase::worker_count());
  xbase::scan_blocks<std::string>(
      table, {.threads = last.size()},
      [&](size_t worker, const xbase::RowBlock& block, std::string& out) {
        out.clear();
        for (uint32_t i = 0; i < block.count(); ++i) {
          const dbf::Row row = block.row(i);
          // The codes first: most records hold none, and the test reads nothing but the record.
          if (row.deleted() || !listed.in_any(row, code) || !selection.in_period(row)) continue;
          const uint32_t e = selection.establishment(row, last[worker].state);
          if (!selection.in_scope(row, e) || !selection.validado(row, e)) continue;
          out.append(row.data(), record_length_);
        }
      },
      [&](std::string& block) {
        if (block.empty()) return;
        // The block's bytes are kept as they are: the scan's next block into this one makes its own.
        blocks_.push_back(std::move(block));
        block = std::string();
        for (size_t at = 0; at < blocks_.back().size(); at += record_length_) records_.push_back(blocks_.back().data() + at);
      });
  session_.areas.area(kLadataArea).clear_filter();
}

void VerificationListing::list(const dbf::Row& row, Made& made, RowTexts& texts) const {
  const ListedFields& f = *fields_;
  // Each column shows its bytes trimmed and in UTF-8; an empty one is left out.
  const auto add = [&](uint32_t column, std::string_view bytes) {
    const std::string_view shown = shown_text(bytes, codepage_, made.converted);
    if (!shown.empty()) texts.add(column, shown);
  };
  const auto add_made = [&](uint32_t column, const std::string& shown) {
    if (!shown.empty()) texts.add(column, shown);
  };
  add_made(1, made.descrip.get(row.raw(f.estab), [&](std::string_view estab) {
    const auto name = establishments_.find(std::string(dbf::trim(estab)));
    const std::string text = std::string(estab) + " / " + (name == establishments_.end() ? "" : name->second);
    return std::string(shown_text(std::string_view(text).substr(0, kDescripWidth), codepage_, made.converted));
  }));
  add(2, made.days.get(row.raw(f.fecha), [&](std::string_view) { return dmy_text(row.date(f.fecha)); }));
  add(3, row.raw(f.hc));
  const auto [age, unit] = shown_age(row.integer(f.edad));
  add(4, age);
  add(5, unit);
  add(6, row.raw(f.sexo));
  add(7, row.raw(f.lote));
  add(8, dbf::trim(row.raw(f.pag)));
  add(9, dbf::trim(row.raw(f.reg_field)));
  for (size_t k = 0; k < reg::kSlots; ++k) {
    const std::optional<size_t> at = listed_->find(row.raw(f.code[k]));
    if (!at) continue;
    const auto column = static_cast<uint32_t>(10 + 3 * k);
    add(column, row.raw(f.type[k]));
    add(column + 1, vaccine_names_[*at]);
    add(column + 2, row.raw(f.lab[k]));
  }
}

void VerificationListing::SendExcelX(workbook::Workbook& book, std::string_view, std::string_view) {
  const State& state = session_.state;
  workbook::Sheet& sheet = template_sheet(book, "Seguimiento", state.arch_xls);
  std::vector<Made> made(xbase::worker_count());
  const auto records = static_cast<uint32_t>(records_.size());
  refuse_rows_past_end(sheet, kFirstRow, records);
  write_rows_on_threads(sheet, kFirstRow, records, [&](size_t worker, uint32_t record, RowTexts& texts) {
    list(dbf::Row(records_[record], 0), made[worker], texts);
  });
  sheet.set_text(5, 18, state._cperiodo);
  const int level = state.settings._vmnivel;
  if (level >= 2 && level <= 5) sheet.set_text(5, 2, state.nom_disa);
  if (level >= 3 && level <= 5) sheet.set_text(5, 8, state.nom_red);
  if (level >= 4 && level <= 5) sheet.set_text(7, 2, state.nom_mred);
  if (level == 5) sheet.set_text(7, 8, state.nom_estab);
}

}  // namespace

void r_inmun_seguimiento_fto(Session& session) {
  VerificationListing report(session);
  run_template_report(session, report);
}

}  // namespace vok::talvero
