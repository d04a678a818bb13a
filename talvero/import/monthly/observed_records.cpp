/*
 * Copies invalid care records into a work table with a fixed layout. The constructor pairs each
 * target column with the monthly field it comes from, once, and add() then walks those pairs for
 * each record. The staff code and care unit are set apart, since they come from the joined page.
 * The table appears under its path only after finish().
 */
#include "talvero/import/monthly/observed_records.h"

namespace vok::talvero {
namespace {

using dbf::FieldDef;

FieldDef C(const char* name, uint16_t width) { return FieldDef::character(name, width); }
FieldDef N(const char* name, uint16_t width) { return FieldDef::numeric(name, width); }

}  // namespace

// Built on the first call and shared by later ones. The order here is the column order of the
// table, and so of the exported sheet.
const std::vector<FieldDef>& observed_fields() {
  static const std::vector<FieldDef> fields = {
      C("cod_2000", 9), C("nom_lote", 3),   N("num_pag", 3),   N("num_reg", 2),   N("ano", 4),     N("mes", 2),
      N("dia", 2),      C("plaza", 11),     C("cod_servsa", 6), C("establec", 1), C("servicio", 1), C("fichafam", 10),
      C("dni", 18),     N("edad", 2),       C("tip_edad", 1),  C("sexo", 1),      C("fi", 2),      C("et", 3)};
  return fields;
}

ObservedRecords::ObservedRecords(const std::filesystem::path& path, const MonthRecordFields& m,
                                 dbf::Codepage codepage)
    : writer_(path, observed_fields(), {.codepage = codepage}) {
  const dbf::Table& t = writer_.table();
  plaza_ = t.field("plaza");
  cod_servsa_ = t.field("cod_servsa");
  // These 16 fields, with plaza and cod_servsa, fill all 18 columns. A column added to
  // observed_fields() needs an entry here or its own assignment in add().
  const std::pair<const char*, dbf::Field> from_record[] = {
      {"cod_2000", m.key.cod_2000}, {"nom_lote", m.key.nom_lote}, {"num_pag", m.key.num_pag},
      {"num_reg", m.num_reg},       {"ano", m.key.ano},           {"mes", m.key.mes},
      {"dia", m.dia},               {"establec", m.establec},     {"servicio", m.servicio},
      {"fichafam", m.fichafam},     {"dni", m.dni},               {"edad", m.edad},
      {"tip_edad", m.tip_edad},     {"sexo", m.sexo},             {"fi", m.fi},
      {"et", m.et}};
  for (const auto& [name, from] : from_record) columns_.push_back({from, t.field(name)});
}

// Call it while the scan is still on this record, as its views don't outlive that call. The age
// goes in as keyed with its tip_edad, not encoded, so the user sees what was entered.
void ObservedRecords::add(const CheckedRecord& record) {
  dbf::RecordBuffer& out = writer_.blank_row();
  for (const Column& c : columns_) {
    // The target's type decides, so a monthly field of another width or type is converted by
    // value.
    if (c.to.type == dbf::type::Numeric)
      out.set_integer(c.to, record.row.integer(c.from));
    else
      out.set_text(c.to, record.row.text(c.from));
  }
  // Both are empty when the record has no page, which leaves these columns blank.
  out.set_text(plaza_, record.plaza);
  out.set_text(cod_servsa_, record.cod_servsa);
  writer_.append(out);
}

}  // namespace vok::talvero
