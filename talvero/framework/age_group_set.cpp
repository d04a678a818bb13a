/*
 * Collects the rows of one age-group set from etareo in a single pass. Both overloads hand each
 * row to the same reader, which filters and converts it, so they can differ only in the order of
 * the rows: the table's own or that of the work area.
 */
#include "talvero/framework/age_group_set.h"

#include "platform/dbf/codepage.h"
#include "platform/dbf/compare.h"

namespace vok::talvero {
namespace {

// etareo's fields, resolved once per read.
class AgeGroupReader {
 public:
  // Looks up every field before the pass starts, so a missing one throws before any row is read.
  // The reader keeps only a view of `reporte`, whose text must outlive it.
  AgeGroupReader(const dbf::Table& etareo, std::string_view reporte)
      : reporte_(reporte),
        codepage_(etareo.codepage()),
        reporte_field_(etareo.field("reporte")),
        cod_(etareo.field("eta_cod")),
        desc_(etareo.field("eta_desc")),
        abrev_(etareo.field("eta_abrev")),
        ini_(etareo.field("eta_ed_ini")),
        fin_(etareo.field("eta_ed_fin")) {}

  // Appends `row` to `rows` when it belongs to the set.
  void read(const dbf::Row& row, std::vector<AgeGroupRow>& rows) const {
    if (!dbf::equal_exact(row.text(reporte_field_), reporte_)) return;
    rows.push_back({row.recno(), integer(row, cod_), text(row, desc_), text(row, abrev_), integer(row, ini_),
                    integer(row, fin_)});
  }

 private:
  static int integer(const dbf::Row& row, const dbf::Field& f) { return static_cast<int>(row.integer(f)); }
  std::string text(const dbf::Row& row, const dbf::Field& f) const {
    // Blanks are cut while the text is still in the table's code page, then the rest is decoded.
    return dbf::to_utf8(dbf::trim_right(row.text(f)), codepage_);
  }

  std::string_view reporte_;
  dbf::Codepage codepage_;
  dbf::Field reporte_field_, cod_, desc_, abrev_, ini_, fin_;
};

}  // namespace

std::vector<AgeGroupRow> read_age_group_set(const dbf::Table& etareo, std::string_view reporte) {
  const AgeGroupReader reader(etareo, reporte);
  std::vector<AgeGroupRow> rows;
  etareo.scan([&](const dbf::Row& row) { reader.read(row, rows); });
  return rows;
}

std::vector<AgeGroupRow> read_age_group_set(xbase::WorkArea& etareo, std::string_view reporte) {
  // The area's table serves only to resolve the fields; the rows themselves come through the area,
  // which sets their order.
  const AgeGroupReader reader(etareo.table(), reporte);
  std::vector<AgeGroupRow> rows;
  etareo.for_each([&](const dbf::Row& row) { reader.read(row, rows); });
  return rows;
}

}  // namespace vok::talvero
