#include "talvero/reports/general/r_gene11.h"

#include <fmt/format.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "platform/dbf/codepage.h"
#include "platform/dbf/compare.h"
#include "talvero/framework/level_driver.h"
#include "talvero/framework/list_sheet.h"
#include "talvero/framework/opener.h"
#include "talvero/framework/record_filter.h"
#include "talvero/framework/report_context.h"
#include "talvero/framework/spreadsheet.h"
#include "talvero/framework/work_table.h"

namespace vok::talvero {
namespace {

constexpr int kProgressEvery = 2000;
constexpr size_t kCodeWidth = 6;  // trabajo's codigo C(6)
constexpr std::string_view kTotalDescription = "TOTAL GENERAL ...";
// The key suffix of the detail row of records without a row code: after every real code,
// so that it never meets its unit's total row, whose suffix is blank.
constexpr std::string_view kBlankCodeSuffix = "\x7f\x7f\x7f\x7f\x7f\x7f";

enum class RowKind { AgeGroup, CareUnit, Financer };

// What tells the variants apart.
struct Variant {
  std::string_view titulo1;
  std::string_view titulo2;
  RowKind rows;
  std::string_view condition_field;  // the condition code: at the establishment or at the service
  std::string_view caption;          // sheet column A
  bool extramural = false;           // r_gene12: only the records with the lab value "AE"
};

constexpr Variant kGene11A{"NUMERO DE ATENDIDOS Y ATENCIONES AL ESTABLECIMIENTO POR SEXO", "SEGÚN GRUPO ETAREO",
                           RowKind::AgeGroup, "establec", "GRUPO ETAREO"};
constexpr Variant kGene11B{"NUMERO DE ATENDIDOS Y ATENCIONES POR SERVICIO", "SEGÚN SEXO", RowKind::CareUnit,
                           "servicio", "UPS"};
constexpr Variant kGene11C{"NUMERO DE ATENDIDOS Y ATENCIONES AL SERVICIO POR SEXO", "SEGÚN FINANCIADORES",
                           RowKind::Financer, "servicio", "FINANCIADORES"};
constexpr Variant kGene12A{"NUMERO ATENCIONES Y ACTIVIDADES EXTRAMURALES", "SEGÚN GRUPO ETAREO", RowKind::AgeGroup,
                           "establec", "GRUPO ETAREO", true};

struct AgeGroup {
  std::string code;  // eta_cod as two digits
  std::string description;
  int64_t from = 0;
  int64_t to = 0;
};

// The groups of the chosen set in ascending eta_cod.
std::vector<AgeGroup> load_age_groups(Session& session) {
  std::vector<AgeGroup> groups;
  xbase::WorkAreas& areas = session.areas;
  const int selected = areas.current_number();
  opendbf(session, "etareo");
  xbase::WorkArea& etareo = areas.current();
  const dbf::Table& table = etareo.table();
  const dbf::Field reporte = table.field("reporte");
  const dbf::Field eta_cod = table.field("eta_cod");
  const dbf::Field eta_desc = table.field("eta_desc");
  const dbf::Field from = table.field("eta_ed_ini");
  const dbf::Field to = table.field("eta_ed_fin");
  const std::string& set = session.state.settings._vmgrupoetareo;
  etareo.for_each([&](const dbf::Row& row) {
    if (!dbf::equal_exact(row.text(reporte), set)) return;
    groups.push_back({fmt::format("{:02}", row.integer(eta_cod)),
                      dbf::to_utf8(dbf::trim(row.text(eta_desc)), table.codepage()), row.integer(from),
                      row.integer(to)});
  });
  areas.close(etareo.number());
  areas.select(selected);
  return groups;
}

// The report's fields of one year care record, resolved once per pass.
struct CareFields {
  explicit CareFields(const dbf::Table& t, std::string_view condition_field)
      : fichafam(t.field("fichafam")),
        condition(t.field(condition_field)),
        sexo(t.field("sexo")),
        edad(t.field("edad")),
        cod_servsa(t.field("cod_servsa")),
        cod_fina(t.field("cod_fina")) {
    for (int k = 0; k < 6; ++k) {
      diagnost[k] = t.field(fmt::format("diagnost{}", k + 1));
      codigo[k] = t.field(fmt::format("codigo{}", k + 1));
      labconf[k] = t.field(fmt::format("labconf{}", k + 1));
    }
  }

  dbf::Field fichafam, condition, sexo, edad, cod_servsa, cod_fina;
  std::array<dbf::Field, 6> diagnost, codigo, labconf;
};

bool activity_sheet(std::string_view fichafam) {
  return fichafam.starts_with("APP") || fichafam.starts_with("AMS") || fichafam.starts_with("AAA");
}

// The coded items of the six slots in the "," form: type, code, lab value, ",".
std::string_view coded_items(const dbf::Row& row, const CareFields& f, std::array<char, 66>& buffer) {
  char* out = buffer.data();
  for (int k = 0; k < 6; ++k) {
    for (const dbf::Field* field : {&f.diagnost[k], &f.codigo[k], &f.labconf[k]}) {
      const std::string_view v = row.raw(*field);
      out = std::copy(v.begin(), v.end(), out);
    }
    *out++ = ',';
  }
  return {buffer.data(), static_cast<size_t>(out - buffer.data())};
}

class AttendanceReport final : public GeneralReport {
 public:
  AttendanceReport(Session& session, std::string_view creporte, bool extramural)
      : session_(session), extramural_(extramural) {
    context_.creporte = std::string(creporte);
  }

  void run();
  void p_ReportesX(int cpresenta) override;
  void ExcelHead_Adicionales() override;

 private:
  const Variant* variant() const;
  void pass(const Variant& variant);
  void count(const Variant& variant, WorkTable& trabajo, const std::vector<AgeGroup>& groups);

  Session& session_;
  bool extramural_;
  ReportContext context_;
};

const Variant* AttendanceReport::variant() const {
  const std::string& v = context_.creporte;
  if (extramural_) return v == "A" ? &kGene12A : nullptr;
  if (v == "A") return &kGene11A;
  if (v == "B") return &kGene11B;
  if (v == "C") return &kGene11C;
  return nullptr;
}

void AttendanceReport::run() {
  if (!opendbf(session_, "VOK")) return;
  // Every table goes, however the run ends.
  struct CloseAll {
    xbase::WorkAreas& areas;
    ~CloseAll() { areas.close_all(); }
  } close_all{session_.areas};

  ui::UserInterface& ui = session_.ui;
  ui.status("Abriendo aplicación Excel.");
  ui.clear_status();
  context_.ctitulo1.clear();
  context_.ctitulo2.clear();
  context_.ccriterio = f_DescCriterio(session_);
  context_.chojan = 0;
  ui.status("Preparando la tabla del reporte");
  ProcesosPorNivel(session_, *this);
  session_.areas.close(kLadataArea);
  session_.areas.close_all();
  ui.status("Listo....");
  show_workbook(session_, context_.oexcel);
}

void AttendanceReport::p_ReportesX(int cpresenta) {
  const Variant* v = variant();
  if (v == nullptr) return;
  context_.ctitulo1 = std::string(v->titulo1);
  context_.ctitulo2 = std::string(v->titulo2);
  context_.cpresenta = cpresenta;
  pass(*v);
}

void AttendanceReport::ExcelHead_Adicionales() {
  workbook::Sheet& sheet = *context_.xlsheet;
  if (extramural_) {
    sheet.set_text(7, 2, "ATENCIONES EXTRAMURALES");
    sheet.merge({7, 2, 7, 4});
    return;
  }
  sheet.set_text(7, 2, "ATENDIDOS");
  sheet.merge({7, 2, 7, 4});
  sheet.set_text(7, 5, "ATENCIONES");
  sheet.merge({7, 5, 7, 7});
}

void AttendanceReport::pass(const Variant& v) {
  xbase::WorkAreas& areas = session_.areas;
  SetFilterX(session_);
  opendbf(session_, "tabetnia");
  opendbf(session_, "mstrpers");
  std::string_view own_catalog;
  if (v.rows == RowKind::CareUnit) own_catalog = "tablaups";
  if (v.rows == RowKind::Financer) own_catalog = "financia";
  if (!own_catalog.empty()) opendbf(session_, own_catalog);
  areas.select(kLadataArea);
  xbase::WorkArea& ladata = areas.area(kLadataArea);
  ladata.relate(areas.area("mstrpers"), "plaza");
  ladata.relate(areas.area("tabetnia"), "cod_etni");
  if (v.rows == RowKind::CareUnit) ladata.relate(areas.area("tablaups"), "cod_servsa");
  if (v.rows == RowKind::Financer) ladata.relate(areas.area("financia"), "cod_fina");

  std::vector<std::string> counters = {"col01", "col02", "col03"};
  if (!extramural_) counters.insert(counters.end(), {"col04", "col05", "col06"});
  WorkTable trabajo({"codigo", "descrip"}, counters);
  context_.lcampos = {{"descrip", std::string(v.caption), 50}};
  if (extramural_) {
    context_.lcampos.insert(context_.lcampos.end(),
                            {{"col01", "TOTAL", 10}, {"col02", "MASCULINO", 10}, {"col03", "FEMENINO", 10}});
  } else {
    for (int measure = 0; measure < 2; ++measure) {
      const int first = measure * 3 + 1;
      context_.lcampos.insert(context_.lcampos.end(), {{fmt::format("col{:02}", first), "TOTAL", 10},
                                                       {fmt::format("col{:02}", first + 1), "MASCULINO", 10},
                                                       {fmt::format("col{:02}", first + 2), "FEMENINO", 10}});
    }
  }
  const std::vector<AgeGroup> groups = v.rows == RowKind::AgeGroup ? load_age_groups(session_) : std::vector<AgeGroup>{};

  count(v, trabajo, groups);

  for (const std::string_view alias : {"mstrpers", "establec", "tabetnia"}) areas.close(alias);
  if (!own_catalog.empty()) areas.close(own_catalog);
  areas.select(kLadataArea);

  // Each total is the sum of its sexes.
  for (uint32_t i = 0; i < trabajo.size(); ++i) {
    std::vector<int64_t>& c = trabajo.row(i).counters;
    for (size_t total = 0; total + 2 < c.size(); total += 3) c[total] = c[total + 1] + c[total + 2];
  }
  SendExcel(session_, context_, trabajo, *this);
}

void AttendanceReport::count(const Variant& v, WorkTable& trabajo, const std::vector<AgeGroup>& groups) {
  xbase::WorkAreas& areas = session_.areas;
  xbase::WorkArea& ladata = areas.area(kLadataArea);
  xbase::WorkArea& establec = areas.area("establec");
  const dbf::Table& records = ladata.table();
  const CareFields f(records, v.condition_field);
  const xbase::Condition validado = f_Validado(session_);

  // The unit's level fields of the establishment row, and the row description's source.
  const std::span<const int> prefix = level_key_fields(context_.cpresenta);
  std::array<dbf::Field, kLevelFields.size()> level_fields{};
  for (const int i : prefix) level_fields[i] = establec.table().field(kLevelFields[i].name);
  xbase::WorkArea* describer = nullptr;
  std::optional<dbf::Field> description;
  if (v.rows == RowKind::CareUnit) describer = &areas.area("tablaups");
  if (v.rows == RowKind::Financer) describer = &areas.area("financia");
  if (describer != nullptr)
    description = describer->table().field(v.rows == RowKind::CareUnit ? "desc_servs" : "desc_fina");

  // Counter positions: attended male/female, attentions male/female.
  const size_t attention_male = extramural_ ? 1 : 4;
  const uint32_t table_rows = records.record_count();
  const std::string_view of = extramural_ ? ". de " : " de ";
  std::array<char, 66> items{};
  std::string key;
  uint32_t visited = 0;

  ladata.for_each([&](const dbf::Row& row) {
    if (++visited % kProgressEvery == 0)
      session_.ui.status(fmt::format("- Contabilizando registros: {:>8}{}{:>8} registros.", visited, of, table_rows));
    if (activity_sheet(row.text(f.fichafam))) return;
    const std::string_view coded = coded_items(row, f, items);
    if (coded.find("99344 ") != std::string_view::npos) return;
    const bool extramural_record = coded.find("AE ") != std::string_view::npos;
    if (extramural_record != v.extramural) return;
    const char condition = row.raw(f.condition)[0];
    if (condition != 'N' && condition != 'C' && condition != 'R') return;
    if (!validado(row)) return;

    const dbf::Row unit = establec.row();
    key.clear();
    for (const int i : prefix) key.append(unit.raw(level_fields[i]));
    const size_t prefix_length = key.size();

    const AgeGroup* group = nullptr;
    std::string_view code;
    if (v.rows == RowKind::AgeGroup) {
      const int64_t edad = row.integer(f.edad);
      for (const AgeGroup& g : groups) {
        if (g.from <= edad && edad <= g.to) {
          group = &g;
          break;
        }
      }
      if (group == nullptr) {
        session_.ui.status(fmt::format("{:>10}", edad));
        return;
      }
      code = group->code;
    } else {
      code = dbf::trim(row.raw(v.rows == RowKind::CareUnit ? f.cod_servsa : f.cod_fina));
    }
    if (code.empty()) {
      key.append(kBlankCodeSuffix);
    } else {
      key.append(code);
      key.resize(prefix_length + kCodeWidth, ' ');
    }

    const auto new_row = [&](std::string_view row_key) {
      const uint32_t n = trabajo.append(row_key);
      WorkTable::Row& r = trabajo.row(n);
      for (const int i : prefix) r.level[i] = std::string(dbf::trim(unit.raw(level_fields[i])));
      return n;
    };
    std::optional<uint32_t> detail = trabajo.find(key);
    if (!detail) {
      detail = new_row(key);
      WorkTable::Row& r = trabajo.row(*detail);
      r.texts[0] = std::string(code);
      if (group != nullptr) {
        r.texts[1] = group->description;
      } else if (describer != nullptr) {
        r.texts[1] = dbf::to_utf8(dbf::trim(describer->row().text(*description)), describer->table().codepage());
      }
    }
    key.resize(prefix_length);
    key.append(kCodeWidth, ' ');
    std::optional<uint32_t> total = trabajo.find(key);
    if (!total) {
      total = new_row(key);
      trabajo.row(*total).texts[1] = std::string(kTotalDescription);
    }

    const bool male = row.raw(f.sexo)[0] == 'M';
    const auto raise = [&](size_t counter) {
      ++trabajo.row(*detail).counters[counter];
      ++trabajo.row(*total).counters[counter];
    };
    if (!extramural_ && (condition == 'N' || condition == 'R')) raise(male ? 1 : 2);
    raise(male ? attention_male : attention_male + 1);
  });
}

}  // namespace

void r_gene11(Session& session, std::string_view creporte) { AttendanceReport(session, creporte, false).run(); }

void r_gene12(Session& session, std::string_view creporte) { AttendanceReport(session, creporte, true).run(); }

}  // namespace vok::talvero
