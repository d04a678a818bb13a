#include "tools/synth_world.h"

#include <fmt/format.h>

#include <array>

#include "register/encoders.h"
#include "tests/support/register_builder.h"

namespace vok::synth {
namespace {

namespace fs = std::filesystem;

struct Disa {
  const char* code;
  const char* name;
};
constexpr std::array<Disa, 3> kDisas = {{{"01", "LIMA NORTE"}, {"02", "CALLAO"}, {"03", "JUNÍN"}}};

struct Red {
  const char* disa;
  const char* code;
  const char* name;
};
constexpr std::array<Red, 6> kRedes = {{{"01", "01", "TÚPAC AMARU"},
                                        {"01", "02", "RÍMAC - SAN MARTÍN DE PORRES"},
                                        {"02", "01", "BONILLA - LA PUNTA"},
                                        {"02", "02", "VENTANILLA"},
                                        {"03", "01", "VALLE DEL MANTARO"},
                                        {"03", "02", "HUANCAYO"}}};

// Two Microredes per Red, in the order of kRedes.
constexpr std::array<const char*, 12> kMicroredNames = {
    "COLLIQUE",        "CARABAYLLO", "RÍMAC",  "SAN MARTÍN", "BONILLA",  "BELLAVISTA",
    "VENTANILLA ALTA", "PACHACÚTEC", "CHILCA", "SAPALLANGA", "EL TAMBO", "JUSTICIA PAZ Y VIDA"};

// Four districts per DISA, in the order of kDisas.
const std::vector<Place> kPlaces = {{"15", "01", "08", "CARABAYLLO"}, {"15", "01", "10", "COMAS"},
                                    {"15", "01", "28", "RÍMAC"},      {"15", "01", "35", "SAN MARTÍN DE PORRES"},
                                    {"07", "01", "01", "CALLAO"},     {"07", "01", "02", "BELLAVISTA"},
                                    {"07", "01", "05", "LA PUNTA"},   {"07", "01", "06", "VENTANILLA"},
                                    {"12", "01", "01", "HUANCAYO"},   {"12", "01", "07", "CHILCA"},
                                    {"12", "01", "13", "EL TAMBO"},   {"12", "01", "25", "SAPALLANGA"}};
constexpr std::array<const char*, 3> kDepartments = {"15|LIMA", "07|CALLAO", "12|JUNÍN"};
constexpr std::array<const char*, 3> kProvinces = {"15|01|LIMA", "07|01|CALLAO", "12|01|HUANCAYO"};

// Three establishments per Microred: a health centre and two health posts.
constexpr std::array<const char*, 36> kEstablishmentNames = {"SAN JOSÉ",
                                                             "SANTA ROSA",
                                                             "COLLIQUE III ZONA",
                                                             "LA FLOR",
                                                             "EL PROGRESO",
                                                             "VILLA ESPERANZA",
                                                             "SAN PEDRO",
                                                             "CIUDAD Y CAMPO",
                                                             "FLOR DE AMANCAES",
                                                             "SAN JUAN",
                                                             "LOS OLIVOS",
                                                             "PRIMAVERA",
                                                             "BONILLA",
                                                             "PUERTO NUEVO",
                                                             "JOSÉ OLAYA",
                                                             "SANTA FE",
                                                             "MIGUEL GRAU",
                                                             "ANGAMOS",
                                                             "BAHÍA BLANCA",
                                                             "VENTANILLA ALTA",
                                                             "MÁRQUEZ",
                                                             "PACHACÚTEC",
                                                             "HIJOS DEL MAR",
                                                             "LA ENSENADA",
                                                             "CHILCA",
                                                             "AZAPAMPA",
                                                             "AUQUIMARCA",
                                                             "SAPALLANGA",
                                                             "PUCARÁ",
                                                             "HUAYUCACHI",
                                                             "EL TAMBO",
                                                             "LA ESPERANZA",
                                                             "OCOPILLA",
                                                             "JUSTICIA PAZ Y VIDA",
                                                             "PALIÁN",
                                                             "CHUPACA"};

// Establishments outside any Microred (and two outside any Red).
struct Hospital {
  const char* disa;
  const char* red;
  const char* name;
  int type;
  const char* category;
  size_t place;
};
constexpr std::array<Hospital, 4> kHospitals = {{{"01", "00", "HOSPITAL NACIONAL DE LIMA NORTE", 1, "III-1", 1},
                                                 {"02", "00", "HOSPITAL REGIONAL DEL CALLAO", 1, "II-2", 4},
                                                 {"02", "02", "HOSPITAL DE VENTANILLA", 1, "II-1", 7},
                                                 {"03", "01", "INSTITUTO REGIONAL DEL NIÑO", 4, "III-2", 8}}};

constexpr std::array<const char*, 12> kSurnames = {"QUISPE", "HUAMÁN", "MAMANI",  "FLORES",   "RAMÍREZ", "TORRES",
                                                   "CHÁVEZ", "ROJAS",  "MENDOZA", "CASTILLO", "ÑAUPARI", "VARGAS"};
constexpr std::array<const char*, 10> kGivenNames = {"ROSA",  "JUAN",  "MARÍA", "CARLOS", "LUCÍA",
                                                     "JORGE", "ELENA", "RAÚL",  "SOFÍA",  "MIGUEL"};

struct Profession {
  const char* code;
  const char* name;
};
constexpr std::array<Profession, 8> kProfessions = {{{"01", "MÉDICO CIRUJANO"},
                                                     {"02", "MÉDICO GINECO-OBSTETRA"},
                                                     {"23", "ENFERMERA(O)"},
                                                     {"24", "OBSTETRA"},
                                                     {"25", "CIRUJANO DENTISTA"},
                                                     {"26", "PSICÓLOGO(A)"},
                                                     {"27", "NUTRICIONISTA"},
                                                     {"31", "TÉCNICO(A) EN ENFERMERÍA"}}};

// A catalog row ("|" form) and how often records draw its code (the first value).
struct Weighted {
  const char* row;
  uint32_t weight;
};

const std::vector<Weighted> kCareUnits = {{"301101|MEDICINA GENERAL|1", 40},
                                          {"302101|PEDIATRÍA|1", 10},
                                          {"302301|CRECIMIENTO Y DESARROLLO|1", 10},
                                          {"303101|GINECO-OBSTETRICIA|1", 8},
                                          {"303201|PLANIFICACIÓN FAMILIAR|1", 6},
                                          {"304101|ODONTOLOGÍA GENERAL|1", 8},
                                          {"305101|INMUNIZACIONES|1", 8},
                                          {"306101|NUTRICIÓN|1", 4},
                                          {"307101|PSICOLOGÍA|1", 3},
                                          {"401101|ATENCIÓN EXTRAMURAL|2", 3}};

// Financers as keyed in fi, without a leading zero.
const std::vector<Weighted> kFinancers = {{"1|USUARIO", 180},   {"2|SIS", 560},        {"3|ESSALUD", 40},
                                          {"4|SOAT", 10},       {"5|SANIDAD FAP", 10}, {"6|SANIDAD NAVAL", 10},
                                          {"7|SANIDAD EP", 10}, {"8|SANIDAD PNP", 10}, {"9|PRIVADOS", 20},
                                          {"10|OTROS", 20},     {"11|EXONERADO", 130}};

// codetni|desetni|codgen|etnias
const std::vector<Weighted> kEthnicities = {
    {"01|QUECHUA|01|ANDINO", 150},          {"02|AIMARA|01|ANDINO", 40},
    {"03|ASHÁNINKA|02|AMAZÓNICO", 30},      {"04|AWAJÚN|02|AMAZÓNICO", 20},
    {"05|SHIPIBO-KONIBO|02|AMAZÓNICO", 20}, {"06|AFROPERUANO|03|AFRODESCENDIENTE", 30},
    {"80|MESTIZO|04|MESTIZO", 600},         {"99|NO SABE / NO RESPONDE|05|NO DETERMINADO", 110}};

const std::vector<std::string> kChapterRows = {
    "01|CIERTAS ENFERMEDADES INFECCIOSAS Y PARASITARIAS",
    "03|ENFERMEDADES DE LA SANGRE Y DE LOS ÓRGANOS HEMATOPOYÉTICOS",
    "04|ENFERMEDADES ENDOCRINAS, NUTRICIONALES Y METABÓLICAS",
    "10|ENFERMEDADES DEL SISTEMA RESPIRATORIO",
    "11|ENFERMEDADES DEL SISTEMA DIGESTIVO",
    "14|ENFERMEDADES DEL SISTEMA GENITOURINARIO",
    "15|EMBARAZO, PARTO Y PUERPERIO",
    "21|FACTORES QUE INFLUYEN EN EL ESTADO DE SALUD Y CONTACTO CON LOS SERVICIOS DE SALUD"};

const std::vector<std::string> kGroupRows = {  // cod_gru (chapter + group)|desc_gru|cod_cap
    "0101|ENFERMEDADES INFECCIOSAS INTESTINALES|01",
    "0110|HELMINTIASIS|01",
    "0301|ANEMIAS NUTRICIONALES|03",
    "0403|DESNUTRICIÓN|04",
    "0408|OBESIDAD Y OTROS TIPOS DE HIPERALIMENTACIÓN|04",
    "1001|INFECCIONES AGUDAS DE LAS VÍAS RESPIRATORIAS SUPERIORES|10",
    "1002|INFLUENZA Y NEUMONÍA|10",
    "1101|ENFERMEDADES DE LA CAVIDAD BUCAL, DE LAS GLÁNDULAS SALIVALES Y DE LOS MAXILARES|11",
    "1102|ENFERMEDADES DEL ESÓFAGO, DEL ESTÓMAGO Y DEL DUODENO|11",
    "1407|OTRAS ENFERMEDADES DEL SISTEMA URINARIO|14",
    "1503|OTROS TRASTORNOS MATERNOS RELACIONADOS PRINCIPALMENTE CON EL EMBARAZO|15",
    "2101|PERSONAS EN CONTACTO CON LOS SERVICIOS DE SALUD PARA INVESTIGACIÓN Y EXÁMENES|21",
    "2104|PERSONAS EN CONTACTO CON LOS SERVICIOS DE SALUD POR LA REPRODUCCIÓN|21"};

const std::vector<std::string> kCategoryRows = {  // cod_cat|desc_cat|cod_cap|cod_gru
    "A09|DIARREA Y GASTROENTERITIS DE PRESUNTO ORIGEN INFECCIOSO|01|01",
    "B82|PARASITOSIS INTESTINAL, SIN OTRA ESPECIFICACIÓN|01|10",
    "D50|ANEMIAS POR DEFICIENCIA DE HIERRO|03|01",
    "E44|DESNUTRICIÓN PROTEICOCALÓRICA DE GRADO MODERADO Y LEVE|04|03",
    "E66|OBESIDAD|04|08",
    "J00|RINOFARINGITIS AGUDA [RESFRIADO COMÚN]|10|01",
    "J02|FARINGITIS AGUDA|10|01",
    "J06|INFECCIONES AGUDAS DE LAS VÍAS RESPIRATORIAS SUPERIORES, DE SITIOS MÚLTIPLES|10|01",
    "J18|NEUMONÍA, ORGANISMO NO ESPECIFICADO|10|02",
    "K02|CARIES DENTAL|11|01",
    "K29|GASTRITIS Y DUODENITIS|11|02",
    "N39|OTROS TRASTORNOS DEL SISTEMA URINARIO|14|07",
    "O21|VÓMITOS EXCESIVOS EN EL EMBARAZO|15|03",
    "Z00|EXAMEN GENERAL E INVESTIGACIÓN DE PERSONAS SIN QUEJAS|21|01",
    "Z30|ATENCIÓN PARA LA ANTICONCEPCIÓN|21|04",
    "Z34|SUPERVISIÓN DE EMBARAZO NORMAL|21|04"};

// diag|descrip|clase|cod_cat: the codes of a patient's slots.
const std::vector<Weighted> kCodes = {
    {"A09X|DIARREA Y GASTROENTERITIS DE PRESUNTO ORIGEN INFECCIOSO|D|A09", 6},
    {"B829|PARASITOSIS INTESTINAL, SIN OTRA ESPECIFICACIÓN|D|B82", 3},
    {"D509|ANEMIA POR DEFICIENCIA DE HIERRO SIN OTRA ESPECIFICACIÓN|D|D50", 5},
    {"E440|DESNUTRICIÓN PROTEICOCALÓRICA MODERADA|D|E44", 2},
    {"E669|OBESIDAD, NO ESPECIFICADA|D|E66", 2},
    {"J00X|RINOFARINGITIS AGUDA [RESFRIADO COMÚN]|D|J00", 8},
    {"J029|FARINGITIS AGUDA, NO ESPECIFICADA|D|J02", 5},
    {"J069|INFECCIÓN AGUDA DE LAS VÍAS RESPIRATORIAS SUPERIORES, NO ESPECIFICADA|D|J06", 10},
    {"J189|NEUMONÍA, NO ESPECIFICADA|D|J18", 2},
    {"K021|CARIES DE LA DENTINA|D|K02", 5},
    {"K297|GASTRITIS, NO ESPECIFICADA|D|K29", 3},
    {"N390|INFECCIÓN DE VÍAS URINARIAS, SITIO NO ESPECIFICADO|D|N39", 3},
    {"O210|HIPEREMESIS GRAVÍDICA LEVE|D|O21", 1},
    {"Z001|CONTROL DE SALUD DE RUTINA DEL NIÑO|D|Z00", 10},
    {"Z006|EXAMEN PARA COMPARACIÓN Y CONTROL NORMALES EN PROGRAMA DE INVESTIGACIÓN CLÍNICA|D|Z00", 1},
    {"Z300|CONSEJO Y ASESORAMIENTO GENERAL SOBRE LA ANTICONCEPCIÓN|D|Z30", 2},
    {"Z349|SUPERVISIÓN DE EMBARAZO NORMAL NO ESPECIFICADO|D|Z34", 3},
    {"99203|CONSULTA AMBULATORIA PARA LA EVALUACIÓN Y MANEJO DE UN PACIENTE NUEVO|P|", 6},
    {"99401|CONSEJERÍA INTEGRAL|P|", 5},
    {"90585|VACUNA BCG|P|", 2},
    {"90670|VACUNA ANTINEUMOCÓCICA|P|", 2},
    {"85018|DOSAJE DE HEMOGLOBINA|P|", 4},
    {"99381|ATENCIÓN INTEGRAL DEL NIÑO MENOR DE 1 AÑO|P|", 2},
    {"C0011|VISITA FAMILIAR INTEGRAL|A|", 1}};
// The codes of an activity sheet's slots.
const std::vector<Weighted> kActivityCodes = {{"C0009|SESIÓN EDUCATIVA|A|", 3},
                                              {"U0002|ACTIVIDAD CON LA COMUNIDAD|A|", 1}};

const std::vector<std::string> kTabvarRows = {"D|DEFINITIVO", "P|PRESUNTIVO", "R|REPETIDO"};

// Everything the catalogs say of one establishment.
struct EstablishmentDef {
  int64_t number;  // registry number
  std::string name;
  const char* disa;
  const char* red;
  const char* mic;  // "00": outside any Microred
  int type;         // tip_estab: 1 hospital, 2 health centre, 3 health post, 4 institute
  int ambito;
  const char* category;
  size_t place;
  size_t staff;
};

// A few establishments of other sectors (ESSALUD, private, armed forces); the rest 1.
int ambito_of(size_t i) { return i == 5 ? 2 : i == 17 ? 4 : i == 29 ? 3 : 1; }

std::vector<EstablishmentDef> make_establishment_defs() {
  std::vector<EstablishmentDef> defs;
  for (size_t i = 0; i < kEstablishmentNames.size(); ++i) {
    const size_t m = i / 3;  // its Microred, two per Red
    const Red& r = kRedes[m / 2];
    const bool centre = i % 3 == 0;
    const int64_t number = i < 30 ? 5000 + 157 * static_cast<int64_t>(i) : 100000 + 7919 * static_cast<int64_t>(i);
    defs.push_back({number, fmt::format("{} {}", centre ? "C.S." : "P.S.", kEstablishmentNames[i]), r.disa, r.code,
                    m % 2 == 0 ? "01" : "02", centre ? 2 : 3, ambito_of(i),
                    centre ? (i % 2 == 0 ? "I-3" : "I-4") : (i % 2 == 0 ? "I-1" : "I-2"),
                    (m / 4) * 4 + (m % 2) * 2 + (i % 3 == 2 ? 1 : 0), 3});
  }
  int64_t number = 7100;
  for (const Hospital& h : kHospitals) {
    defs.push_back({number, h.name, h.disa, h.red, "00", h.type, 1, h.category, h.place, 6});
    number += 1013;
  }
  return defs;
}

const std::vector<EstablishmentDef>& establishment_defs() {
  static const std::vector<EstablishmentDef> defs = make_establishment_defs();
  return defs;
}

const char* disa_name(std::string_view disa) {
  for (const Disa& d : kDisas)
    if (disa == d.code) return d.name;
  return "";
}

const char* red_name(std::string_view disa, std::string_view red) {
  for (const Red& r : kRedes)
    if (disa == r.disa && red == r.code) return r.name;
  return "";
}

const char* microred_name(std::string_view disa, std::string_view red, std::string_view mic) {
  for (size_t k = 0; k < kRedes.size(); ++k) {
    if (disa == kRedes[k].disa && red == kRedes[k].code && (mic == "01" || mic == "02")) {
      return kMicroredNames[k * 2 + (mic == "01" ? 0 : 1)];
    }
  }
  return "";
}

std::string staff_code(size_t establishment, size_t k) {
  return fmt::format("{:011}", 40000000000ull + establishment * 100 + k);
}

std::string_view first_value(std::string_view row) { return row.substr(0, row.find('|')); }

Pool pool_of(const std::vector<Weighted>& rows) {
  std::vector<Pool::Entry> entries;
  for (const Weighted& w : rows) entries.push_back({first_value(w.row), w.weight});
  return Pool(entries);
}

std::vector<std::string> rows_of(const std::vector<Weighted>& rows) {
  std::vector<std::string> out;
  for (const Weighted& w : rows) out.push_back(w.row);
  return out;
}

std::vector<std::string> renaes_rows() {
  std::vector<std::string> rows;
  for (const EstablishmentDef& e : establishment_defs()) {
    const Place& p = kPlaces[e.place];
    rows.push_back(fmt::format("{}|{}|{}|{}|{}|{}|{}|{}|{}|{}|{}|{}|{}|{}", e.number, e.name, e.disa, disa_name(e.disa),
                               e.red, red_name(e.disa, e.red), e.mic, microred_name(e.disa, e.red, e.mic), p.cod_dpto,
                               p.cod_prov, p.cod_dist, e.type, e.ambito, e.category));
  }
  return rows;
}

std::vector<std::string> establec_rows() {
  std::vector<std::string> rows;
  for (const EstablishmentDef& e : establishment_defs()) {
    const Place& p = kPlaces[e.place];
    rows.push_back(fmt::format("{}|{}|{}|{}|{}|{}|{}|{}|{}", reg::establishment_key(e.number), e.name, e.disa, e.red,
                               e.mic, e.type, p.cod_dpto, p.cod_prov, p.cod_dist));
  }
  return rows;
}

std::vector<std::string> staff_rows() {
  std::vector<std::string> rows;
  const auto& defs = establishment_defs();
  for (size_t i = 0; i < defs.size(); ++i) {
    for (size_t k = 0; k < defs[i].staff; ++k) {
      const size_t n = i * 7 + k;
      const char* profession = k == 0 ? kProfessions[i % 2].code : kProfessions[2 + n % (kProfessions.size() - 2)].code;
      rows.push_back(fmt::format("{}|{} {} {}|{}", staff_code(i, k), kSurnames[n % kSurnames.size()],
                                 kSurnames[(n / 3 + 5) % kSurnames.size()], kGivenNames[n % kGivenNames.size()],
                                 profession));
    }
  }
  return rows;
}

std::vector<std::string> organisation_rows(const std::string& name) {
  std::vector<std::string> rows;
  if (name == "disa") {
    for (const Disa& d : kDisas) rows.push_back(fmt::format("{}|{}", d.code, d.name));
  } else if (name == "red") {
    for (const Red& r : kRedes) rows.push_back(fmt::format("{}|{}|{}", r.disa, r.code, r.name));
  } else {
    for (const Red& r : kRedes) {
      for (const char* mic : {"01", "02"}) {
        rows.push_back(fmt::format("{}|{}|{}|{}", r.disa, r.code, mic, microred_name(r.disa, r.code, mic)));
      }
    }
  }
  return rows;
}

std::vector<std::string> place_rows(const std::string& name) {
  std::vector<std::string> rows;
  if (name == "dpto") return {kDepartments.begin(), kDepartments.end()};
  if (name == "prov") return {kProvinces.begin(), kProvinces.end()};
  for (const Place& p : kPlaces) {
    rows.push_back(name == "dist" ? fmt::format("{}|{}|{}|{}", p.cod_dpto, p.cod_prov, p.cod_dist, p.name)
                                  : fmt::format("{}{}{}|{}", p.cod_dpto, p.cod_prov, p.cod_dist, p.name));
  }
  return rows;
}

std::vector<std::string> ethnicity_2018_rows() {
  std::vector<std::string> rows;
  for (const Weighted& w : kEthnicities) {  // codetni|desetni|codgen|etnias
    const std::string_view row = w.row;
    const size_t a = row.find('|'), b = row.find('|', a + 1), c = row.find('|', b + 1);
    rows.push_back(fmt::format("{}|{}", row.substr(0, b), row.substr(b + 1, c - b - 1)));
  }
  return rows;
}

std::vector<std::string> diagnosis_rows() {
  std::vector<std::string> rows = rows_of(kCodes);
  for (const std::string& row : rows_of(kActivityCodes)) rows.push_back(row);
  return rows;
}

std::vector<std::string> profession_rows() {
  std::vector<std::string> rows;
  for (const Profession& p : kProfessions) rows.push_back(fmt::format("{}|{}", p.code, p.name));
  return rows;
}

World make_world() {
  World w{kPlaces,
          {},
          pool_of(kCareUnits),
          pool_of(kCodes),
          pool_of(kActivityCodes),
          Pool({{"", 700},
                {"1", 80},
                {"2", 50},
                {"3", 30},
                {"TA", 25},
                {"DNT", 15},
                {"N", 20},
                {"RN", 10},
                {"12", 10},
                {"115", 10},
                {"A", 10},
                {"DU", 5}}),
          pool_of(kFinancers),
          pool_of(kEthnicities)};
  const auto& defs = establishment_defs();
  for (size_t i = 0; i < defs.size(); ++i) {
    Establishment e{reg::establishment_key(defs[i].number), &kPlaces[defs[i].place], {}};
    for (size_t k = 0; k < defs[i].staff; ++k) e.staff.push_back(staff_code(i, k));
    w.establishments.push_back(std::move(e));
  }
  return w;
}

}  // namespace

Pool::Pool(const std::vector<Entry>& entries)
    : pick_([&] {
        std::vector<uint32_t> weights;
        for (const Entry& e : entries) weights.push_back(e.weight);
        return weights;
      }()) {
  for (const Entry& e : entries) texts_.push_back(e.text);
}

const World& World::get() {
  static const World world = make_world();
  return world;
}

void write_register_catalogs(const fs::path& dir) {
  using fixtures::write_catalog;
  for (const char* name : {"disa", "red", "microred"}) write_catalog(dir, name, organisation_rows(name));
  write_catalog(dir, "renaes", renaes_rows());
  write_catalog(dir, "establec", establec_rows());
  for (const char* name : {"dpto", "prov", "dist", "tabdist"}) write_catalog(dir, name, place_rows(name));
  write_catalog(dir, "tablaups", rows_of(kCareUnits));
  write_catalog(dir, "financia", rows_of(kFinancers));
  write_catalog(dir, "tabetnia", rows_of(kEthnicities));
  write_catalog(dir, "tabetnia_2018", ethnicity_2018_rows());
  write_catalog(dir, "profesio", profession_rows());
  write_catalog(dir, "mstrpers", staff_rows());
  write_catalog(dir, "tabvar", kTabvarRows);
  write_catalog(dir, "capitulo", kChapterRows);
  write_catalog(dir, "grupo", kGroupRows);
  write_catalog(dir, "categori", kCategoryRows);
  write_catalog(dir, "tabdiag", diagnosis_rows());
}

}  // namespace vok::synth
