/*
 * Audits one month of the register and turns its failures into a workbook. ccalidad_iniciar() vets
 * the year, reglascc() finds and marks the month's two tables, and Auditar() runs the rules and
 * then four catalog checks over a shared Month. The checks don't depend on one another: they add
 * rows to one Observations object, a temporary table on disk that ends with the run. If it has
 * rows, write_report() closes it and Exportar_Excel() reads it back into a workbook. A refused
 * rule stops the run before a check has started.
 */
#include "talvero/import/audit/reglascc.h"

#include <fmt/format.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "platform/dbf/codepage.h"
#include "platform/dbf/compare.h"
#include "platform/files/file_ops.h"
#include "platform/files/resolve.h"
#include "platform/workbook/new_book.h"
#include "platform/workbook/workbook.h"
#include "register/month_tables.h"
#include "talvero/framework/list_sheet.h"
#include "talvero/framework/spreadsheet.h"
#include "talvero/framework/temp_names.h"
#include "talvero/import/audit/audit_rules.h"
#include "talvero/import/audit/code_list.h"
#include "talvero/import/monthly/gen_form.h"

namespace vok::talvero {
namespace {

namespace fs = std::filesystem;
using dbf::FieldDef;

constexpr size_t kBatchBytes = size_t{4} << 20;
// 14 record fields, 6 slots of 3 fields and observac make 33; a field added to
// observation_fields() has to be counted here too, or the frame and the bold stop short of it.
constexpr int kColumns = 33;      // A to AG: the observation table's fields
constexpr int kNamesRow = 8;

// The observation table's fields; all but observac take the failing record's field.
std::vector<FieldDef> observation_fields() {
  // All names but observac must also be fields of the month's records, since the constructor of
  // Observations looks them up there to copy them.
  std::vector<FieldDef> f = {FieldDef::character("cod_2000", 9), FieldDef::numeric("ano", 4), FieldDef::numeric("mes", 2),
                             FieldDef::numeric("dia", 2), FieldDef::character("nom_lote", 3),
                             FieldDef::numeric("num_pag", 3), FieldDef::numeric("num_reg", 2),
                             FieldDef::character("fichafam", 10), FieldDef::character("dni", 18),
                             FieldDef::character("sexo", 1), FieldDef::numeric("edad", 2),
                             FieldDef::character("tip_edad", 1), FieldDef::character("establec", 1),
                             FieldDef::character("servicio", 1)};
  for (int k = 1; k <= 6; ++k) {
    f.push_back(FieldDef::character(fmt::format("diagnost{}", k), 1));
    f.push_back(FieldDef::character(fmt::format("labconf{}", k), 3));
    f.push_back(FieldDef::character(fmt::format("codigo{}", k), 6));
  }
  f.push_back(FieldDef::character("observac", 90));
  return f;
}

// The temporary observation table, erased on every way out.
class Observations {
 public:
  // The table takes the month's code page, so add() can copy raw field bytes without converting
  // them.
  Observations(const fs::path& path, const dbf::Table& month)
      : path_(path),
        table_(dbf::Table::create(path, observation_fields(), {.codepage = month.codepage()})),
        record_(table_->blank_record()),
        observac_(table_->field("observac")) {
    for (const FieldDef& def : observation_fields())
      if (def.name != "observac") copied_.emplace_back(month.field(def.name), table_->field(def.name));
  }
  Observations(const Observations&) = delete;
  Observations& operator=(const Observations&) = delete;
  ~Observations() {
    // The table is closed before its file is removed, as Windows generally refuses to delete an
    // open file. The error code keeps a failed removal from throwing out of the destructor.
    table_.reset();
    std::error_code ignored;
    fs::remove(path_, ignored);
  }

  // One observation of `record`; `text` in the month table's code page.
  void add(const dbf::Row& record, std::string_view text) {
    for (const auto& [from, to] : copied_) record_.set_raw(to, record.raw(from));
    // Cut to the field's 90 bytes; a longer rule text loses its end.
    record_.set_text(observac_, text.substr(0, observac_.length));
    rows_ += record_.bytes();
    ++count_;
    if (rows_.size() >= kBatchBytes) flush();
  }
  void flush() {
    table_->append_rows(rows_);
    rows_.clear();
  }
  // Writes what is left and closes the table, which stays until the object goes.
  void close() {
    // No add() or flush() may follow, as table_ is empty from then on; count() and path() still
    // work.
    flush();
    table_.reset();
  }
  uint64_t count() const { return count_; }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
  std::optional<dbf::Table> table_;
  dbf::RecordBuffer record_;
  dbf::Field observac_;
  std::vector<std::pair<dbf::Field, dbf::Field>> copied_;
  std::string rows_;
  uint64_t count_ = 0;
};

// The month's tables as the checks read them, the pages indexed by the page key.
struct Month {
  explicit Month(const reg::MonthFiles& files)
      : pages(dbf::Table::open(files.vok1, dbf::Access::ReadOnly)),
        records(dbf::Table::open(files.voka, dbf::Access::ReadOnly)),
        page_index(pages),
        record_key(records),
        slots(records),
        sexo(records.field("sexo")),
        edad(records.field("edad")),
        tip_edad(records.field("tip_edad")),
        fichafam(records.field("fichafam")) {}

  // Declared ahead of the members below, which are built from these two tables in declaration
  // order.
  dbf::Table pages, records;
  reg::PageIndex page_index;
  reg::PageIndex::KeyFields record_key;
  reg::SlotFields slots;
  dbf::Field sexo, edad, tip_edad, fichafam;
};

dbf::Table open_catalog(const fs::path& folder, std::string_view name) {
  return dbf::Table::open(files::resolve(folder / fmt::format("{}.dbf", name)), dbf::Access::ReadOnly);
}

std::string encoded(std::string_view utf8, const Month& m) { return dbf::from_utf8(utf8, m.records.codepage()); }

// Rules are the outer loop, so observations come out grouped by rule and, within one, in record
// order. The records are scanned once per rule, and a record that meets three rules gives three
// rows.
void apply_rules(const Month& m, const std::vector<AuditRule>& rules, RuleRecord& values, Observations& out) {
  for (const AuditRule& rule : rules) {
    m.records.scan([&](const dbf::Row& record) {
      const std::optional<uint32_t> page = m.page_index.find(m.record_key.key(record));
      // Without a page this is only a copy of the record, and read() gets null instead of it. It
      // lives in this block because the values view its bytes until the condition is evaluated.
      const dbf::Row page_row = page ? m.pages.row(*page) : record;
      values.read(record, page ? &page_row : nullptr);
      // A rule describes the fault: a record for which it is true is reported.
      if (rule.condition.evaluate(values.values()).logical) out.add(record, rule.error);
    });
  }
}

// One check over every slot of every record: `fails(record, code, k)` says whether slot
// k's code fails it; each failure is an observation `prefix` + the code.
template <class Fails>
void check_slots(const Month& m, std::string_view prefix, Observations& out, Fails fails) {
  const std::string text = encoded(prefix, m);
  std::string observation;
  m.records.scan([&](const dbf::Row& record) {
    for (size_t k = 0; k < reg::kSlots; ++k) {
      const std::string_view code = dbf::trim(record.raw(m.slots[k].codigo));
      // Empty slots are passed over before the check sees them, so `fails` may count on a code. A
      // record yields one row per failing slot.
      if (code.empty() || !fails(record, code, k)) continue;
      observation.assign(text).append(code);
      out.add(record, observation);
    }
  });
}

void check_sex(Session& session, const Month& m, const CodeList& codes, Observations& out) {
  session.ui.status("Verificando Sexo para el Diagnóstico");
  check_slots(m, "Sexo no corresponde al Diagnóstico: ", out, [&](const dbf::Row& record, std::string_view code, size_t) {
    const CodeEntry* e = codes.with_sex(code);
    // A code without a sexed entry passes. A blank sexo in the record differs from the entry's and
    // is reported.
    return e != nullptr && dbf::trim(record.raw(m.sexo)) != e->sexo;
  });
}

void check_active(Session& session, const Month& m, const CodeList& codes, Observations& out) {
  session.ui.status("Verificando Diagnóstico Activo");
  // The list holds active entries only, so a code unknown to the catalogs is reported just like an
  // inactive one.
  check_slots(m, "Diagnóstico Inactivo: ", out,
              [&](const dbf::Row&, std::string_view code, size_t) { return !codes.holds(code); });
}

void check_activity_type(Session& session, const Month& m, const CodeList& codes, Observations& out) {
  session.ui.status("Verificando Tipo de Diagnóstico en Actividades");
  check_slots(m, "Actividad con tipo de diagnóstico P ó R: ", out,
              [&](const dbf::Row& record, std::string_view code, size_t k) {
                // Z006 may carry another type. For the other activity codes a blank diagnost fails
                // as well, being different from "D".
                return code != "Z006" && codes.activity(code) != nullptr &&
                       dbf::trim(record.raw(m.slots[k].diagnost)) != "D";
              });
}

bool is_activity_sheet(std::string_view fichafam) {
  return fichafam.starts_with("AMS") || fichafam.starts_with("APP") || fichafam.starts_with("AAA");
}

void check_age(Session& session, const Month& m, const CodeList& codes, Observations& out) {
  session.ui.status("Verificando Edad para el Diagnóstico");
  check_slots(m, "Edad no corresponde al Diagnóstico ", out, [&](const dbf::Row& record, std::string_view code, size_t) {
    if (is_activity_sheet(record.raw(m.fichafam))) return false;
    const CodeEntry* e = codes.with_age(code);
    if (e == nullptr) return false;
    const int age = record_age(record.raw(m.tip_edad), record.raw(m.edad));
    // Both bounds are included. With bounds of 12 and 49 years (112 and 149), 30 years (130)
    // passes and 6 months (56) is reported. A blank age counts as 0 and fails where the lower
    // bound is higher.
    return age < e->edadmin || age > e->edadmax;
  });
}

// The first sheet's look: Tahoma 8, the title block, the field names in row 8 framed as
// a header band and the observations framed as a body. The model holds three body rows
// (first, between, closing), which the export stretches over the sheet's observations.
workbook::Workbook first_sheet_look(std::string_view lanno, std::string_view lmes) {
  workbook::Workbook book;
  workbook::Sheet& sheet = book.add_sheet("Hoja_1");
  sheet.edit_sheet([](workbook::Style& s) {
    s.font_name = "Tahoma";
    s.font_size = 8;
  });
  sheet.set_text(1, 1, "KESTRAL - ZUMBRA");
  sheet.set_text(3, 1, "REPORTE DE OBSERVACIONES EN EL REGISTRO VOK");
  sheet.set_text(5, 1, fmt::format("PERIODO: {}-{}", lmes, lanno));
  // The header band is rows 7 and 8, the body rows 9 to 11.
  LineasN(sheet, 1, kColumns, kNamesRow - 1, kNamesRow, kNamesRow + 1, kNamesRow + 3);
  sheet.edit_style({1, 1, kNamesRow, kColumns}, [](workbook::Style& s) { s.bold = true; });
  return book;
}

void write_report(Session& session, Observations& out, std::string_view lanno, std::string_view lmes) {
  session.ui.status("Generando reporte...");
  const workbook::Workbook look = first_sheet_look(lanno, lmes);
  // Closing writes the last batch; Exportar_Excel() opens the file by its path and would miss
  // those rows otherwise.
  out.close();
  Exportar_Excel(session, out.path(),
                 {.first_sheet = &look, .names_row = kNamesRow, .first_sheet_row_height = 15});
}

}  // namespace

bool ccalidad_iniciar(Session& session, int year, int month, int current_year,
                      const std::function<void()>& accepted) {
  if (const std::optional<std::string_view> refusal = import_year_refusal(year, current_year)) {
    session.ui.status_wait(*refusal, 10);
    return false;
  }
  if (accepted) accepted();
  reglascc(session, fmt::format("{:04}", year), fmt::format("{:02}", month));
  // True means that the audit was started; one that stopped on a missing table or a refused rule
  // shows in session.ended_early.
  return true;
}

void reglascc(Session& session, std::string_view lanno, std::string_view lmes) {
  session.ui.status("Procesando archivos de Origen");
  // Month first, then the year's last two digits: "03" and "2024" give "0324", hence voka0324.dbf.
  // A year shorter than two characters would make substr throw.
  const std::string period = fmt::format("{}{}", lmes, lanno.substr(lanno.size() - 2));
  const fs::path folder = session.drives.locate(session.state.settings._vmpathvokdat);
  const reg::MonthFiles month{files::resolve(folder / fmt::format("voka{}.dbf", period)),
                              files::resolve(folder / fmt::format("vok1{}.dbf", period))};
  for (const auto& [path, name] : {std::pair(month.voka, "VOKA"), std::pair(month.vok1, "VOK1")}) {
    if (!files::path_exists(path)) {
      session.ui.status_wait(fmt::format("No existe el archivo {}{}.dbf", name, period), 10);
      session.ended_early = true;
      return;
    }
  }
  // Made after the existence test, so missing tables are never marked. It has to stay a named
  // local, because its marks must last through Auditar().
  const reg::MonthMarker marker(month, session.markers);
  Auditar(session, month, lanno, lmes);
}

void Auditar(Session& session, const reg::MonthFiles& files, std::string_view lanno, std::string_view lmes) {
  const Month m(files);
  const fs::path folder = session.drives.locate(session.state.settings._vmpathvokdat);
  const dbf::Table reglas = dbf::Table::open(files::resolve(session.state._pathdatos / "reglas.dbf"), dbf::Access::ReadOnly);
  // The catalog tables are temporaries that go at the end of this statement; the list keeps its
  // own copies of their texts.
  const CodeList codes(open_catalog(folder, "codienf"), open_catalog(folder, "cie"), open_catalog(folder, "cpt"));
  session.ui.status("Verificando registros Vok");
  RuleRecord values(m.records, m.pages);
  const AuditRules rules = read_audit_rules(reglas, values.schema(), m.records.codepage());
  if (rules.refusal) {
    session.ui.message(rules.refusal->message(), kSpreadsheetTitle, ui::Icon::Stop, ui::Buttons::Ok);
    session.ended_early = true;
    return;
  }
  const fs::path temp = files::resolve(session.state._pathraiz / "Temp");
  if (!files::path_exists(temp)) files::make_folder(temp);
  // Created only after the rules are accepted, so a refused rule leaves no temporary file. It is
  // erased when this function returns, also when no check found anything.
  Observations out(NomArchTmp(session.state), m.records);
  session.ui.status("Verificando Reglas");
  // The order of these calls is the order of the groups in the report.
  apply_rules(m, rules.rules, values, out);
  check_sex(session, m, codes, out);
  check_active(session, m, codes, out);
  check_activity_type(session, m, codes, out);
  check_age(session, m, codes, out);
  if (out.count() == 0) {
    session.ui.message(kNoObservations, kSpreadsheetTitle, ui::Icon::Information, ui::Buttons::Ok);
    return;
  }
  write_report(session, out, lanno, lmes);
}

bool Exportar_Excel(Session& session, const fs::path& table, const workbook::TablePagesLook& look) {
  const dbf::Table source = dbf::Table::open(table, dbf::Access::ReadOnly);
  // A path set here takes the workbook directly, and no application is involved.
  if (!session.workbook_out.empty()) {
    workbook::write_table_pages(session.workbook_out, source, look);
    return true;
  }
  const fs::path temp = files::resolve(session.state._pathraiz / "Temp");
  if (!files::path_exists(temp)) files::make_folder(temp);
  const fs::path path = workbook::next_new_book_path(temp);
  workbook::write_table_pages(path, source, look);
  return hand_over_workbook(session, path) != ui::Handoff::NoApplication;
}

void LineasN(workbook::Sheet& sheet, int c1, int c2, int hr1, int hr2, int br1, int br2) {
  LineasYBordes(sheet, c1, c2, hr1, hr2, br1, br2);
}

}  // namespace vok::talvero
