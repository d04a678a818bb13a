#pragma once
// The general reports over the diagnosis table cod_<yyyy> (one row per kept diagnosis
// slot of a care record): r_morb, r_clas and r_tran. Each row the report maps to one of its
// row codes counts, when f_Validado passes it, in the first age group of the chosen set
// holding its age (a row code whose records lie in no group keeps its rows, with zeros);
// each unit's rows come by descending total (UnitRows::fill_ranked), one row per code or a
// "T", "M", "F" triplet. Every group of the set gets a column after the total; row 7
// holds nothing.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dbf/table.h"
#include "platform/xbase/relation_lookup.h"
#include "talvero/framework/report_context.h"
#include "talvero/reports/general/general_report.h"
#include "talvero/reports/general/general_rows.h"

namespace vok::talvero {

class DiagnosisReport : public GeneralReportRun, public RowSource {
 public:
  static constexpr uint32_t kNoRow = UINT32_MAX;

  void p_ReportesX(int cpresenta) override;
  void ExcelHead_Adicionales() override {}

  std::string_view row_code(const EstablishmentCounts& counts, uint32_t number) const override;
  std::string description(const EstablishmentCounts& counts, uint32_t number) const override;
  void put(WorkTable::Row& row, std::span<const int64_t> counts) const override { put_with_total(row, counts); }

  // The row number of a row of ladata, kNoRow for a row counted nowhere. Called by
  // several threads at once, `worker` telling them apart (0 .. xbase::worker_count() - 1).
  virtual uint32_t row_of(size_t worker, const dbf::Row& row) const = 0;

 protected:
  struct Titles {
    std::string_view titulo1, titulo2;
    std::string_view descrip_caption;  // the caption of column B
  };

  DiagnosisReport(Session& session, std::string_view creporte, RowTriplets triplets);

  // The titles of the variant; null when the argument names none (no sheet is written).
  virtual const Titles* titles() const = 0;
  // Opens the report's own catalogs and numbers its row codes (add_row), once per pass;
  // close_catalogs() closes them again.
  virtual void open_catalogs() = 0;
  virtual void close_catalogs() = 0;

  // Numbers the next row code: `code` (trimmed, may be empty) and its description (UTF-8,
  // cut to 100 characters). Returns its number.
  uint32_t add_row(std::string_view code, std::string description);
  void clear_rows();

 private:
  void fill_columns(const Titles& titles);
  void count(WorkTable& trabajo);

  RowTriplets triplets_;
  std::vector<AgeGroup> groups_;
  std::vector<std::string> codes_, descriptions_;  // by row number
};

// The first `length` characters of a catalog's stored text, decoded to UTF-8.
std::string catalog_text(const dbf::Table& table, const dbf::Row& row, const dbf::Field& field, size_t length = 100);

}  // namespace vok::talvero

namespace vok::talvero {

// The diagnosis reports that count the codes of one class of tabdiag (r_morb, r_clas):
// a row whose code tabdiag lacks, or holds under another class, counts nowhere.
class ClassReport : public DiagnosisReport {
 public:
  uint32_t row_of(size_t worker, const dbf::Row& row) const override;

 protected:
  // Where a code's row code and description come from: tabdiag's `code_field`, described
  // by `description_field` of tabdiag, or of `catalog` (opened by its name, keyed on the
  // row code) when it is not empty.
  struct RowCodes {
    std::string_view code_field;
    std::string_view catalog;
    std::string_view description_field;
  };

  ClassReport(Session& session, std::string_view creporte, RowTriplets triplets)
      : DiagnosisReport(session, creporte, triplets) {}

  virtual std::string_view clase() const = 0;
  virtual RowCodes row_codes() const = 0;

  void open_catalogs() override;
  void close_catalogs() override;

 private:
  std::optional<xbase::RelationLookup> tabdiag_;  // a record's row of tabdiag
  std::vector<uint32_t> by_tabdiag_row_;          // its row number, or kNoRow
};

}  // namespace vok::talvero
