/*
 * Judges care records against a table of thematic rules, each with an optional record test, a flag
 * test per slot or record, and the code properties it needs. Catalog look-ups and code shapes are
 * worked out per distinct text by the facts object, then gathered for the six slots when a row is
 * built. The row's combined bits pick candidate rules cheaply; the rule's own tests then decide,
 * and the flags are packed into a bit mask. The needs in the rule table, the shapes worked out for
 * codes and the slot tests must therefore change together.
 */
#include "quilmaro/checks/thematic_rules.h"

#include <algorithm>
#include <bit>
#include <stdexcept>

#include "platform/dbf/compare.h"
#include "quilmaro/checks/general_checks.h"
#include "register/care_record.h"

namespace vok::quilmaro {
namespace {

using dbf::Format;

std::string_view first(std::string_view text, size_t n) { return text.substr(0, std::min(n, text.size())); }

bool starts_with_any(std::string_view text, std::initializer_list<std::string_view> prefixes) {
  return std::any_of(prefixes.begin(), prefixes.end(), [&](std::string_view p) { return text.starts_with(p); });
}

// A one-character field holding exactly `c`; ' ' for a blank one.
char letter_of(std::string_view field) {
  return !field.empty() && dbf::is_blank(field.substr(1)) ? field[0] : ' ';
}

// --- predicates the rules share ---

// Growth-and-development, iron and early-stimulation tables take ages of an infant or child.
bool infant_or_older(const ThematicRow& r) { return r.days(0, 29) || r.months(1, 11) || r.years(1, 999); }
// An age whose unit is none of D, M or A doesn't count as under twelve, whatever its number.
bool under_twelve_years(const ThematicRow& r) {
  return r.age_unit() == 'D' || r.age_unit() == 'M' || (r.age_unit() == 'A' && r.age() < 12);
}
bool adolescent(const ThematicRow& r) { return r.years(12, 17); }

// For single-flag rules: the record test alone decides, and the one flag is then set.
bool every_row(const ThematicRow&, int) { return true; }

// --- code validity ---

bool soat_financer(const ThematicRow& r) { return r.financer() == 4; }
// Adolescents of 12 to 17 years are exempt for Z003 codes only; Z001, Z34 and Z35 count at every
// age.
bool soat_record(const ThematicRow& r) {
  return soat_financer(r) && r.any_slot([&](int k) {
    return r.code_is(k, "Z001") || r.code_begins(k, "Z34") || r.code_begins(k, "Z35") ||
           (r.code_begins(k, "Z003") && !adolescent(r));
  });
}
// Narrower than the record test: only codes of four characters get a flag. Z340 meets both tests,
// while Z3401 selects the record but is not flagged itself.
bool soat_slot(const ThematicRow& r, int k) {
  if (!soat_financer(r) || r.trimmed_code(k).size() != 4) return false;
  return r.code_is(k, "Z001") || r.code_begins(k, "Z34") || r.code_begins(k, "Z35") ||
         (r.code_is(k, "Z003") && !adolescent(r));
}

// `types` holds the accepted letters, one per character. With "DR" a listed code of type P is
// flagged and one of type R is not; a blank type matches no letter, so it is flagged as well.
bool listed_with_other_type(const ThematicRow& r, int k, CodeList list, std::string_view types) {
  if (r.code_blank(k) || !r.listed(k, list)) return false;
  return std::none_of(types.begin(), types.end(), [&](char t) { return r.type_is(k, t); });
}

// What the lab must hold depends on the type: D and R need LEV, MOD or SEV, while P needs a blank
// lab. D509 with type P and lab LEV is flagged; with any other type nothing is.
bool anemia_slot(const ThematicRow& r, int k) {
  if (!r.code_begins(k, "D509")) return false;
  if (r.type_is(k, 'D') || r.type_is(k, 'R')) return !r.lab_is(k, "LEV") && !r.lab_is(k, "MOD") && !r.lab_is(k, "SEV");
  return r.type_is(k, 'P') && !r.lab_blank(k);
}

bool lab_not_in_situacio(const ThematicRow& r, int k) { return r.lab_listed(k, kSituacioUnknown); }
bool some_lab_not_in_situacio(const ThematicRow& r) { return r.any_lab_listed(kSituacioUnknown); }

// The values are in capitals because the field is trimmed and capitalised before the comparison,
// so "s/n" matches "S/N".
bool reg_no_hc_record(const ThematicRow& r) {
  return r.fichafam_upper_is_one_of({"SN", "SF", "SH", "S/H", "S/N", "S\\H"});
}

// --- staff, growth control and iron ---

bool maestro_personal_record(const ThematicRow& r) { return !r.plaza_listed(); }

struct ControlBand {
  char unit;
  int64_t low, high;          // the age band
  int64_t first, last;        // control numbers accepted with type "D"
};
// The bands don't overlap, so at most one fits an age. At 10 days the band is 8 to 14 and controls
// 1 to 3 are accepted; at 3 years it is 2 to 4 and controls 1 to 4 are.
constexpr ControlBand kControlBands[] = {
    {'D', 1, 7, 1, 2},   {'D', 8, 14, 1, 3}, {'D', 15, 21, 1, 4}, {'D', 22, 28, 1, 4}, {'D', 29, 29, 1, 11},
    {'M', 1, 11, 1, 11}, {'A', 1, 1, 1, 6},  {'A', 2, 4, 1, 4},   {'A', 5, 11, 1, 1},
};
// Null when no band holds the age, as at 12 years; cred_fails then finds no error, so such a
// record is never selected.
const ControlBand* control_band(const ThematicRow& r) {
  for (const ControlBand& b : kControlBands)
    if (r.age_unit() == b.unit && r.age() >= b.low && r.age() <= b.high) return &b;
  return nullptr;
}
bool cred_candidate(const ThematicRow& r) {
  return infant_or_older(r) && r.any_slot([&](int k) { return r.code_is(k, "Z001"); });
}
// One bad Z001 slot is enough: a type other than D, or a control number outside the band. At 5
// years only control 1 passes, so a lab of 2 fails.
bool cred_fails(const ThematicRow& r) {
  const ControlBand* band = control_band(r);
  return band && r.any_slot([&](int k) {
           if (!r.code_is(k, "Z001")) return false;
           const int64_t control = r.lab_number(k);
           return !r.type_is(k, 'D') || control < band->first || control > band->last;
         });
}
bool cred_record(const ThematicRow& r) { return cred_candidate(r) && cred_fails(r); }
// Marks every Z001 slot of a selected record, including one that would have passed on its own.
bool cred_slot(const ThematicRow& r, int k) { return r.code_is(k, "Z001"); }

bool iron_candidate(const ThematicRow& r) {
  return (r.days(0, 29) || r.months(1, 11) || r.years(1, 4)) && r.any_slot([&](int k) { return r.code_is(k, "Z298"); });
}
// Each age has its own accepted labs, and the first matching age decides. At 4 months SF4 and SF1
// pass but SF2 doesn't; at 8 months the numbers 1 to 6, VA1 and VA2 do; at 2 years 12 passes and
// 13 doesn't.
bool iron_accepted(const ThematicRow& r, int k) {
  const auto one_of = [&](std::initializer_list<std::string_view> values) {
    return std::any_of(values.begin(), values.end(), [&](std::string_view v) { return r.lab_is(k, v); });
  };
  const int64_t n = r.lab_number(k);
  if (r.months(1, 1)) return one_of({"SF1"});
  if (r.months(2, 2)) return one_of({"SF2"});
  if (r.months(3, 3)) return one_of({"SF3"});
  if (r.months(4, 4)) return one_of({"SF4", "SF1"});
  if (r.months(5, 5)) return one_of({"SF5", "SF2"});
  if (r.months(6, 11)) return (n >= 1 && n <= 6) || one_of({"VA1", "VA2"});
  if (r.years(1, 4)) return (n >= 1 && n <= 12) || r.lab_begins(k, "TA") || one_of({"VA1", "VA2"});
  return true;  // days fall in no band
}
bool iron_fails(const ThematicRow& r) {
  return r.any_slot([&](int k) { return r.code_begins(k, "Z298") && !iron_accepted(r, k); });
}
// Beyond a failing slot, some Z298 slot must have a lab that isn't blank. A record whose only Z298
// has a blank lab is therefore left out, though iron_accepted refuses that lab from one month on.
bool iron_record(const ThematicRow& r) {
  return iron_candidate(r) && iron_fails(r) &&
         r.any_slot([&](int k) { return r.code_is(k, "Z298") && !r.lab_blank(k); });
}
// Twelve flags cover six slots twice: flags 1 to 6 mark the slots with Z298, and flags 7 to 12
// mark the same slots unless the lab is VA1 or VA2. Flag 9 thus looks at slot 3.
bool iron_flag(const ThematicRow& r, int flag) {
  const int k = flag <= 6 ? flag : flag - 6;
  if (!r.code_is(k, "Z298")) return false;
  return flag <= 6 || (!r.lab_is(k, "VA1") && !r.lab_is(k, "VA2"));
}

// --- development, breastfeeding, delivery, screening and prenatal care ---

bool stimulation_slot(const ThematicRow& r, int k) {
  if (!r.code_begins(k, "99411")) return false;
  const int64_t n = r.lab_number(k);
  if (r.days(0, 29)) return n != 1;
  if (r.months(1, 11)) return n < 1 || n > 6;
  if (r.years(1, 1)) return n < 1 || n > 4;
  if (r.years(2, 2)) return n < 1 || n > 2;
  if (r.years(3, 3)) return n != 1;
  return false;
}

bool breastfeeding_slot(const ThematicRow& r, int k) {
  return r.age_unit() != 'M' && r.age() != 6 && (r.code_begins(k, "Z391") || r.code_begins(k, "Z0015"));
}

// All four conditions must hold in the same slot and record. The code is compared by its first
// three characters, so O849 counts as O84.
bool delivery_slot(const ThematicRow& r, int k) {
  return r.ambito() == 1 && r.category_from("I-4") && r.type_is(k, 'D') && r.code3_between(k, "O80", "O84");
}

bool pap_lab_read(const ThematicRow& r, int k) {
  return r.lab_begins(k, "PC") || r.lab_begins(k, "PV") || r.lab_begins(k, "N") || r.lab_begins(k, "A");
}
// Selects on a lab that pap_lab_read doesn't recognise, or on type P or R. The slot test accepts
// nothing but a recognised lab with type D, so a slot with a recognised lab and a blank type is
// flagged without selecting the record by itself.
bool pap1_record(const ThematicRow& r) {
  return r.ambito() == 1 && r.any_slot([&](int k) {
           return r.pap_code(k) && (!pap_lab_read(r, k) || r.type_is(k, 'P') || r.type_is(k, 'R'));
         });
}
bool pap1_slot(const ThematicRow& r, int k) {
  return r.ambito() == 1 && r.pap_code(k) && !(pap_lab_read(r, k) && r.type_is(k, 'D'));
}
// Covers ages below ten years: any age in days or months, or 1 to 9 years.
bool pap2_slot(const ThematicRow& r, int k) {
  return r.ambito() == 1 && (r.age_unit() == 'D' || r.age_unit() == 'M' || r.years(1, 9)) && r.pap_code(k);
}

// Prenatal visits: the candidates, then those whose visit number is missing or whose
// patient is 60 or older, among records with some "PC" lab value.
bool prenatal_candidate(const ThematicRow& r) {
  return infant_or_older(r) && r.any_slot([&](int k) { return r.prenatal_code(k); });
}
// The "PC" lab may stand in any slot, not just beside the prenatal code. Below 60 years the
// prenatal slot's lab must start with 1 to 9: "3" passes, while "03" or "PC" fails. From 60 years
// on any prenatal code fails, whatever its lab.
bool prenatal_fails(const ThematicRow& r) {
  if (!r.any_slot([&](int k) { return r.lab_begins(k, "PC"); })) return false;
  if (r.age_unit() == 'D' || r.age_unit() == 'M' || (r.age_unit() == 'A' && r.age() < 60)) {
    return r.any_slot([&](int k) {
      const std::string_view lab = r.lab(k);
      return r.prenatal_code(k) && !(!lab.empty() && lab[0] >= '1' && lab[0] <= '9');
    });
  }
  return r.years(60, 999) && r.any_slot([&](int k) { return r.prenatal_code(k); });
}
bool prenatal_record(const ThematicRow& r) { return prenatal_candidate(r) && prenatal_fails(r); }
// Marks all prenatal codes of the record, not only the one whose visit number failed.
bool prenatal_slot(const ThematicRow& r, int k) { return r.prenatal_code(k); }

// A blank lab begins with neither letter, so it is flagged too.
bool visual_inspection_slot(const ThematicRow& r, int k) {
  return r.code_begins(k, "Z0182") && !r.trimmed_lab_begins(k, "A") && !r.trimmed_lab_begins(k, "N");
}

// Excludes ages in days and months instead of asking for years, so a record with a blank age unit
// is tested as well.
bool perinatal_record(const ThematicRow& r) {
  return r.age_unit() != 'M' && r.age_unit() != 'D' && r.any_slot([&](int k) { return r.code_begins(k, "P"); });
}
bool perinatal_slot(const ThematicRow& r, int k) { return r.code_begins(k, "P"); }

// The years start at 0 here, unlike the other age bands in years, which start at 1 or later.
bool sterilisation_record(const ThematicRow& r) {
  return !r.fichafam_begins_any({"AAA", "APP", "AMS"}) && r.years(0, 29) &&
         r.any_slot([&](int k) { return r.code_is(k, "Z302"); });
}
bool sterilisation_slot(const ThematicRow& r, int k) { return r.code_is(k, "Z302"); }

// clang-format off
const std::vector<ThematicRule> kRules = {
    {"Financiador_soat", Format::FoxPro, FlagLayout::Slots, soat_record, soat_slot, 0, kSoatCode},
    {"Reg_inactivo", Format::DBase3, FlagLayout::Slots, nullptr,
     [](const ThematicRow& r, int k) { return r.listed(k, kTabdiagInactive); }, kTabdiagInactive},
    {"Evaluacion_Codigos_I", Format::DBase3, FlagLayout::Slots, nullptr,
     [](const ThematicRow& r, int k) { return listed_with_other_type(r, k, kCodigosD, "D"); }, kCodigosD},
    {"Evaluacion_Codigos_II", Format::DBase3, FlagLayout::Slots, nullptr,
     [](const ThematicRow& r, int k) { return listed_with_other_type(r, k, kCodigosDR, "DR"); }, kCodigosDR},
    {"Evaluacion_Codigos_III", Format::DBase3, FlagLayout::Slots, nullptr,
     [](const ThematicRow& r, int k) { return listed_with_other_type(r, k, kObservados, "P"); }, kObservados},
    {"Evaluacion_Codigos_IV", Format::DBase3, FlagLayout::Slots, nullptr,
     [](const ThematicRow& r, int k) { return listed_with_other_type(r, k, kCodigosDP, "DP"); }, kCodigosDP},
    {"Evaluacion_Codigos_V", Format::DBase3, FlagLayout::Slots, nullptr,
     [](const ThematicRow& r, int k) { return listed_with_other_type(r, k, kCodigosDPR, "DPR"); }, kCodigosDPR},
    {"Reg_no_hc", Format::DBase3, FlagLayout::SingleFlag, reg_no_hc_record, every_row},
    {"Anemia", Format::DBase3, FlagLayout::Slots, nullptr, anemia_slot, 0, kAnemiaCode},
    // the general flags 093-098 are set here
    {"lab_inexistente", Format::DBase3, FlagLayout::Slots, some_lab_not_in_situacio, lab_not_in_situacio},
    {"Cie_vok", Format::DBase3, FlagLayout::Slots, nullptr,
     [](const ThematicRow& r, int k) { return r.listed(k, kTabdiagCieNotActive); }, kTabdiagCieNotActive},
    {"Cpt_vok", Format::DBase3, FlagLayout::Slots, nullptr,
     [](const ThematicRow& r, int k) { return r.listed(k, kTabdiagCptNotActive); }, kTabdiagCptNotActive},
    {"Proced_Mnr_12", Format::DBase3, FlagLayout::Slots, nullptr,
     [](const ThematicRow& r, int k) { return under_twelve_years(r) && r.listed(k, kProcedNoMenor12anos); },
     kProcedNoMenor12anos},
    {"No_varones", Format::DBase3, FlagLayout::Slots, nullptr,
     [](const ThematicRow& r, int k) { return r.sex_is('M') && r.listed(k, kSoloMujeres); }, kSoloMujeres},
    {"Maquina", Format::DBase3, FlagLayout::Slots, nullptr,
     [](const ThematicRow& r, int k) { return r.code_begins(k, "Z999"); }, 0, kMachineCode},
    {"Codigos_no_vok", Format::DBase3, FlagLayout::Slots, nullptr,
     [](const ThematicRow& r, int k) { return r.listed(k, kNoVok); }, kNoVok},
    {"Maestro_personal", Format::DBase3, FlagLayout::SingleFlag, maestro_personal_record, every_row},
    {"Cred_incorrecto", Format::DBase3, FlagLayout::Slots, cred_record, cred_slot, 0, kGrowthCode},
    {"Sup_hierro", Format::DBase3, FlagLayout::TwelveFlags, iron_record, iron_flag, 0, kIronCode},
    {"Estimulacion", Format::DBase3, FlagLayout::Slots, nullptr, stimulation_slot, 0, kStimulationCode},
    {"Lactancia", Format::DBase3, FlagLayout::Slots, nullptr, breastfeeding_slot, 0, kBreastfeedingCode},
    {"Reg_parto", Format::DBase3, FlagLayout::Slots, nullptr, delivery_slot, 0, kDeliveryCode},
    {"Reg_pap1", Format::DBase3, FlagLayout::Slots, pap1_record, pap1_slot, 0, kPapCode},
    {"Reg_pap2", Format::DBase3, FlagLayout::Slots, nullptr, pap2_slot, 0, kPapCode},
    {"CPN_incorrecto", Format::DBase3, FlagLayout::Slots, prenatal_record, prenatal_slot, 0, kPrenatalCode},
    {"IVAA", Format::DBase3, FlagLayout::Slots, nullptr, visual_inspection_slot, 0, kVisualCode},
    {"Codigos_P", Format::DBase3, FlagLayout::Slots, perinatal_record, perinatal_slot, 0, kPerinatalCode},
    {"AQV_registros", Format::FoxPro, FlagLayout::Slots, sterilisation_record, sterilisation_slot, 0,
     kSterilisationCode},
};
// clang-format on

}  // namespace

// Values are grouped by the width at which they can be compared, the shorter of catalog field and
// record text: a field of 8 against a text of 6 keeps 6 characters. The key is padded with blanks
// because the index compares a fixed number of bytes.
void ListedValues::add(std::string_view value, size_t field_width, size_t text_width, uint16_t bits) {
  const size_t width = std::min(field_width, text_width);
  auto group = std::find_if(widths_.begin(), widths_.end(), [&](const ByWidth& w) { return w.width == width; });
  if (group == widths_.end()) group = widths_.insert(widths_.end(), ByWidth(width));
  std::string key(first(value, width));
  key.resize(group->index.width(), ' ');
  const uint32_t number = group->index.add(key.data());
  // A number equal to the tag count means a new key, which gets an empty tag. A repeated value
  // comes back with its old number, so its bits add to those of the other catalogs holding it.
  if (number == group->tags.size()) group->tags.push_back(0);
  group->tags[number] |= bits;
}

// Gathers the bits from all widths, as one text can match in several groups. Only the first
// `width` characters are compared: against a group of width 4, "D5091" matches a stored "D509".
uint16_t ListedValues::find(std::string_view text) const {
  uint16_t bits = 0;
  for (const ByWidth& w : widths_) {
    if (text.size() < w.width) continue;  // the working table's fields are never narrower
    // At width 0 there are no characters to differ, so every stored value matches any text.
    if (w.width == 0) {
      for (const uint16_t tag : w.tags) bits |= tag;
      continue;
    }
    const uint32_t number = w.index.find(text.data());
    if (number != xbase::FixedKeyIndex::kNone) bits |= w.tags[number];
  }
  return bits;
}

ThematicFields ThematicFields::of(const dbf::Table& t) {
  // The initialiser is positional, so its order must follow the struct's members. The three slot
  // arrays start empty and are filled by the call below.
  ThematicFields f{t.field("fichafam"), t.field("edad"),  t.field("tip_edad"), t.field("sexo"), t.field("fi"),
                   t.field("plaza"),    t.field("ambito"), t.field("cat_estab"), {}, {}, {}};
  resolve_slot_fields(t, f.diagnost, f.codigo, f.labconf);
  return f;
}

ThematicFacts::ThematicFacts(const ThematicCatalogs& catalogs, CodeIndexes indexes)
    : catalogs_(catalogs),
      indexes_(indexes),
      codes_(kEntries),
      labs_(kEntries) {}

// Remembers the last answer, so a stretch of rows with the same plaza costs one look-up.
// have_plaza_ is needed for the first row: an empty plaza would otherwise equal the initial empty
// last_plaza_ and get an answer nobody looked up.
bool ThematicFacts::staff_listed(std::string_view plaza) {
  if (!have_plaza_ || plaza != last_plaza_) {
    last_plaza_.assign(plaza);
    last_plaza_listed_ = catalogs_.staff.find(plaza) != 0;
    have_plaza_ = true;
  }
  return last_plaza_listed_;
}

// Works out everything that depends on the code text alone; age, sex, type and lab stay with the
// rules. A shape must cover every code its rules can flag, since a rule whose shape is absent from
// the row is dropped before its tests run. A shape that is too wide only costs time.
CodeFacts ThematicFacts::work_out_code(std::string_view c) const {
  CodeFacts facts;
  facts.lists = catalogs_.codes.find(c);
  // The index gets a bare pointer and reads its own width, so a code of another length is not
  // looked up and keeps the default number.
  for (size_t i = 0; i < kCodeIndexes; ++i)
    if (indexes_[i] && c.size() == indexes_[i]->width()) facts.numbers[i] = indexes_[i]->find(c.data());
  const std::string_view trimmed = dbf::trim_right(c);
  facts.trimmed_length = static_cast<uint32_t>(trimmed.size());
  const auto shape_if = [&](bool holds, CodeShape shape) {
    if (holds) facts.shapes |= shape;
  };
  shape_if(dbf::is_blank(c), kBlankCode);
  shape_if(starts_with_any(c, {"88141", "Z0141"}), kPapCode);
  // Z359 must be the whole code, while the others match as prefixes: Z3592 is prenatal by its
  // prefix, but Z3594 is not.
  shape_if(starts_with_any(c, {"Z3591", "Z3592", "Z3593", "Z3491", "Z3492", "Z3493"}) || trimmed == "Z359",
           kPrenatalCode);
  // Z003 is included for all ages because the age isn't known here; the rule's own tests exempt
  // adolescents.
  shape_if(trimmed == "Z001" || starts_with_any(c, {"Z34", "Z35", "Z003"}), kSoatCode);
  shape_if(c.starts_with("D509"), kAnemiaCode);
  shape_if(c.starts_with("Z999"), kMachineCode);
  shape_if(trimmed == "Z001", kGrowthCode);
  shape_if(trimmed == "Z298", kIronCode);
  shape_if(c.starts_with("99411"), kStimulationCode);
  shape_if(starts_with_any(c, {"Z391", "Z0015"}), kBreastfeedingCode);
  const std::string_view c3 = first(c, 3);
  // Text order works as a range here because the codes compared have the same three-character
  // form: O839 is cut to O83, which lies between O80 and O84.
  shape_if(c3 >= "O80" && c3 <= "O84", kDeliveryCode);
  shape_if(c.starts_with("Z0182"), kVisualCode);
  shape_if(c.starts_with("P"), kPerinatalCode);
  shape_if(trimmed == "Z302", kSterilisationCode);
  return facts;
}

LabFacts ThematicFacts::work_out_lab(std::string_view lab) const {
  const std::string_view t = dbf::trim(lab);
  const bool digit_led = !t.empty() && t[0] >= '0' && t[0] <= '9';
  LabFacts facts{.lists = catalogs_.labs.find(lab), .blank = dbf::is_blank(lab)};
  // Labs that start with a digit, after trimming, are never unknown, listed or not. A blank lab
  // doesn't start with one, so it is unknown unless the catalog lists a blank.
  if (!(facts.lists & kSituacioListed) && !digit_led) facts.lists |= kSituacioUnknown;
  return facts;
}

// Keeps the facts of each slot, and their union over the six slots so that candidate rules can be
// chosen without visiting slots again.
ThematicRow::ThematicRow(const char* data, const ThematicFields& fields, ThematicFacts& facts)
    : data_(data), f_(fields) {
  // Gathered in locals: the members are written once, not read back as they are filled.
  uint16_t listed = 0, shapes = 0, labs = 0;
  for (size_t k = 0; k < 6; ++k) {
    const CodeFacts code = facts.code(text(f_.codigo[k]));
    const LabFacts lab = facts.lab(text(f_.labconf[k]));
    listed |= code.lists;
    shapes |= code.shapes;
    labs |= lab.lists;
    codes_[k] = code;
    labs_[k] = lab;
  }
  listed_anywhere_ = listed;
  shapes_anywhere_ = shapes;
  labs_anywhere_ = labs;
  unit_ = letter_of(text(f_.tip_edad));
  ambito_ = dbf::parse_integer(text(f_.ambito));
  edad_ = dbf::parse_integer(text(f_.edad));
  plaza_listed_ = facts.staff_listed(text(f_.plaza));
}

bool ThematicRow::code3_between(int k, std::string_view low, std::string_view high) const {
  const std::string_view c3 = first(code(k), 3);
  return c3 >= low && c3 <= high;
}

// letter_of gives ' ' for a blank field and for one holding more than a single letter, so asking
// for ' ' is refused instead of matching both.
bool ThematicRow::type_is(int k, char t) const { return letter_of(type(k)) == t && t != ' '; }

bool ThematicRow::lab_is(int k, std::string_view x) const { return dbf::equal_exact(lab(k), x); }
bool ThematicRow::trimmed_lab_begins(int k, std::string_view x) const { return dbf::trim(lab(k)).starts_with(x); }
int64_t ThematicRow::lab_number(int k) const { return reg::lab_whole_number(lab(k)); }

bool ThematicRow::sex_is(char s) const { return letter_of(text(f_.sexo)) == s; }
int64_t ThematicRow::financer() const { return reg::lab_whole_number(text(f_.fi)); }
// Compares as many leading characters as `low` has. With "I-4", the category "II-1" is cut to
// "II-" and passes because 'I' sorts after '-'; "I-3" and a blank fail.
bool ThematicRow::category_from(std::string_view low) const {
  const std::string_view cat = text(f_.cat_estab);
  return first(cat, low.size()) >= low;
}

bool ThematicRow::fichafam_upper_is_one_of(std::initializer_list<std::string_view> values) const {
  const std::string_view t = dbf::trim(text(f_.fichafam));
  // Most family numbers are longer than every value: those need no capitals.
  if (std::none_of(values.begin(), values.end(), [&](std::string_view v) { return v.size() == t.size(); })) return false;
  char upper[16];
  // Keeps the loop below inside the buffer; a value longer than 16 characters could never match.
  if (t.size() > sizeof upper) return false;
  for (size_t i = 0; i < t.size(); ++i)
    upper[i] = t[i] >= 'a' && t[i] <= 'z' ? static_cast<char>(t[i] - 'a' + 'A') : t[i];
  const std::string_view u(upper, t.size());
  return std::find(values.begin(), values.end(), u) != values.end();
}
bool ThematicRow::fichafam_begins_any(std::initializer_list<std::string_view> prefixes) const {
  return starts_with_any(dbf::trim(text(f_.fichafam)), prefixes);
}

int flag_count(FlagLayout layout) {
  switch (layout) {
    case FlagLayout::Slots: return 6;
    case FlagLayout::SingleFlag: return 1;
    case FlagLayout::TwelveFlags: return 12;
  }
  return 0;
}

// A rule's position in this list is its bit number in the mask from thematic_candidates.
const std::vector<ThematicRule>& thematic_rules() { return kRules; }

namespace {

// For each bit of a code's lists and shapes, the rules whose need that bit meets; a rule
// without such a need is a candidate whatever the codes.
struct RuleNeeds {
  // Rules whose need is 0 go here, since no bit of a row could ever bring them in.
  uint32_t without_listed = 0, without_shape = 0;
  std::array<uint32_t, 16> by_listed{}, by_shape{};

  RuleNeeds() {
    // Each rule takes one bit of a 32-bit mask, and a shift by 32 or more would be undefined.
    if (kRules.size() > 32) throw std::logic_error("more thematic rules than candidate bits");
    for (size_t i = 0; i < kRules.size(); ++i) {
      const uint32_t rule = 1u << i;
      if (kRules[i].needs_listed == 0) without_listed |= rule;
      if (kRules[i].needs_shape == 0) without_shape |= rule;
      for (size_t bit = 0; bit < 16; ++bit) {
        if ((kRules[i].needs_listed >> bit) & 1u) by_listed[bit] |= rule;
        if ((kRules[i].needs_shape >> bit) & 1u) by_shape[bit] |= rule;
      }
    }
  }
};

// Each pass takes the lowest set bit and then clears it. For bits 0110 it adds the rules of bit 1,
// then those of bit 2, and stops; a zero value leaves just `always`.
uint32_t rules_met(uint32_t always, const std::array<uint32_t, 16>& by_bit, uint16_t bits) {
  for (; bits != 0; bits &= static_cast<uint16_t>(bits - 1))
    always |= by_bit[static_cast<size_t>(std::countr_zero(bits))];
  return always;
}

}  // namespace

// A rule must meet both needs, but one matching bit is enough for each. Bits may come from
// different slots, so a candidate can still fail its own tests. The needs table is built on the
// first call.
uint32_t thematic_candidates(const ThematicRow& row) {
  static const RuleNeeds needs;
  return rules_met(needs.without_listed, needs.by_listed, row.listed_anywhere()) &
         rules_met(needs.without_shape, needs.by_shape, row.shapes_anywhere());
}

// Flag n becomes bit n-1, so flags 1 and 3 give 5; even the twelve-flag layout fits in 16 bits.
// The rule's record test is not consulted here, so the caller has to apply it.
uint16_t thematic_flags(const ThematicRule& rule, const ThematicRow& row) {
  uint16_t bits = 0;
  for (int n = 1; n <= flag_count(rule.layout); ++n)
    if (rule.flag(row, n)) bits |= static_cast<uint16_t>(1u << (n - 1));
  return bits;
}

}  // namespace vok::quilmaro
