/*
 * Judges one code, at one slot of one record, against the rows a rule table holds for it.
 * RuleTable::load reads the table into memory and indexes its rows by code, RuleRecord::fill takes
 * the values of the current record, and run_rule then walks the code's rows with the two
 * predicates that kProcedures lists for the procedure. One row that applies and does not fail
 * clears the code; otherwise the last failing row decides the error text. A record must be filled
 * before it is judged, and the order of kProcedures is tied to the RuleProcedure enum.
 */
#include "quilmaro/checks/ssr_validacion.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstring>

#include "platform/dbf/compare.h"

namespace vok::quilmaro {
namespace {

// The error tables' tip_error is C(55).
constexpr size_t kErrorTextWidth = 55;

// Texts in CP1252, as the error tables store them.
constexpr std::string_view kInsumoText = "Inactivo. Insumo no hay en el pa\xEDs";
constexpr std::string_view kAbortoText = "Inactivo. Aborto no se atiende en Cons. Externa";
constexpr std::string_view kCompanion76805 = "Este codigo debe estar junto con Z359 y 76805";
constexpr std::string_view kCompanion59020 = "Este codigo debe estar junto con Z359 y 59020";
constexpr std::string_view kCompanion59025 = "Este codigo debe estar junto con Z359 y 59025";

// Cuts to the field's width in bytes, which in CP1252 are characters, so no character is split.
std::string cut(std::string text) {
  if (text.size() > kErrorTextWidth) text.resize(kErrorTextWidth);
  return text;
}

// What a procedure reads of the record around the code under check.
struct Judge {
  // Held by reference: a Judge lives for one run_rule() call and must not outlast the record or
  // the code.
  const RuleRecord& record;
  std::string_view code;
  int slot;

  std::string_view own_lab() const { return dbf::trim(record.lab(slot)); }
  // Slot 6 has no next slot: its next lab is empty and listed nowhere.
  std::string_view next_lab() const { return slot < 6 ? dbf::trim(record.lab(slot + 1)) : std::string_view(); }
  bool next_code_present() const { return slot < 6 && !dbf::is_blank(record.code(slot + 1)); }
  bool previous_code_present() const { return slot > 1 && !dbf::is_blank(record.code(slot - 1)); }
  bool before_slot_6() const { return slot <= 5; }

  // Both bounds are inclusive and on the encoded scale, so a row for 2 to 5 years needs 102 and
  // 105. A record whose unit is not encoded has ledad 0 and is in range only when the bounds
  // include 0.
  bool age_in_range(const RuleRow& r) const { return record.ledad() >= r.edad_min && record.ledad() <= r.edad_max; }
  // A substring search: a lab "1" counts as listed in "1 2" and also in "10". A blank lab stands
  // as ":-)" in the coded-item string, so a row accepts it by listing that placeholder.
  bool own_lab_listed(const RuleRow& r) const { return r.lab.find(own_lab()) != std::string::npos; }
  bool next_lab_listed(const RuleRow& r) const {
    // Searching for an empty string always succeeds, so without the empty test slot 6 would count
    // as having a listed next lab.
    const std::string_view next = next_lab();
    return !next.empty() && r.sig_lab.find(next) != std::string::npos;
  }
};

bool always(const Judge&, const RuleRow&) { return true; }

bool is_one_of(std::string_view code, std::initializer_list<std::string_view> codes) {
  const std::string_view trimmed = dbf::trim_right(code);
  return std::find(codes.begin(), codes.end(), trimmed) != codes.end();
}

// The companion code that a row's sw names for the pair rule; empty for other values.
std::string_view companion_of(int64_t sw) {
  // The codes are padded to six characters, as the slots hold them. The empty default also tells
  // MP_Codigo_Unico that the row is not a pair rule.
  switch (sw) {
    case 2: return "76805 ";
    case 3: return "59020 ";
    case 4: return "59025 ";
    default: return {};
  }
}

// Which rows run_rule() walks: ByCodigo takes those found by codigo, the others those of
// rows_of(), which taken() narrows to one sw value for OwnSw1, OwnSw2 and OwnSw6.
enum class RowsTaken { Own, OwnSw1, OwnSw2, OwnSw6, ByCodigo };
// Where the error text comes from; all but Fixed depend on the last failing row.
enum class TextFrom { Fixed, Inactivity, Comment, Companion };

// One line per procedure: which rows it takes, when a row applies, when it fails, and the error.
struct ProcedureLine {
  RuleProcedure procedure;
  std::string_view name;
  RowsTaken rows;
  // A row that does not apply is passed over: it neither clears the code nor counts as a failure.
  bool (*applies)(const Judge&, const RuleRow&);
  // False clears the code at once, whatever other rows say, so moving a condition between applies
  // and fails changes the result.
  bool (*fails)(const Judge&, const RuleRow&);
  int num_error;
  TextFrom text_from;
  std::string_view text;  // the fixed text
};

using P = RuleProcedure;
using J = const Judge&;
using R = const RuleRow&;

// With ledad 115 and a row for 101 to 110, ESN_modulo_2_lab_p1_Lab2 tests the age in applies and
// goes on to the next row, while ESN_modulo_1_lab tests it in fails and is cleared by that row.
// The lambdas capture nothing, which lets them stand as plain function pointers in a constexpr
// table.
constexpr ProcedureLine kProcedures[] = {
    {P::ESN_modulo_edad, "ESN_modulo_edad", RowsTaken::Own, always,
     [](J j, R r) { return !j.age_in_range(r); }, 1, TextFrom::Fixed, "Error en Edad"},
    {P::ESN_modulo_sexo, "ESN_modulo_sexo", RowsTaken::Own, always,
     [](J j, R r) { return r.sx.find(j.record.sexo()) == std::string::npos; }, 2, TextFrom::Fixed, "Error en Sexo"},
    {P::ESN_modulo_tip_dx, "ESN_modulo_tip_dx", RowsTaken::Own, always,
     [](J j, R r) { return j.record.type(j.slot) != dbf::trim_right(r.td); }, 3, TextFrom::Fixed,
     "Error en tipo de DX"},
    {P::ESN_modulo_inactivo, "ESN_modulo_inactivo", RowsTaken::Own, always,
     [](J, R r) { return dbf::trim(r.est) == "I"; }, 4, TextFrom::Inactivity, ""},
    {P::ESN_modulo_edad_1_lab, "ESN_modulo_edad_1_lab", RowsTaken::Own, always,
     [](J j, R r) { return !j.age_in_range(r) && j.own_lab_listed(r); }, 5, TextFrom::Fixed, "Error en Edad"},
    {P::ESN_modulo_1_lab, "ESN_modulo_1_lab", RowsTaken::Own, always,
     [](J j, R r) { return !j.own_lab_listed(r) && j.age_in_range(r); }, 6, TextFrom::Fixed, "Corregir Lab"},
    {P::ESN_modulo_mixto_1_lab, "ESN_modulo_mixto_1_lab", RowsTaken::Own, always,
     [](J j, R r) { return !j.own_lab_listed(r) && !j.age_in_range(r); }, 7, TextFrom::Fixed,
     "Corregir Edad y Lab"},
    {P::ESN_modulo_2_lab_p1_Lab2, "ESN_modulo_2_lab_p1_Lab2", RowsTaken::Own,
     [](J j, R r) { return j.age_in_range(r) && j.own_lab_listed(r) && j.before_slot_6(); },
     [](J j, R r) { return !j.next_lab_listed(r); }, 8, TextFrom::Fixed, "Error en siguiente Lab"},
    {P::ESN_modulo_2_lab_p2_Lab1, "ESN_modulo_2_lab_p2_Lab1", RowsTaken::Own,
     [](J j, R r) { return j.age_in_range(r) && j.before_slot_6() && j.next_lab_listed(r); },
     [](J j, R r) { return !j.own_lab_listed(r); }, 9, TextFrom::Fixed, "Corregir el lab correspondiente"},
    {P::ESN_modulo_2_lab_p3_Lab1_Lab2, "ESN_modulo_2_lab_p3_Lab1_Lab2", RowsTaken::Own,
     [](J j, R r) { return j.age_in_range(r) && j.before_slot_6(); },
     [](J j, R r) { return !j.own_lab_listed(r) && !j.next_lab_listed(r); }, 10, TextFrom::Fixed,
     "Corregir Lab correspondiente y siguiente lab"},
    {P::ESN_modulo_2_lab_p4_Edad_Lab1_Lab2, "ESN_modulo_2_lab_p4_Edad_Lab1_Lab2", RowsTaken::Own, always,
     [](J j, R r) {
       // All parts must be wrong together: a row that matches the age or either lab clears the
       // code, and so does any row when the code is in slot 6.
       return !j.age_in_range(r) && !j.own_lab_listed(r) && j.before_slot_6() && !j.next_lab_listed(r);
     },
     11, TextFrom::Fixed, "Corregir Edad, Lab1, Lab2"},
    {P::ESN_modulo_2_lab_p5_Edad, "ESN_modulo_2_lab_p5_Edad", RowsTaken::Own,
     [](J j, R r) { return j.own_lab_listed(r) && j.before_slot_6() && j.next_lab_listed(r); },
     [](J j, R r) { return !j.age_in_range(r); }, 12, TextFrom::Fixed, "Corregir solo Edad"},
    {P::ESN_modulo_2_lab_p6_Edad_Lab2, "ESN_modulo_2_lab_p6_Edad_Lab2", RowsTaken::Own,
     [](J j, R r) { return j.own_lab_listed(r); },
     [](J j, R r) { return !j.age_in_range(r) && j.before_slot_6() && !j.next_lab_listed(r); }, 13,
     TextFrom::Fixed, "Corregir Edad y siguiente Lab"},
    {P::ESN_modulo_2_lab_p7_Edad_Lab1, "ESN_modulo_2_lab_p7_Edad_Lab1", RowsTaken::Own,
     [](J j, R r) { return j.before_slot_6() && j.next_lab_listed(r); },
     [](J j, R r) { return !j.age_in_range(r) && !j.own_lab_listed(r); }, 14, TextFrom::Fixed,
     "Corregir Edad y Lab Correspondiente"},
    // Its own lab is compared as stored, trailing blanks included, with the row's lab unblanked.
    {P::ESN_modulo_SW_codigo_unico1, "ESN_modulo_SW_codigo_unico1", RowsTaken::OwnSw2,
     [](J j, R) {
       // For a code outside this list no row applies, so the procedure gives no error.
       return is_one_of(j.code, {"Z30091", "Z30092", "Z30093", "Z30094", "Z30491", "Z30492", "Z30493", "Z30494"});
     },
     [](J j, R r) {
       return j.slot == 1 && j.next_code_present() && r.sw == 2 &&
              r.lab_without_blanks.find(j.record.lab(j.slot)) == std::string::npos;
     },
     15, TextFrom::Fixed, "Corregir Lab correspondiente"},
    {P::ESN_modulo_SW_codigo_unico1_1, "ESN_modulo_SW_codigo_unico1_1", RowsTaken::OwnSw2, always,
     [](J j, R r) { return j.previous_code_present() && j.slot >= 2 && j.age_in_range(r) && !j.own_lab_listed(r); },
     16, TextFrom::Fixed, "Corregir Lab correspondiente"},
    {P::ESN_modulo_SW_codigo_unico2, "ESN_modulo_SW_codigo_unico2", RowsTaken::OwnSw2,
     [](J j, R r) { return !j.next_code_present() && j.slot == 1 && j.age_in_range(r); },
     [](J j, R) { return j.next_lab() != kBlankLab; }, 17, TextFrom::Fixed,
     "Siguiente Lab debe ser en blanco"},
    {P::ESN_modulo_SW_Reemplazar_lab, "ESN_modulo_SW_Reemplazar_lab", RowsTaken::OwnSw1, always,
     [](J j, R r) { return j.age_in_range(r) && j.own_lab_listed(r) && j.next_lab_listed(r) && j.before_slot_6(); },
     18, TextFrom::Fixed, "1er Lab debe ser 8 y 2do lab en blanco"},
    {P::ESN_modulo_SW_Codigo_antiguo, "ESN_modulo_SW_Codigo_antiguo", RowsTaken::OwnSw6, always,
     [](J, R r) { return dbf::trim_right(r.codigo) != dbf::trim_right(r.cod_ant); }, 19, TextFrom::Comment, ""},
    {P::MP_Codigo_Unico, "MP_Codigo_Unico", RowsTaken::Own,
     [](J j, R r) {
       // Slot 1 has no previous slot, so it looks at the next one; later slots look only at the
       // previous one. Without a code there, no row applies.
       const bool neighbour = j.slot == 1 ? j.next_code_present() : j.previous_code_present();
       return neighbour && !companion_of(r.sw).empty();
     },
     [](J j, R r) { return !j.record.holds("Z359  ") || !j.record.holds(companion_of(r.sw)); }, 20,
     TextFrom::Companion, ""},
    {P::SO_Lab1_Numerico, "SO_Lab1_Numerico", RowsTaken::ByCodigo, always,
     [](J j, R r) {
       // Only the first character is tested: "1A" passes as numeric, while the ":-)" of a blank
       // lab does not.
       const std::string_view own = j.own_lab();
       const bool numeric = !own.empty() && own[0] >= '0' && own[0] <= '9';
       return (j.code.starts_with("99401") || j.code.starts_with("Z488") || j.code.starts_with("Z489")) &&
              !numeric && r.sw == 9;
     },
     21, TextFrom::Fixed, "Lab debe ser num\xE9rico"},
};

// The lines stand in the order of RuleProcedure, so a procedure is its line's position.
constexpr bool lines_in_enum_order() {
  // Evaluated by the static_assert below, so a line out of place stops the build instead of
  // running another procedure's rule.
  for (size_t i = 0; i < std::size(kProcedures); ++i)
    if (static_cast<size_t>(kProcedures[i].procedure) != i) return false;
  // Compares with the last enumerator by name; a procedure added after it must take its place
  // here.
  return std::size(kProcedures) == static_cast<size_t>(RuleProcedure::SO_Lab1_Numerico) + 1;
}
static_assert(lines_in_enum_order());

// Indexes without a search or a bounds check, relying on the order asserted above.
const ProcedureLine& line_of(RuleProcedure procedure) { return kProcedures[static_cast<size_t>(procedure)]; }

// The result may point into the failing row's own strings, so it must not be used after the rule
// table is gone.
std::string_view error_text(const ProcedureLine& line, const RuleRow& last_failing) {
  switch (line.text_from) {
    case TextFrom::Fixed: return line.text;
    case TextFrom::Comment: return last_failing.comment_text;
    case TextFrom::Companion:
      // MP_Codigo_Unico applies only to rows with sw 2, 3 or 4, so the last branch stands for 4.
      return last_failing.sw == 2 ? kCompanion76805 : last_failing.sw == 3 ? kCompanion59020 : kCompanion59025;
    case TextFrom::Inactivity:
      // What sw means depends on the procedure: 3 names the code 59020 for the pair rule, but here
      // it selects a fixed text in place of the row's comment.
      if (last_failing.sw == 3) return kInsumoText;
      if (last_failing.sw == 4) return kAbortoText;
      return last_failing.inactive_text;
  }
  return line.text;
}

// Own and ByCodigo fall to the default and take their rows whatever the sw.
bool taken(RowsTaken rows, const RuleRow& r) {
  switch (rows) {
    case RowsTaken::OwnSw1: return r.sw == 1;
    case RowsTaken::OwnSw2: return r.sw == 2;
    case RowsTaken::OwnSw6: return r.sw == 6;
    default: return true;
  }
}

// A field the table lacks reads as empty, and as 0 in integer_of(); load() has already refused a
// table without a field its caller asked for.
std::string text_of(const dbf::Row& row, const std::optional<dbf::Field>& field) {
  return field ? std::string(row.text(*field)) : std::string();
}
int64_t integer_of(const dbf::Row& row, const std::optional<dbf::Field>& field) {
  return field ? row.integer(*field) : 0;
}

}  // namespace

RuleRecord::Fields::Fields(const dbf::Table& table) : items(table), sexo(table.field("sexo")) {}

void RuleRecord::fill(const dbf::Row& row, const Fields& f) {
  items_.build(row, f.items);
  // A unit other than D, M or A reads 0 in these checks.
  ledad_ = rule_encoded_age(row, f.items).value_or(0);
  const std::string_view sexo = row.text(f.sexo);
  // An empty sexo becomes a blank, which ESN_modulo_sexo then looks for in the row's sx like any
  // other letter.
  sexo_ = sexo.empty() ? ' ' : sexo[0];
}

// Compares whole codes, so the caller passes the code padded as stored; unlike
// CodedItems::first_slot(), a shorter code does not match as a prefix. Returns 0 when no slot
// holds it.
int RuleRecord::slot_of(std::string_view code) const {
  for (int k = 1; k <= 6; ++k)
    if (this->code(k) == code) return k;
  return 0;
}

RuleTable RuleTable::load(const std::filesystem::path& path, std::span<const std::string_view> fields_read) {
  const dbf::Table table = dbf::Table::open(path, dbf::Access::ReadOnly);
  // Done before any row is read, so a table lacking a needed field fails as a whole and not with
  // half its rules. The fields looked up below may be absent.
  for (const std::string_view name : fields_read) table.field(name);  // throws naming a missing one
  const auto f = [&](std::string_view name) { return table.find_field(name); };
  const std::optional<dbf::Field> cod_ant = f("cod_ant"), codigo = f("codigo"), sx = f("sx"), td = f("td"),
                                  est = f("est"), comentario = f("comentario"), lab = f("lab"),
                                  sig_lab = f("sig_lab"), edad_min = f("edad_min"), edad_max = f("edad_max"),
                                  sw = f("sw");
  RuleTable out;
  table.scan([&](const dbf::Row& row) {
    RuleRow r;
    r.cod_ant = text_of(row, cod_ant);
    r.codigo = text_of(row, codigo);
    r.sx = text_of(row, sx);
    r.td = text_of(row, td);
    r.est = text_of(row, est);
    r.comentario = text_of(row, comentario);
    r.lab = text_of(row, lab);
    r.sig_lab = text_of(row, sig_lab);
    r.edad_min = integer_of(row, edad_min);
    r.edad_max = integer_of(row, edad_max);
    r.sw = integer_of(row, sw);
    // "1 2 3" becomes "123" here; lab itself keeps its blanks for the other procedures.
    r.lab_without_blanks = r.lab;
    std::erase(r.lab_without_blanks, ' ');
    // Built once per row at load, so judging allocates no text. The prefix takes 9 of the 55
    // characters and leaves 46 for the comment.
    r.inactive_text = cut("Inactivo." + std::string(dbf::trim_right(r.comentario)));
    r.comment_text = cut(std::string(dbf::trim_right(r.comentario)));
    // The row's position once it is appended. The indexes hold positions because rows_ may move
    // its elements as it grows, and they are filled before r is moved from.
    const auto index = static_cast<uint32_t>(out.rows_.size());
    out.by_cod_ant_[std::string(dbf::trim_right(r.cod_ant))].push_back(index);
    out.by_codigo_[std::string(dbf::trim_right(r.codigo))].push_back(index);
    out.rows_.push_back(std::move(r));
  });
  return out;
}

std::span<const uint32_t> RuleTable::find(const Index& index, std::string_view code) {
  // Trims the code as load() trimmed its keys, so "Z359  " finds the rows stored under "Z359".
  const auto it = index.find(std::string(dbf::trim_right(code)));
  // An unknown code gives no rows, which run_rule() turns into no error.
  if (it == index.end()) return {};
  return it->second;
}

std::string_view rule_procedure_name(RuleProcedure procedure) { return line_of(procedure).name; }
int rule_error_number(RuleProcedure procedure) { return line_of(procedure).num_error; }

RuleError run_rule(RuleProcedure procedure, const RuleTable& table, std::string_view code, const RuleRecord& record,
                   int slot) {
  const ProcedureLine& line = line_of(procedure);
  const Judge judge{record, code, slot};
  const std::span<const uint32_t> rows =
      line.rows == RowsTaken::ByCodigo ? table.rows_with_codigo(code) : table.rows_of(code);
  // Stays null when the code has no rows, or when none is taken and applies; the code then passes.
  const RuleRow* last_failing = nullptr;
  for (const uint32_t i : rows) {
    const RuleRow& r = table.row(i);
    if (!taken(line.rows, r) || !line.applies(judge, r)) continue;
    // With three applying rows of which the first fails and the second does not, the result is no
    // error and the third is never looked at.
    if (!line.fails(judge, r)) return {};
    // Overwritten at each failure, so when several rows fail, the last in table order supplies the
    // comment and sw for the text.
    last_failing = &r;
  }
  if (last_failing == nullptr) return {};
  return {line.num_error, error_text(line, *last_failing)};
}

}  // namespace vok::quilmaro
