/*
 * Holds the made-up health register that synthetic records refer to, as constant tables of
 * "|"-separated rows, and turns them into two things that have to agree. World::get builds the
 * establishments and the weighted pools that records draw their values from, while
 * write_register_catalogs writes the catalog files that explain those values. Both read the same
 * tables and the same establishment list, so a code added to a table reaches the pool and the
 * catalog together. The few mismatches, such as an unlisted activity place or staff member, are
 * made on purpose at single points. Nothing here draws at random: the catalogs and pools come out
 * the same on each run.
 */
#include "tools/synth_world.h"

#include <fmt/format.h>

#include <array>
#include <cctype>
#include <set>

#include "register/encoders.h"
#include "tests/support/line_format.h"
#include "tests/support/register_builder.h"

namespace vok::synth {
namespace {

namespace fs = std::filesystem;

// A top-level health region. Its code is what Red, Hospital and EstablishmentDef repeat in their
// disa fields, and names are found by comparing that text.
struct Disa {
  const char* code;
  const char* name;
};
// The order counts: kRedes holds two rows and kPlaces four rows for each entry here, in this
// order, and make_establishment_defs reaches them by arithmetic on positions, not by code.
constexpr std::array<Disa, 3> kDisas = {{{"01", "LIMA NORTE"}, {"02", "CALLAO"}, {"03", "JUNÍN"}}};

// A network within a DISA. The code is unique only together with disa ("01" occurs under all
// three), so a lookup has to compare both.
struct Red {
  const char* disa;
  const char* code;
  const char* name;
};
// Two rows per DISA, grouped in the order of kDisas. The row's position also selects its Microred
// names, at twice the index and the one after, so inserting or reordering rows here means changing
// kMicroredNames and kEstablishmentNames too.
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
// Department rows as they go to the dpto catalog. Each cod_dpto used in kPlaces needs its row
// here, and its province a row in kProvinces, or places would refer to codes without a name.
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
  // "00" stands for no Red. kRedes has no such row, so red_name gives an empty name for it.
  const char* red;
  const char* name;
  // Same values as EstablishmentDef::type; here 1 or 4.
  int type;
  const char* category;
  // Index into kPlaces, given by hand since hospitals have no Microred to derive it from: 7 is
  // VENTANILLA. It must stay below kPlaces.size() and move with any reordering of that table.
  size_t place;
};
constexpr std::array<Hospital, 4> kHospitals = {{{"01", "00", "HOSPITAL NACIONAL DE LIMA NORTE", 1, "III-1", 1},
                                                 {"02", "00", "HOSPITAL REGIONAL DEL CALLAO", 1, "II-2", 4},
                                                 {"02", "02", "HOSPITAL DE VENTANILLA", 1, "II-1", 7},
                                                 {"03", "01", "INSTITUTO REGIONAL DEL NIÑO", 4, "III-2", 8}}};

// staff_rows indexes both name lists modulo their size, so either can grow freely, though that
// changes the names already given to staff.
constexpr std::array<const char*, 12> kSurnames = {"QUISPE", "HUAMÁN", "MAMANI",  "FLORES",   "RAMÍREZ", "TORRES",
                                                   "CHÁVEZ", "ROJAS",  "MENDOZA", "CASTILLO", "ÑAUPARI", "VARGAS"};
constexpr std::array<const char*, 10> kGivenNames = {"ROSA",  "JUAN",  "MARÍA", "CARLOS", "LUCÍA",
                                                     "JORGE", "ELENA", "RAÚL",  "SOFÍA",  "MIGUEL"};

struct Profession {
  const char* code;
  const char* name;
};
// The first two entries are the physicians: staff_rows gives one of them to the first person of
// each establishment and takes the others from index 2 on. A new profession therefore belongs
// after these two.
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
  // Points to a string literal, so views cut from it by first_value stay valid for the whole run,
  // which the pools built from these rows rely on.
  const char* row;
  // Relative to the other rows of the same table; the totals need not be a round number.
  uint32_t weight;
};

// The weights add up to 100, so they read as percentages: general medicine takes 40 of 100 draws.
// A new row shifts all the shares unless another weight is lowered.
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

// cod_cap|desc_cap. These are the chapters that kGroupRows and kCategoryRows refer to; those
// needed only by the checked cases are appended when the catalog is written.
const std::vector<std::string> kChapterRows = {
    "01|CIERTAS ENFERMEDADES INFECCIOSAS Y PARASITARIAS",
    "03|ENFERMEDADES DE LA SANGRE Y DE LOS ÓRGANOS HEMATOPOYÉTICOS",
    "04|ENFERMEDADES ENDOCRINAS, NUTRICIONALES Y METABÓLICAS",
    "07|ENFERMEDADES DEL OJO Y SUS ANEXOS",
    "10|ENFERMEDADES DEL SISTEMA RESPIRATORIO",
    "11|ENFERMEDADES DEL SISTEMA DIGESTIVO",
    "14|ENFERMEDADES DEL SISTEMA GENITOURINARIO",
    "15|EMBARAZO, PARTO Y PUERPERIO",
    "21|FACTORES QUE INFLUYEN EN EL ESTADO DE SALUD Y CONTACTO CON LOS SERVICIOS DE SALUD"};

// The group code repeats its chapter in front, so the first two digits of a row have to equal its
// last value.
const std::vector<std::string> kGroupRows = {  // cod_gru (chapter + group)|desc_gru|cod_cap
    "0101|ENFERMEDADES INFECCIOSAS INTESTINALES|01",
    "0102|TUBERCULOSIS|01",
    "0105|INFECCIONES CON MODO DE TRANSMISIÓN PREDOMINANTEMENTE SEXUAL|01",
    "0110|FIEBRES VIRALES TRANSMITIDAS POR ARTRÓPODOS Y FIEBRES VIRALES HEMORRÁGICAS|01",
    "0111|INFECCIONES VIRALES CARACTERIZADAS POR LESIONES DE LA PIEL Y DE LAS MEMBRANAS MUCOSAS|01",
    "0113|ENFERMEDAD POR VIRUS DE LA INMUNODEFICIENCIA HUMANA [VIH]|01",
    "0114|OTRAS ENFERMEDADES VIRALES|01",
    "0117|HELMINTIASIS|01",
    "0118|PEDICULOSIS, ACARIASIS Y OTRAS INFESTACIONES|01",
    "0301|ANEMIAS NUTRICIONALES|03",
    "0403|DESNUTRICIÓN|04",
    "0408|OBESIDAD Y OTROS TIPOS DE HIPERALIMENTACIÓN|04",
    "0702|TRASTORNOS DE LA CONJUNTIVA|07",
    "1001|INFECCIONES AGUDAS DE LAS VÍAS RESPIRATORIAS SUPERIORES|10",
    "1002|INFLUENZA Y NEUMONÍA|10",
    "1101|ENFERMEDADES DE LA CAVIDAD BUCAL, DE LAS GLÁNDULAS SALIVALES Y DE LOS MAXILARES|11",
    "1102|ENFERMEDADES DEL ESÓFAGO, DEL ESTÓMAGO Y DEL DUODENO|11",
    "1407|OTRAS ENFERMEDADES DEL SISTEMA URINARIO|14",
    "1503|OTROS TRASTORNOS MATERNOS RELACIONADOS PRINCIPALMENTE CON EL EMBARAZO|15",
    "2101|PERSONAS EN CONTACTO CON LOS SERVICIOS DE SALUD PARA INVESTIGACIÓN Y EXÁMENES|21",
    "2104|PERSONAS EN CONTACTO CON LOS SERVICIOS DE SALUD POR LA REPRODUCCIÓN|21"};

// Here cod_gru is only the part after the chapter, unlike in kGroupRows. B24 has chapter 01 and
// group 13, which together name group row 0113. A new category needs both its chapter and that
// joined group to exist.
const std::vector<std::string> kCategoryRows = {  // cod_cat|desc_cat|cod_cap|cod_gru
    "A00|CÓLERA|01|01",
    "A06|AMEBIASIS|01|01",
    "A09|DIARREA Y GASTROENTERITIS DE PRESUNTO ORIGEN INFECCIOSO|01|01",
    "A15|TUBERCULOSIS RESPIRATORIA, CONFIRMADA BACTERIOLÓGICA E HISTOLÓGICAMENTE|01|02",
    "A53|OTRAS SÍFILIS Y LAS NO ESPECIFICADAS|01|05",
    "A90|FIEBRE DEL DENGUE [DENGUE CLÁSICO]|01|10",
    "B05|SARAMPIÓN|01|11",
    "B24|ENFERMEDAD POR VIRUS DE LA INMUNODEFICIENCIA HUMANA [VIH], SIN OTRA ESPECIFICACIÓN|01|13",
    "B26|PAROTIDITIS INFECCIOSA|01|14",
    "B82|PARASITOSIS INTESTINAL, SIN OTRA ESPECIFICACIÓN|01|17",
    "B86|ESCABIOSIS|01|18",
    "D50|ANEMIAS POR DEFICIENCIA DE HIERRO|03|01",
    "E44|DESNUTRICIÓN PROTEICOCALÓRICA DE GRADO MODERADO Y LEVE|04|03",
    "E66|OBESIDAD|04|08",
    "H10|CONJUNTIVITIS|07|02",
    "J00|RINOFARINGITIS AGUDA [RESFRIADO COMÚN]|10|01",
    "J02|FARINGITIS AGUDA|10|01",
    "J06|INFECCIONES AGUDAS DE LAS VÍAS RESPIRATORIAS SUPERIORES, DE SITIOS MÚLTIPLES|10|01",
    "J11|INFLUENZA DEBIDA A VIRUS NO IDENTIFICADO|10|02",
    "J18|NEUMONÍA, ORGANISMO NO ESPECIFICADO|10|02",
    "K02|CARIES DENTAL|11|01",
    "K29|GASTRITIS Y DUODENITIS|11|02",
    "N39|OTROS TRASTORNOS DEL SISTEMA URINARIO|14|07",
    "O21|VÓMITOS EXCESIVOS EN EL EMBARAZO|15|03",
    "Z00|EXAMEN GENERAL E INVESTIGACIÓN DE PERSONAS SIN QUEJAS|21|01",
    "Z30|ATENCIÓN PARA LA ANTICONCEPCIÓN|21|04",
    "Z34|SUPERVISIÓN DE EMBARAZO NORMAL|21|04"};

// A tabdiag row (diag|descrip|clase|cod_cat) of a patient's slot code, how often records
// draw it and what its slot's lab value holds. Classes: "1" morbidity (CIE-10), "4"
// procedures (CPT), "7" health activities; a few register codes fall in "2", "3" and "5".
struct CodeRow {
  const char* row;
  uint32_t weight;
  // Used twice: it travels with the code into the pool, and with_state turns it into the lab count
  // of the code's tabdiag row, so that the catalog and the drawn slots follow one setting.
  SlotLab lab;
};
// Rows keep their third bar even when cod_cat is empty, as code_catalog_rows reads four values
// from each. A class "1" row needs a cod_cat that is the beginning of its code and is listed in
// kCategoryRows, because the code is later split at the category's length.
const std::vector<CodeRow> kCodes = {
    // Diagnoses; several of them are diseases under surveillance.
    {"A009|CÓLERA, NO ESPECIFICADO|1|A00", 1, SlotLab::Any},
    {"A060|DISENTERÍA AMEBIANA AGUDA|1|A06", 1, SlotLab::Any},
    {"A09X|DIARREA Y GASTROENTERITIS DE PRESUNTO ORIGEN INFECCIOSO|1|A09", 6, SlotLab::Any},
    {"A150|TUBERCULOSIS DEL PULMÓN, CONFIRMADA POR HALLAZGO MICROSCÓPICO DEL BACILO EN ESPUTO|1|A15", 1, SlotLab::Any},
    {"A539|SÍFILIS, NO ESPECIFICADA|1|A53", 1, SlotLab::Any},
    {"A90X|FIEBRE DEL DENGUE [DENGUE CLÁSICO]|1|A90", 1, SlotLab::Any},
    {"B053|SARAMPIÓN COMPLICADO CON OTITIS MEDIA|1|B05", 1, SlotLab::Any},
    {"B059|SARAMPIÓN SIN COMPLICACIONES|1|B05", 1, SlotLab::Any},
    {"B24X|ENFERMEDAD POR VIRUS DE LA INMUNODEFICIENCIA HUMANA [VIH], SIN OTRA ESPECIFICACIÓN|1|B24", 1, SlotLab::Any},
    {"B269|PAROTIDITIS, SIN COMPLICACIONES|1|B26", 1, SlotLab::Any},
    {"B829|PARASITOSIS INTESTINAL, SIN OTRA ESPECIFICACIÓN|1|B82", 3, SlotLab::Any},
    {"B86X|ESCABIOSIS|1|B86", 2, SlotLab::Any},
    {"D509|ANEMIA POR DEFICIENCIA DE HIERRO SIN OTRA ESPECIFICACIÓN|1|D50", 5, SlotLab::Any},
    {"E440|DESNUTRICIÓN PROTEICOCALÓRICA MODERADA|1|E44", 2, SlotLab::Any},
    {"E669|OBESIDAD, NO ESPECIFICADA|1|E66", 2, SlotLab::Any},
    {"H109|CONJUNTIVITIS, NO ESPECIFICADA|1|H10", 2, SlotLab::Any},
    {"J00X|RINOFARINGITIS AGUDA [RESFRIADO COMÚN]|1|J00", 8, SlotLab::Any},
    {"J020|FARINGITIS ESTREPTOCÓCICA|1|J02", 1, SlotLab::Any},
    {"J029|FARINGITIS AGUDA, NO ESPECIFICADA|1|J02", 5, SlotLab::Any},
    {"J069|INFECCIÓN AGUDA DE LAS VÍAS RESPIRATORIAS SUPERIORES, NO ESPECIFICADA|1|J06", 10, SlotLab::Any},
    {"J110|INFLUENZA CON NEUMONÍA, VIRUS NO IDENTIFICADO|1|J11", 2, SlotLab::Any},
    {"J189|NEUMONÍA, NO ESPECIFICADA|1|J18", 2, SlotLab::Any},
    {"K021|CARIES DE LA DENTINA|1|K02", 5, SlotLab::Any},
    {"K297|GASTRITIS, NO ESPECIFICADA|1|K29", 3, SlotLab::Any},
    {"N390|INFECCIÓN DE VÍAS URINARIAS, SITIO NO ESPECIFICADO|1|N39", 3, SlotLab::Any},
    {"O210|HIPEREMESIS GRAVÍDICA LEVE|1|O21", 1, SlotLab::Any},
    {"Z001|CONTROL DE SALUD DE RUTINA DEL NIÑO|1|Z00", 10, SlotLab::Any},
    {"Z006|EXAMEN PARA COMPARACIÓN Y CONTROL NORMALES EN PROGRAMA DE INVESTIGACIÓN CLÍNICA|1|Z00", 1, SlotLab::Any},
    {"Z300|CONSEJO Y ASESORAMIENTO GENERAL SOBRE LA ANTICONCEPCIÓN|1|Z30", 2, SlotLab::Any},
    {"Z349|SUPERVISIÓN DE EMBARAZO NORMAL NO ESPECIFICADO|1|Z34", 3, SlotLab::Any},
    // Procedures; 99344 carries the visit number.
    {"99203|CONSULTA AMBULATORIA PARA LA EVALUACIÓN Y MANEJO DE UN PACIENTE NUEVO|4|", 6, SlotLab::Any},
    {"99401|CONSEJERÍA INTEGRAL|4|", 5, SlotLab::Any},
    {"90585|VACUNA BCG|4|", 2, SlotLab::Any},
    {"90670|VACUNA ANTINEUMOCÓCICA|4|", 2, SlotLab::Any},
    {"85018|DOSAJE DE HEMOGLOBINA|4|", 4, SlotLab::Any},
    {"99381|ATENCIÓN INTEGRAL DEL NIÑO MENOR DE 1 AÑO|4|", 2, SlotLab::Any},
    {"99344|VISITA FAMILIAR INTEGRAL|4|", 4, SlotLab::Visit},
    // Health activities: home visits, referrals and the counts of the attention records.
    {"U153|VISITA DOMICILIARIA|7|", 3, SlotLab::Blank},
    {"U328|PACIENTE DERIVADO|7|", 2, SlotLab::Any},
    {"U329|PACIENTE TRANSFERIDO|7|", 1, SlotLab::Any},
    {"U521|RELACIÓN DE ATENCIONES U521|7|", 1, SlotLab::Count},
    {"U523|RELACIÓN DE ATENCIONES U523|7|", 1, SlotLab::Count},
    {"U524|RELACIÓN DE ATENCIONES U524|7|", 1, SlotLab::Count},
    {"U525|RELACIÓN DE ATENCIONES U525|7|", 2, SlotLab::Count},
    {"U528|RELACIÓN DE ATENCIONES U528|7|", 1, SlotLab::Count},
    {"U5151|RELACIÓN DE ATENCIONES U5151|2|", 1, SlotLab::Count},
    {"U5152|RELACIÓN DE ATENCIONES U5152|2|", 1, SlotLab::Count},
    {"U2142|RELACIÓN DE ATENCIONES U2142|3|", 1, SlotLab::Count},
    {"U526|RELACIÓN DE ATENCIONES U526|5|", 1, SlotLab::Count},
    {"U527|RELACIÓN DE ATENCIONES U527|5|", 1, SlotLab::Count}};

// Group-activity sheets (APP): the places of tabvar that fichafam names, and one that the
// catalog lacks.
const std::vector<std::string> kAppPlaceRows = {
    "APP01|INSTITUCIÓN EDUCATIVA",     "APP02|LOCAL COMUNAL",   "APP03|MUNICIPALIDAD",
    "APP04|ESTABLECIMIENTO DE SALUD",  "APP05|MERCADO",         "APP06|CENTRO LABORAL",
    "APP07|COMEDOR POPULAR",           "APP08|CUNA INFANTIL",   "APP09|PARROQUIA",
    "APP10|ESTABLECIMIENTO PENITENCIARIO"};
// app_place_pool adds this place but tabvar_rows does not. Listing it among kAppPlaceRows would
// remove the one case of a sheet whose place cannot be looked up.
constexpr std::string_view kUnlistedAppPlace = "APP99";

// Catalog rows (diag|descrip|clase|) of activity-sheet codes and how often each is drawn.
const std::vector<Weighted> kAppActivities = {
    {"C0009|SESIÓN EDUCATIVA|7|", 8},      {"C0010|SESIÓN DEMOSTRATIVA|7|", 4},
    {"U124|CAPACITACIÓN|7|", 2},           {"U1245|CAPACITACIÓN A AGENTES COMUNITARIOS|7|", 1},
    {"U122|TALLER|7|", 2},                 {"U1224|TALLER CON FAMILIAS|7|", 1},
    {"C0004|TALLER CON ADOLESCENTES|7|", 1},  {"U753|SENSIBILIZACIÓN|7|", 2},
    {"U7531|ABOGACÍA|7|", 1},              {"U7532|COMUNICACIÓN Y EDUCACIÓN|7|", 1},
    {"U7533|PARTICIPACIÓN COMUNITARIA|7|", 1}, {"C0001|REUNIÓN EN MUNICIPIOS|7|", 1},
    {"C0002|REUNIÓN EN INSTITUCIONES EDUCATIVAS|7|", 1}, {"C0003|REUNIÓN EN LA COMUNIDAD|7|", 1},
    {"U114|CAMPAÑA DE SALUD|7|", 2},       {"C7001|MONITOREO|7|", 1},
    {"C7002|SUPERVISIÓN|7|", 1},           {"C7003|EVALUACIÓN|7|", 1},
    {"C7004|ASISTENCIA TÉCNICA|7|", 1},    {"C0011|VISITA COMUNITARIA|7|", 2}};
// The strategy or life stage of slot 2; an empty first value leaves the slot blank.
const std::vector<Weighted> kAppTargets = {
    {"U0009|ESN INMUNIZACIONES|7|", 2},  {"U0066|ESN SALUD MENTAL Y CULTURA DE PAZ|7|", 1},
    {"U0008|ESN TUBERCULOSIS|7|", 1},    {"U0012|ESN ALIMENTACIÓN Y NUTRICIÓN SALUDABLE|7|", 2},
    {"U0031|ESN SALUD SEXUAL Y REPRODUCTIVA - MATERNO PERINATAL|7|", 1},
    {"U0033|ESN SALUD SEXUAL Y REPRODUCTIVA - PLANIFICACIÓN FAMILIAR|7|", 1},
    {"U0099|ESN PREVENCIÓN Y CONTROL DE DAÑOS NO TRANSMISIBLES|7|", 1},
    {"U0097|ESN METAXÉNICAS Y OTRAS TRANSMITIDAS POR VECTORES|7|", 1},
    {"U0064|ESN ITS Y VIH/SIDA|7|", 1},  {"U0088|ESN ZOONOSIS|7|", 1},
    {"U0004|ESN SALUD BUCAL|7|", 1},     {"U0040|ETAPA DE VIDA NIÑO|7|", 3},
    {"U0034|ETAPA DE VIDA ADOLESCENTE|7|", 2}, {"U0041|ETAPA DE VIDA ADULTO|7|", 2},
    {"U0042|ETAPA DE VIDA ADULTO MAYOR|7|", 1}, {"U0011|SALUD AMBIENTAL|7|", 1},
    {"U0101|PROMOCIÓN DE LA SALUD|7|", 2},      {"U0002|ACTIVIDAD CON LA COMUNIDAD|7|", 1},
    {"", 3}};
// Further activities keyed after the first two slots, each slot with its own count; most
// sheets have none.
const std::vector<Pool<CodePair>::Entry> kAppTallies = {
    {{"", ""}, 70},         {{"U2252", ""}, 3},      {{"U400", ""}, 3},       {{"U106", ""}, 2},
    {{"U404", "U0012"}, 3}, {{"U4152", "U0011"}, 2}, {{"U100", "U0109"}, 3}, {{"U233", "U0092"}, 3}};
// Catalog rows for the codes of kAppTallies that no other table lists. U0012 and U0011, also used
// there as second codes, are left out because kAppTargets already gives them a tabdiag row and
// diagnosis_rows does not drop duplicates.
const std::vector<std::string> kAppTallyRows = {
    "U2252|ACTIVIDAD PREVENTIVO PROMOCIONAL U2252|7|", "U400|ACTIVIDAD PREVENTIVO PROMOCIONAL U400|7|",
    "U106|ACTIVIDAD PREVENTIVO PROMOCIONAL U106|7|",   "U404|ACTIVIDAD PREVENTIVO PROMOCIONAL U404|7|",
    "U4152|ACTIVIDAD PREVENTIVO PROMOCIONAL U4152|7|", "U100|ACTIVIDAD PREVENTIVO PROMOCIONAL U100|7|",
    "U0109|ACTIVIDAD PREVENTIVO PROMOCIONAL U0109|7|", "U233|ACTIVIDAD PREVENTIVO PROMOCIONAL U233|7|",
    "U0092|ESN METAXÉNICAS: DENGUE|7|"};
// Community-activity (AMS) and animal-activity (AAA) sheets.
const std::vector<Weighted> kCommunityCodes = {{"U0003|VIGILANCIA COMUNAL|7|", 3}, {"U0005|ASAMBLEA COMUNAL|7|", 1}};
// Drawn three to one. These rows reach tabdiag through diagnosis_rows but not cpt, which is filled
// only from kCodes and the checked cases.
const std::vector<Weighted> kAnimalCodes = {{"U0200|VACUNACIÓN ANTIRRÁBICA CANINA|6|", 3},
                                            {"U0201|OBSERVACIÓN DE ANIMAL MORDEDOR|6|", 1}};

// tabvar: the slot types, then the places of the group-activity sheets.
std::vector<std::string> tabvar_rows() {
  std::vector<std::string> rows = {"D|DEFINITIVO", "P|PRESUNTIVO", "R|REPETIDO"};
  rows.insert(rows.end(), kAppPlaceRows.begin(), kAppPlaceRows.end());
  return rows;
}

// Everything the catalogs say of one establishment.
struct EstablishmentDef {
  int64_t number;  // registry number
  std::string name;
  const char* disa;
  const char* red;
  const char* mic;  // "00": outside any Microred
  int type;         // tip_estab: 1 hospital, 2 health centre, 3 health post, 4 institute
  // Sector, as given by ambito_of; the hospitals are all put in 1.
  int ambito;
  const char* category;
  // Index into kPlaces, from which the department, province and district codes of both
  // establishment catalogs are read.
  size_t place;
  // How many staff codes it has, numbered from 0. Must not exceed 100, or staff_code would run
  // into the codes of the next establishment.
  size_t staff;
};

// A few establishments of other sectors (ESSALUD, private, armed forces); the rest 1.
int ambito_of(size_t i) { return i == 5 ? 2 : i == 17 ? 4 : i == 29 ? 3 : 1; }

// Derives each establishment from its position i in kEstablishmentNames, then appends the
// hospitals. For i = 16: m = 5, so the Red is kRedes[2] (DISA 02, Red 01) and the Microred "02";
// 16 % 3 is 1, so it is a post, of category I-1, with number 5000 + 157 * 16 = 7512 and place 4 +
// 2 + 0 = 6, LA PUNTA.
std::vector<EstablishmentDef> make_establishment_defs() {
  std::vector<EstablishmentDef> defs;
  for (size_t i = 0; i < kEstablishmentNames.size(); ++i) {
    const size_t m = i / 3;  // its Microred, two per Red
    const Red& r = kRedes[m / 2];
    const bool centre = i % 3 == 0;
    // Gives numbers of different lengths: the first 30 run from 5000 to 9553, the last six from
    // 337570 to 377165. They have to be unique over the whole list, since the establishment key is
    // made from the number alone.
    const int64_t number = i < 30 ? 5000 + 157 * static_cast<int64_t>(i) : 100000 + 7919 * static_cast<int64_t>(i);
    // The place is built from three parts: m / 4 is the DISA and skips four districts for each one
    // before it, m % 2 picks the first or second pair within the DISA, and the third establishment
    // of a Microred takes the second district of the pair. Both Redes of a DISA thus share the
    // same four districts.
    defs.push_back({number, fmt::format("{} {}", centre ? "C.S." : "P.S.", kEstablishmentNames[i]), r.disa, r.code,
                    m % 2 == 0 ? "01" : "02", centre ? 2 : 3, ambito_of(i),
                    centre ? (i % 2 == 0 ? "I-3" : "I-4") : (i % 2 == 0 ? "I-1" : "I-2"),
                    (m / 4) * 4 + (m % 2) * 2 + (i % 3 == 2 ? 1 : 0), 3});
  }
  // Hospital numbers are 7100, 8113, 9126 and 10139, none of which falls on a number given above.
  // Check this again when either step or start is changed.
  int64_t number = 7100;
  for (const Hospital& h : kHospitals) {
    // Hospitals come after all the others, at indexes 36 to 39, so adding one at the end leaves
    // the staff codes of the rest alone. They have no Microred and a staff of six instead of
    // three.
    defs.push_back({number, h.name, h.disa, h.red, "00", h.type, 1, h.category, h.place, 6});
    number += 1013;
  }
  return defs;
}

// One list, built on first use. Its order is shared knowledge: staff_rows and make_world both pass
// an index in it to staff_code, and would name different people if they saw different orders.
const std::vector<EstablishmentDef>& establishment_defs() {
  static const std::vector<EstablishmentDef> defs = make_establishment_defs();
  return defs;
}

const char* disa_name(std::string_view disa) {
  for (const Disa& d : kDisas)
    if (disa == d.code) return d.name;
  // An unknown code gives an empty name rather than an error, and so do the two lookups below; the
  // renaes columns of a hospital without Red or Microred depend on it.
  return "";
}

const char* red_name(std::string_view disa, std::string_view red) {
  for (const Red& r : kRedes)
    if (disa == r.disa && red == r.code) return r.name;
  return "";
}

// Finds the Red's position k and takes name 2k for "01" or 2k + 1 for "02". DISA 02, Red 02 is k =
// 3, so its Microred "02" is entry 7, PACHACÚTEC. Other values of mic, such as the hospitals'
// "00", give an empty name.
const char* microred_name(std::string_view disa, std::string_view red, std::string_view mic) {
  for (size_t k = 0; k < kRedes.size(); ++k) {
    if (disa == kRedes[k].disa && red == kRedes[k].code && (mic == "01" || mic == "02")) {
      return kMicroredNames[k * 2 + (mic == "01" ? 0 : 1)];
    }
  }
  return "";
}

// Eleven digits made of a fixed base, the establishment's index in steps of 100, and k.
// Establishment 13, person 2 is 40000001302.
std::string staff_code(size_t establishment, size_t k) {
  return fmt::format("{:011}", 40000000000ull + establishment * 100 + k);
}

// The text before the first bar, or the whole row if it has none: find then gives npos, which
// substr takes as "to the end". The result is a view into `row`, so the row has to outlive it.
std::string_view first_value(std::string_view row) { return row.substr(0, row.find('|')); }

// Pools the first value of each row under the row's weight. A row "" is kept as an empty value, so
// kAppTargets yields a blank slot in 3 of 28 draws.
TextPool pool_of(const std::vector<Weighted>& rows) {
  std::vector<TextPool::Entry> entries;
  for (const Weighted& w : rows) entries.push_back({first_value(w.row), w.weight});
  return TextPool(entries);
}

// Like pool_of, but each entry also says whether the code is a diagnosis and what its lab value
// holds.
Pool<SlotCode> code_pool() {
  std::vector<Pool<SlotCode>::Entry> entries;
  for (const CodeRow& c : kCodes) {
    const std::string_view row = c.row;
    // Skips two bars and takes one character, the class: "1" for A009, "4" for 99203. This
    // supposes that classes have a single character and that descriptions hold no bar.
    const std::string_view clase = row.substr(row.find('|', row.find('|') + 1) + 1, 1);
    entries.push_back({{first_value(row), clase == "1", c.lab}, c.weight});
  }
  return Pool<SlotCode>(entries);
}

// Ten listed places of weight 10 and the unlisted one of weight 3: about 3 sheets in 100 name a
// place that tabvar lacks.
TextPool app_place_pool() {
  std::vector<TextPool::Entry> entries;
  for (const std::string& row : kAppPlaceRows) entries.push_back({first_value(row), 10});
  entries.push_back({kUnlistedAppPlace, 3});
  return TextPool(entries);
}

// The catalog rows of `rows`, without the entries that stand for an empty slot.
std::vector<std::string> rows_of(const std::vector<Weighted>& rows) {
  std::vector<std::string> out;
  for (const Weighted& w : rows) {
    // The blank entry is a choice for the pool, not a code; written out, it would become a catalog
    // row with an empty key.
    if (!first_value(w.row).empty()) out.push_back(w.row);
  }
  return out;
}

// The full establishment list, under the plain registry number and with the names of DISA, Red and
// Microred beside their codes. establec_rows gives the same establishments under the key that
// records use.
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
    // make_world calls establishment_key on the same number, which is what lets a record's
    // establishment be found in this catalog.
    rows.push_back(fmt::format("{}|{}|{}|{}|{}|{}|{}|{}|{}", reg::establishment_key(e.number), e.name, e.disa, e.red,
                               e.mic, e.type, p.cod_dpto, p.cod_prov, p.cod_dist));
  }
  return rows;
}

// The staff master leaves out the last of the staff of a few establishments, whose sheets
// then name someone it does not know.
bool staff_listed(size_t establishment, size_t k, size_t staff) { return establishment % 9 != 4 || k + 1 < staff; }

// Writes the staff master with the codes that make_world hands to the establishments, less those
// staff_listed rejects. Indexes 4, 13, 22 and 31 give 4 modulo 9, so each of these four
// establishments lacks its person k = 2 here while the world still assigns sheets to that code.
std::vector<std::string> staff_rows() {
  std::vector<std::string> rows;
  const auto& defs = establishment_defs();
  for (size_t i = 0; i < defs.size(); ++i) {
    for (size_t k = 0; k < defs[i].staff; ++k) {
      if (!staff_listed(i, k, defs[i].staff)) continue;
      // A running number that spreads names and professions over the staff. It leaves room for
      // seven people per establishment, more than the largest staff of six, so no two people share
      // it; the staff code, not the name, remains the key.
      const size_t n = i * 7 + k;
      // The first person is a physician, the two kinds alternating by establishment. Others go
      // through the remaining six entries: i = 1, k = 1 gives n = 8 and 2 + 8 % 6 = 4, profession
      // 25.
      const char* profession = k == 0 ? kProfessions[i % 2].code : kProfessions[2 + n % (kProfessions.size() - 2)].code;
      rows.push_back(fmt::format("{}|{} {} {}|{}", staff_code(i, k), kSurnames[n % kSurnames.size()],
                                 kSurnames[(n / 3 + 5) % kSurnames.size()], kGivenNames[n % kGivenNames.size()],
                                 profession));
    }
  }
  return rows;
}

// Rows of the catalog called `name`: "disa", "red", and for any other name the Microredes. The
// caller has to pass a name meant for this function, as a misspelt one is not noticed.
std::vector<std::string> organisation_rows(const std::string& name) {
  std::vector<std::string> rows;
  if (name == "disa") {
    for (const Disa& d : kDisas) rows.push_back(fmt::format("{}|{}", d.code, d.name));
  } else if (name == "red") {
    for (const Red& r : kRedes) rows.push_back(fmt::format("{}|{}|{}", r.disa, r.code, r.name));
  } else {
    for (const Red& r : kRedes) {
      // These two codes are the ones make_establishment_defs assigns and microred_name accepts;
      // the three places have to change together.
      for (const char* mic : {"01", "02"}) {
        rows.push_back(fmt::format("{}|{}|{}|{}", r.disa, r.code, mic, microred_name(r.disa, r.code, mic)));
      }
    }
  }
  return rows;
}

// Rows of one of the four place catalogs. "dpto" and "prov" are fixed lists; the two district
// catalogs both come from kPlaces.
std::vector<std::string> place_rows(const std::string& name) {
  std::vector<std::string> rows;
  if (name == "dpto") return {kDepartments.begin(), kDepartments.end()};
  if (name == "prov") return {kProvinces.begin(), kProvinces.end()};
  for (const Place& p : kPlaces) {
    // "dist" keeps the three codes in separate columns (15|01|08|CARABAYLLO). Any other name gets
    // them run together as a single key (150108|CARABAYLLO), the form of tabdist.
    rows.push_back(name == "dist" ? fmt::format("{}|{}|{}|{}", p.cod_dpto, p.cod_prov, p.cod_dist, p.name)
                                  : fmt::format("{}{}{}|{}", p.cod_dpto, p.cod_prov, p.cod_dist, p.name));
  }
  return rows;
}

// Reduces each four-value row to three by dropping the group's name and keeping its code:
// 01|QUECHUA|01|ANDINO becomes 01|QUECHUA|01.
std::vector<std::string> ethnicity_2018_rows() {
  std::vector<std::string> rows;
  for (const Weighted& w : kEthnicities) {  // codetni|desetni|codgen|etnias
    const std::string_view row = w.row;
    // The three bars of a row; a row with fewer would cut the wrong text, so all four values must
    // be present in kEthnicities.
    const size_t a = row.find('|'), b = row.find('|', a + 1), c = row.find('|', b + 1);
    rows.push_back(fmt::format("{}|{}", row.substr(0, b), row.substr(b + 1, c - b - 1)));
  }
  return rows;
}

// The lab values of slots, mostly blank.
const std::vector<TextPool::Entry> kLabValues = {{"", 700}, {"1", 80},  {"2", 50},  {"3", 30}, {"TA", 25},
                                                 {"DNT", 15}, {"N", 20}, {"RN", 10}, {"12", 10}, {"115", 10},
                                                 {"A", 10},  {"DU", 5},  {"TC", 4},  {"RF", 8}, {"CR", 4}};

// Every lab value records carry that is not a number, the blank one included, but the few
// that the checked cases mean to be missing; a few of them marked as no longer used.
std::vector<std::string> situacio_rows() {
  std::vector<std::string_view> labs;
  for (const TextPool::Entry& e : kLabValues) labs.push_back(e.value);
  // Only these two sets of cases are read. A letter lab value used solely by another set of cases
  // does not reach situacio from here.
  for (const auto* cases : {&checked_cases(), &vaccine_cases()})
    for (const CheckedCase& c : *cases)
      for (const CaseSlot& slot : c.slots) labs.insert(labs.end(), slot.labs.begin(), slot.labs.end());
  std::vector<std::string> rows;
  std::set<std::string_view> listed;
  for (const std::string_view lab : labs) {
    // Judged by the first character alone, so "12" is a number and "TA" is not. The blank value
    // must be tested first, as it has no character to look at. The cast is needed because isdigit
    // is undefined for negative values, which a plain char can hold for accented letters.
    const bool number = !lab.empty() && std::isdigit(static_cast<unsigned char>(lab[0]));
    // The insert comes last so that a value is marked as listed only when it is really written.
    // Its result is false for a repeat, which leaves one row per value, in the order first met.
    if (number || lab_left_out_of_situacio(lab) || !listed.insert(lab).second) continue;
    rows.push_back(fmt::format("{}|{}", lab, lab_state(lab)));
  }
  return rows;
}

// tabdiag's codes that are not active: no longer used ("I") or of a blank state, in the
// classes the checks tell apart (1, 2, 5 and 7 diagnoses and activities, 4 procedures).
struct CodeState {
  std::string_view code;
  // "I" or "". Active codes are not listed, since state_of answers "A" for whatever it does not
  // find.
  const char* est;
};
// Has an effect only on codes that some row table also carries, because states are looked up while
// rows are written. The codes stay in the pools, so records go on drawing B053 although it is
// marked "I".
constexpr CodeState kCodeStates[] = {{"B053", "I"},  {"Z3041", "I"}, {"Z3002", "I"}, {"H547", "I"},
                                     {"U0005", "I"}, {"59840", "I"}, {"Z9992", ""},  {"U5152", ""},
                                     {"U527", ""},   {"66821", ""}};

const char* state_of(std::string_view code) {
  for (const CodeState& s : kCodeStates)
    if (s.code == code) return s.est;
  return "A";
}

// A tabdiag row of four values with the code's state and its lab count.
std::string with_state(std::string_view row, std::string_view lab) {
  // Appends two columns to the four given: 99344 ends as "4||A|1", where the empty value between
  // the bars is its missing category. The row must come without a state or lab count of its own.
  return fmt::format("{}|{}|{}", row, state_of(first_value(row)), lab);
}
// Codes whose slots carry a visit number or a count take one lab.
std::string with_state(std::string_view row, SlotLab lab) {
  return with_state(row, lab == SlotLab::Visit || lab == SlotLab::Count ? "1" : "");
}

// Gathers tabdiag from all the row tables, without removing duplicates, so a code may stand in
// only one of them. The activity-sheet, community and animal codes are written as counts, which
// gives each a lab count of "1".
std::vector<std::string> diagnosis_rows() {
  std::vector<std::string> rows;
  for (const CodeRow& c : kCodes) rows.push_back(with_state(c.row, c.lab));
  for (const auto* list : {&kAppActivities, &kAppTargets, &kCommunityCodes, &kAnimalCodes}) {
    for (const std::string& row : rows_of(*list)) rows.push_back(with_state(row, SlotLab::Count));
  }
  for (const std::string& row : kAppTallyRows) rows.push_back(with_state(row, SlotLab::Count));
  for (const std::string_view row : checked_case_code_rows()) {  // diag|descrip|clase|cod_cat|lab
    // Case rows already end in their lab count. It is cut off at the last bar so that the state
    // can go in before it, in the same column as for the other rows.
    const size_t lab = row.rfind('|');
    rows.push_back(with_state(row.substr(0, lab), row.substr(lab + 1)));
  }
  return rows;
}

// The register's code catalogs, from the codes records draw: diseases (codienf and their
// names in cie) and the other codes as procedures (cpt), all active but one. Pregnancy
// codes are for women and child checks for children, so that an audit finds records at odds.
struct CodeCatalogs {
  // codienf and cie describe the same diseases in the same order, one with the limits of sex and
  // age and the other with the name; cpt holds both in one row.
  std::vector<std::string> codienf, cie, cpt;
};

// Compares beginnings, so "O" covers the whole pregnancy chapter and "Z34" covers Z349, while a
// full code such as "88141" also matches longer codes that start with it.
bool for_women(std::string_view code) {
  for (std::string_view prefix : {"O", "N7", "Z34", "Z35", "Z39", "88141", "Z0141", "Z0182"})
    if (code.starts_with(prefix)) return true;
  return false;
}

// Splits the rows of kCodes and of the checked cases into the three lists, numbering them in one
// sequence. Codes that appear only on activity, community or animal sheets are not included.
CodeCatalogs code_catalog_rows() {
  CodeCatalogs out;
  int number = 0;
  std::vector<std::string_view> rows;
  for (const CodeRow& c : kCodes) rows.push_back(c.row);
  rows.insert(rows.end(), checked_case_code_rows().begin(), checked_case_code_rows().end());
  for (const std::string_view row : rows) {
    const std::vector<std::string> parts = fixtures::split_row(row);
    // Views into `parts`, which lives for one turn of the loop. That is enough because the rows
    // pushed below are freshly formatted strings.
    const std::string_view code = parts[0], name = parts[1], clase = parts[2], category = parts[3];
    const std::string sexo = for_women(code) ? "F" : "";
    // Four columns in one text: unit and value of the lowest age, then of the highest. The two
    // child checks end at 11 years, the others at 120.
    const std::string ages = code == "Z001" || code == "99381" ? "D|0|A|11" : "D|0|A|120";
    // These catalogs know two states only. A code whose tabdiag state is blank, such as U527,
    // counts as active here.
    const std::string est = std::string_view(state_of(code)) == "I" ? "I" : "A";
    // Counts on across both kinds of code, so a number is never used in both codienf and cpt.
    const std::string codigo = fmt::format("{:06}", ++number);
    // A class "1" code without a category cannot be split and goes to cpt with the procedures. The
    // category's length decides the cut: A009 with A00 becomes 000001|A00|9||1||D|0|A|120|A.
    if (clase == "1" && !category.empty()) {
      out.codienf.push_back(fmt::format("{}|{}|{}||{}|{}|{}|{}", codigo, category, code.substr(category.size()), clase,
                                        sexo, ages, est));
      out.cie.push_back(fmt::format("{}|{}|{}", category, code.substr(category.size()), name));
    } else {
      out.cpt.push_back(fmt::format("{}|{}|{}|{}|{}|{}|{}", codigo, code, name, sexo, ages, clase, est));
    }
  }
  return out;
}

std::vector<std::string> profession_rows() {
  std::vector<std::string> rows;
  for (const Profession& p : kProfessions) rows.push_back(fmt::format("{}|{}", p.code, p.name));
  return rows;
}

// Keeps all of `a` and then all of `b`. Rows found in both would be written twice, so the checked
// cases' lists should hold only what the tables above lack.
std::vector<std::string> joined(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  std::vector<std::string> out = a;
  out.insert(out.end(), b.begin(), b.end());
  return out;
}

// Fills the pools first, then the establishments with their staff, in the order of
// establishment_defs.
World make_world() {
  // The values follow the order in which World declares its fields. Many of the pools have the
  // same type, so two of them swapped here would still compile and would put, say, financers where
  // ethnicities belong.
  World w{kPlaces,
          {},
          pool_of(kCareUnits),
          code_pool(),
          TextPool(kLabValues),
          pool_of(kFinancers),
          pool_of(kEthnicities),
          app_place_pool(),
          pool_of(kAppActivities),
          pool_of(kAppTargets),
          Pool<CodePair>(kAppTallies),
          pool_of(kCommunityCodes),
          pool_of(kAnimalCodes),
          case_pool(checked_cases()),
          case_pool(vaccine_cases())};
  const auto& defs = establishment_defs();
  for (size_t i = 0; i < defs.size(); ++i) {
    // The place pointer refers to the constant table and not to a member of `w`, so it stays valid
    // when the finished world is returned.
    Establishment e{reg::establishment_key(defs[i].number), defs[i].disa, &kPlaces[defs[i].place], {}};
    // Takes every staff code, including those staff_rows leaves out. Filtering here as well would
    // do away with the sheets that name an unknown person.
    for (size_t k = 0; k < defs[i].staff; ++k) e.staff.push_back(staff_code(i, k));
    w.establishments.push_back(std::move(e));
  }
  return w;
}

}  // namespace

// The pool holds pointers to the elements of `cases`, not copies. The vector has to outlive the
// pool and must not be changed meanwhile; the parsed lists returned by checked_cases and its
// siblings are meant for this, a temporary vector is not.
Pool<const CheckedCase*> case_pool(const std::vector<CheckedCase>& cases) {
  std::vector<Pool<const CheckedCase*>::Entry> entries;
  for (const CheckedCase& c : cases) entries.push_back({&c, c.weight});
  return Pool<const CheckedCase*>(entries);
}

// Built on the first call and shared from then on; the language makes that first call safe across
// threads. Call it only once static initialisation is over, since it reads tables of this file
// that are themselves filled at start-up.
const World& World::get() {
  static const World world = make_world();
  return world;
}

// Writes one catalog per call into `dir`. The calls do not depend on one another, so their order
// is free, but each name has to match the rows beside it, since organisation_rows and place_rows
// choose their columns by name.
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
  write_catalog(dir, "tabvar", tabvar_rows());
  // Chapters, groups and categories are each completed with the rows of the checked cases, whose
  // codes diagnosis_rows adds to tabdiag. Leaving one of the three out would leave those codes
  // without their category or its parents.
  write_catalog(dir, "capitulo", joined(kChapterRows, checked_case_chapter_rows()));
  write_catalog(dir, "grupo", joined(kGroupRows, checked_case_group_rows()));
  write_catalog(dir, "categori", joined(kCategoryRows, checked_case_category_rows()));
  write_catalog(dir, "tabdiag", diagnosis_rows());
  write_catalog(dir, "situacio", situacio_rows());
  // Made once for the three catalogs below, so that they come from a single pass and numbering.
  const CodeCatalogs codes = code_catalog_rows();
  write_catalog(dir, "codienf", codes.codienf);
  write_catalog(dir, "cie", codes.cie);
  write_catalog(dir, "cpt", codes.cpt);
}

}  // namespace vok::synth
