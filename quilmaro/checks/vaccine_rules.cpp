/*
 * Turns the rule table into one entry per vaccine id, then finds the rules that each record's
 * vaccine codes break. load_validacion makes the entries and VaccineScan indexes their codes once;
 * after that every part of the rows works alone. start() sets up a part's state, meet() takes its
 * live rows in record order and hands each vaccine found to judge(), and join() puts the parts'
 * errors together. The parts only read the scan, so whatever changes belongs in Part. Row order
 * matters because a record without an age unit takes an earlier record's age.
 */
#include "quilmaro/checks/vaccine_rules.h"

#include <algorithm>
#include <optional>

#include "platform/dbf/compare.h"
#include "platform/xbase/fixed_key_index.h"
#include "platform/xbase/parallel_parts.h"
#include "register/comorbidity.h"

namespace vok::quilmaro {
namespace {

bool in_range(const VaccineRow& row, int ledad) { return ledad >= row.min && ledad <= row.max; }
// A match anywhere in the row's text counts: with "D1" stored, both "D1" and "1" are listed.
bool lab_listed(const VaccineRow& row, std::string_view lab) { return row.lab.find(lab) != std::string::npos; }

// Compares beginnings only, so whatever follows the marker in the lab is ignored. Empty entries
// are passed over because every text starts with the empty one, and a window with fewer than six
// labs would then match any lab.
bool begins_with_any(std::string_view lab, std::span<const std::string_view> starts) {
  return std::any_of(starts.begin(), starts.end(), [&](std::string_view s) { return !s.empty() && lab.starts_with(s); });
}

// The out-of-schedule windows: a dose of the code at these ages with one of these labs.
struct ScheduleWindow {
  std::string_view code;
  int min, max;
  std::array<std::string_view, 6> labs;
};
// Both age ends are included. Age 104 lies in no window of 90701: its "DU" is reported at 103 and
// at 105, not between.
constexpr ScheduleWindow kOutOfSchedule[] = {
    {"90712", 52, 104, {"1", "D1"}},
    {"90712", 54, 104, {"2", "D2"}},
    {"90712", 102, 103, {"DA", "DDA"}},
    {"90701", 102, 103, {"DA", "DDA", "DU"}},
    {"90701", 105, 105, {"DA", "DDA", "DU"}},
    {"90649", 108, 120, {"1", "D1", "2", "D2", "3", "D3"}},
};

constexpr std::string_view kDoseMarkers[] = {"DU", "D1", "D2", "D3", "DDA"};
constexpr std::string_view kSingleDose[] = {"DU"};

constexpr VaccineRule kEdad{1, "EDAD", modulo_edad};
constexpr VaccineRule kValorLab{2, "VALOR LAB", modulo_valor_lab};
constexpr VaccineRule kMixto{3, "EDAD vs LAB", modulo_mixto};
constexpr VaccineRule kCodigoErrado{4, "CODIGO ERRADO", modulo_codigo_errado};
constexpr VaccineRule kTipDx{5, "TIPO DX", modulo_tip_dx};
constexpr VaccineRule kGrupoRiesgo{6, "COMORBILIDAD", modulo_grupo_riesgo};
constexpr VaccineRule kCondicion{7, "CONTINUADOR", modulo_condicion};
constexpr VaccineRule kFueraEsquema{8, "FUERA ESQUEMA (SOMETER A REVISION)", modulo_fuera_esquema};

// A record's errors for one vaccine come out in this order, so moving an entry reorders the error
// rows.
constexpr VaccineRule kCheckOrder[] = {kValorLab, kEdad, kMixto, kCodigoErrado, kTipDx, kGrupoRiesgo, kCondicion,
                                       kFueraEsquema};
constexpr VaccineRule kStandaloneOrder[] = {kEdad, kValorLab, kMixto, kCodigoErrado, kTipDx, kGrupoRiesgo, kCondicion};

char first_char(std::string_view text) { return text.empty() ? ' ' : text[0]; }

// The encoded age of the last record of the table whose unit is D, M or A; 0 when none has one.
int last_encoded_age(const dbf::Table& working, const RuleRecordFields& fields) {
  // The test comes before the decrement, so record 0 is still visited and an empty table ends the
  // unsigned count at once.
  for (uint32_t recno = working.record_count(); recno-- > 0;) {
    const dbf::Row row = working.row(recno);
    if (row.deleted()) continue;
    if (const std::optional<int> age = rule_encoded_age(row, fields)) return *age;
  }
  return 0;
}

}  // namespace

Validacion load_validacion(const dbf::Table& table) {
  const dbf::Field id = table.field("id"), codigo = table.field("codigo"), vacuna = table.field("vacuna"),
                   tipo = table.field("tipo"), min = table.field("min"), max = table.field("max"),
                   lab = table.field("lab");
  std::array<std::optional<uint32_t>, kVaccineIds + 1> first_row;
  table.scan([&](const dbf::Row& row) {
    const int64_t n = row.integer(id);
    // Only the first row of a repeated id is kept; it alone gives the code, name and tipo.
    if (n >= 1 && n <= kVaccineIds && !first_row[static_cast<size_t>(n)]) first_row[static_cast<size_t>(n)] = row.recno();
  });
  Validacion out;
  for (int n = 1; n <= kVaccineIds; ++n) {
    const std::optional<uint32_t> recno = first_row[static_cast<size_t>(n)];
    if (!recno) {
      out.missing_ids.push_back(n);
      continue;
    }
    const dbf::Row row = table.row(*recno);
    Vaccine v{n, std::string(row.text(codigo)), std::string(row.text(vacuna)), row.integer(tipo), {}};
    // Rows are gathered by code, not by id. Two ids with the same code therefore each get all of
    // its rows, whichever id those rows carry.
    table.scan([&](const dbf::Row& r) {
      if (r.text(codigo) == v.codigo) v.rows.push_back({r.integer(min), r.integer(max), std::string(r.text(lab))});
    });
    out.vaccines.push_back(std::move(v));
  }
  return out;
}

bool modulo_valor_lab(const VaccineCase& c) {
  return std::none_of(c.vaccine.rows.begin(), c.vaccine.rows.end(),
                      [&](const VaccineRow& row) { return lab_listed(row, c.lab()); });
}

bool modulo_edad(const VaccineCase& c) {
  return std::none_of(c.vaccine.rows.begin(), c.vaccine.rows.end(),
                      [&](const VaccineRow& row) { return in_range(row, c.ledad); });
}

// One single row must allow both the age and the lab. With rows 52 to 54 for "D1" and 102 to 104
// for "D2", age 53 with "D2" passes the separate age and lab rules, yet breaks this one.
bool modulo_mixto(const VaccineCase& c) {
  if (c.vaccine.tipo != 1 || c.type() != 'D') return false;
  return std::none_of(c.vaccine.rows.begin(), c.vaccine.rows.end(),
                      [&](const VaccineRow& row) { return in_range(row, c.ledad) && lab_listed(row, c.lab()); });
}

bool modulo_codigo_errado(const VaccineCase& c) { return c.vaccine.tipo == 2; }

// Rules 3, 6 and 8 pass over a type other than "D", so such a record is told here and not by them.
bool modulo_tip_dx(const VaccineCase& c) { return c.type() != 'D'; }

// The code is compared by its beginning because codigo keeps its trailing blanks. The comorbidity
// may stand in any slot of the record, not just the vaccine's own.
bool modulo_grupo_riesgo(const VaccineCase& c) {
  if (!c.vaccine.codigo.starts_with("90669") || c.type() != 'D') return false;
  if (c.ledad < 102 || c.ledad > 104) return false;
  return (c.lab() == kBlankLab || begins_with_any(c.lab(), kSingleDose)) && !co_morbi(c.items);
}

// One 'C', at the establishment or at the service, is enough to satisfy the rule.
bool modulo_condicion(const VaccineCase& c) {
  return begins_with_any(c.lab(), kDoseMarkers) && c.establec != 'C' && c.servicio != 'C';
}

bool modulo_fuera_esquema(const VaccineCase& c) {
  if (c.type() != 'D') return false;
  return std::any_of(std::begin(kOutOfSchedule), std::end(kOutOfSchedule), [&](const ScheduleWindow& w) {
    return c.vaccine.codigo.starts_with(w.code) && c.ledad >= w.min && c.ledad <= w.max &&
           begins_with_any(c.lab(), w.labs);
  });
}

bool co_morbi(const CodedItems& items) {
  for (int k = 1; k <= kSlots; ++k)
    if (items.type(k) == 'R' && reg::is_comorbidity_code(items.code(k))) return true;
  return false;
}

std::span<const VaccineRule> vaccine_check_rules() { return kCheckOrder; }
std::span<const VaccineRule> standalone_vaccine_rules() { return kStandaloneOrder; }

std::vector<std::vector<VaccineError>> find_vaccine_errors(const dbf::Table& working, const Validacion& validacion,
                                                           std::span<const VaccineRule> rules) {
  const VaccineScan scan(working, validacion, rules);
  // Consecutive parts of the rows at once, each with errors of its own, joined in part order.
  const uint32_t rows = working.record_count();
  if (rows > 0) working.row(rows - 1);  // maps the whole table here, before the threads read it
  const size_t parts = xbase::parts_for(rows, 16384);
  std::vector<xbase::PartState<VaccineScan::Part>> part_states(parts);
  xbase::run_parts(parts, [&](size_t part) {
    const auto begin = static_cast<uint32_t>(xbase::part_begin(part, parts, rows));
    const auto end = static_cast<uint32_t>(xbase::part_begin(part + 1, parts, rows));
    VaccineScan::Part& state = part_states[part].state;
    // Needed even for a part whose rows are all deleted, since join() reads an error list per
    // vaccine from each part.
    state = scan.start(begin);
    for (uint32_t recno = begin; recno < end; ++recno) {
      const dbf::Row row = working.row(recno);
      if (!row.deleted()) scan.meet(state, row);
    }
  });
  return scan.join(part_states);
}

// Keeps references to the table and to validacion, and a view of the rules, so all three must
// outlive the scan.
VaccineScan::VaccineScan(const dbf::Table& working, const Validacion& validacion, std::span<const VaccineRule> rules)
    : working_(working),
      validacion_(validacion),
      rules_(rules),
      fields_(working),
      establec_(working.field("establec")),
      servicio_(working.field("servicio")),
      six_wide_(6) {
  for (const Vaccine& v : validacion.vaccines) code_start_[static_cast<unsigned char>(first_char(v.codigo))] = true;
  for (size_t i = 0; i < validacion.vaccines.size(); ++i) {
    const std::string& code = validacion.vaccines[i].codigo;
    if (code.size() != six_wide_.width()) {
      other_widths_.push_back(i);
      continue;
    }
    // A code added before gives back its old number and a new one the next number, so the number
    // doubles as the index into vaccines_of_code_. Ids sharing a code end up in one list.
    const uint32_t n = six_wide_.add(code.data());
    if (n == vaccines_of_code_.size()) vaccines_of_code_.emplace_back();
    vaccines_of_code_[n].push_back(i);
  }
  six_wide_slots_ = std::all_of(fields_.codigo.begin(), fields_.codigo.end(),
                                [&](const dbf::Field& f) { return f.length == six_wide_.width(); });
  age_at_end_ = last_encoded_age(working, fields_);
}

bool VaccineScan::may_hold(const dbf::Row& row) const {
  for (const dbf::Field& code : fields_.codigo)
    if (code_start_[static_cast<unsigned char>(first_char(row.raw(code)))]) return true;
  return false;
}

// Lets a part begin anywhere with the age a single pass would have there. For begin 16384, if row
// 16383 has no unit and row 16382 has one, the age comes from 16382. At row 0 nothing is carried.
VaccineScan::Part VaccineScan::start(uint32_t begin) const {
  Part part;
  // The last encoded age with unit D, M or A before the part, as one pass would carry it.
  for (uint32_t r = begin; r > 0 && !part.carried; --r) {
    const dbf::Row before = working_.row(r - 1);
    if (!before.deleted()) part.carried = rule_encoded_age(before, fields_);
  }
  part.slot_of.resize(validacion_.vaccines.size());
  part.errors.resize(validacion_.vaccines.size());
  part.codes.emplace(six_wide_);
  return part;
}

void VaccineScan::meet(Part& part, const dbf::Row& row) const {
  if (slot_codes()) {
    std::array<uint32_t, kSlots> numbers;
    for (size_t k = 0; k < numbers.size(); ++k) {
      const char* code = row.raw(fields_.codigo[k]).data();
      // The first character rules out most lookups cheaply; a code that passes may still be
      // unknown to the index.
      numbers[k] = code_start_[static_cast<unsigned char>(code[0])] ? part.codes->find(code) : xbase::FixedKeyIndex::kNone;
    }
    return meet(part, row, numbers);
  }
  // Only a record holding a vaccine code reads the age carried to it.
  if (rule_age_unit(row.text(fields_.tip_edad))) part.carried_from = row.recno();
  // A record none of whose codes starts like a vaccine code holds none.
  if (!may_hold(row)) return;
  CodedItems& items = part.items;
  items.build(row, fields_);
  for (int k = kSlots; k >= 1; --k) {
    const uint32_t n = part.codes->find(items.text().data() + CodedItems::code_index(k));
    if (n != xbase::FixedKeyIndex::kNone)
      for (const size_t i : vaccines_of_code_[n]) part.slot_of[i] = k;  // from the last slot: the first one stays
  }
  for (const size_t i : other_widths_) part.slot_of[i] = items.first_slot(validacion_.vaccines[i].codigo);
  for (size_t i = 0; i < validacion_.vaccines.size(); ++i)
    if (part.slot_of[i] != 0) judge(part, row, i);
  // The next row relies on zeros here: a slot left over would have it judged for a vaccine it
  // lacks.
  std::fill(part.slot_of.begin(), part.slot_of.end(), 0);
}

void VaccineScan::meet(Part& part, const dbf::Row& row, const std::array<uint32_t, kSlots>& numbers) const {
  // Only a record holding a vaccine code reads the age carried to it.
  if (rule_age_unit(row.text(fields_.tip_edad))) part.carried_from = row.recno();
  // Only the vaccines found are judged, and only a record holding one builds the coded-item
  // string.
  part.found.clear();
  for (int k = kSlots; k >= 1; --k) {
    const uint32_t n = numbers[static_cast<size_t>(k - 1)];
    if (n == xbase::FixedKeyIndex::kNone) continue;
    for (const size_t i : vaccines_of_code_[n]) {
      // A slot still 0 means the vaccine is new to this row, so it is listed once. With its code
      // in slots 2 and 5, slot 5 lists it and slot 2 then only replaces the number.
      if (part.slot_of[i] == 0) part.found.push_back(i);
      part.slot_of[i] = k;  // from the last slot: the first one stays
    }
  }
  if (part.found.empty()) return;
  part.items.build(row, fields_);
  for (const size_t i : part.found) judge(part, row, i);
  for (const size_t i : part.found) part.slot_of[i] = 0;
}

void VaccineScan::judge(Part& part, const dbf::Row& row, size_t i) const {
  // Reading the age is put off until a vaccine needs it. The row noted may be this one, whose own
  // age then counts; the reset spares the row's other vaccines a second reading.
  if (part.carried_from) {
    part.carried = rule_encoded_age(working_.row(*part.carried_from), fields_);
    part.carried_from.reset();
  }
  const Vaccine& v = validacion_.vaccines[i];
  const int slot = part.slot_of[i];
  // Gives the ages that one pass per id would, each starting with the age the pass before it ended
  // on and the first with 0.
  const int ledad = part.carried ? *part.carried : (v.id == 1 ? 0 : age_at_end_);
  const VaccineCase c{v, part.items, slot, ledad, first_char(row.raw(establec_)), first_char(row.raw(servicio_))};
  // Errors point at the rule inside the caller's array, so that array must live as long as the
  // errors do.
  for (const VaccineRule& rule : rules_)
    if (rule.broken(c)) part.errors[i].push_back({row.recno(), slot, &rule});
}

// Parts hold consecutive rows, so appending them in part order keeps each vaccine's errors in
// record order without sorting.
std::vector<std::vector<VaccineError>> VaccineScan::join(const std::vector<xbase::PartState<Part>>& parts) const {
  std::vector<std::vector<VaccineError>> errors(validacion_.vaccines.size());
  for (size_t i = 0; i < errors.size(); ++i)
    for (const auto& part : parts)
      errors[i].insert(errors[i].end(), part.state.errors[i].begin(), part.state.errors[i].end());
  return errors;
}

}  // namespace vok::quilmaro
