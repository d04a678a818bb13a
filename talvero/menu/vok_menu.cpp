/*
 * Holds the menu as constant tables: an array of bars for each popup, the list that gives those
 * arrays their popup names, and the pads at the top. Links are made by text: a pad or opens()
 * gives a name to look up in kPopups, and runs() gives a name to look up in the command registry.
 * The compiler checks neither link, so a renamed popup or command has to be changed at both ends.
 * A bar's number identifies it inside its popup, while its place in the array is its place on
 * screen.
 */
#include "talvero/menu/vok_menu.h"

namespace vok::talvero::menu {
namespace {

// --- Ambito ---

constexpr Bar kAmbito[] = {
    heading(1, "Ámbito Administrativo"),
    opens(2, "   DIRESA/DISA : - - -", "diresa"),
    opens(3, "   Red : - - -", "red"),
    opens(4, "   Microred : - - -", "microred"),
    separator(5),
    heading(6, "Ámbito Geográfico"),
    opens(7, "   Dpto : - - -", "dpto"),
    opens(8, "   Prov : - - -", "prov"),
    opens(9, "   Dist : - - -", "dist"),
    separator(10),
    opens(11, "Tipo de Establecimiento", "tipodeesta"),
    opens(12, "Establecimiento : - - -", "establecim"),
    separator(13),
    opens(14, "Unid.Productoras (UPS)", "unidproduc"),
    separator(15),
    runs(16, "Salir", "Finaliza").with_shortcut("Alt+F4", "ALT+F4"),
};
// The argument is the scope level ZonaTrab receives, not a bar number: bar 2 of "ambito" leads
// here and happens to pass "2", but bar 7 leads to "dpto", which passes "6".
constexpr Bar kDiresa[] = {runs(1, "Cambiar...", "ZonaTrab", "2")};
constexpr Bar kRed[] = {runs(1, "Cambiar...", "ZonaTrab", "3")};
constexpr Bar kMicrored[] = {runs(1, "Cambiar...", "ZonaTrab", "4")};
constexpr Bar kDpto[] = {runs(1, "Cambiar...", "ZonaTrab", "6")};
constexpr Bar kProv[] = {runs(1, "Cambiar...", "ZonaTrab", "7")};
constexpr Bar kDist[] = {runs(1, "Cambiar...", "ZonaTrab", "8")};
// Level 5 falls between the "4" of "microred" and the "6" of "dpto", although "ambito" shows this
// entry after all the geographic ones.
constexpr Bar kEstablecim[] = {runs(1, "Seleccionar...", "ZonaTrab", "5")};
// The arguments are establishment-type codes and do not follow the bar numbers: bar 3 passes "4"
// and bar 4 passes "1". Each code has to have a caption in kTipoEstablecimientoItems, or the
// command's acceptance test turns it down.
constexpr Bar kTipodeesta[] = {
    runs(1, "Todos los Tipos de Establecimiento", "p_TipoEstablecimiento", "0"),
    separator(2),
    runs(3, "Solo Institutos", "p_TipoEstablecimiento", "4"),
    runs(4, "Solo Hospitales", "p_TipoEstablecimiento", "1"),
    runs(5, "Solo Centros de Salud", "p_TipoEstablecimiento", "2"),
    runs(6, "Solo Puestos de Salud", "p_TipoEstablecimiento", "3"),
};
// Picking and clearing are separate commands here and in the personnel, financing and ethnic
// popups: the name ending in 2 belongs to the bar that takes all.
constexpr Bar kUnidproduc[] = {
    runs(1, "Seleccionar ...", "p_Servicio"),
    separator(2),
    runs(3, "Todas las UPS", "p_Servicio2"),
};

// --- Filtro ---

constexpr Bar kFiltro[] = {
    opens(1, "Periodo : ENERO -DICIEMBRE 1010", "periodo"),
    separator(2),
    runs(3, "Edad", "p_Edad"),
    opens(4, "Personal", "personal"),
    opens(5, "Financiador : - - -", "financiado"),
    opens(6, "Etnia", "etnia"),
};
constexpr Bar kPeriodo[] = {runs(1, "Cambiar...", "p_Periodo")};
// The bar for all the personnel comes first here, so it is number 1, whereas the UPS and financing
// popups have theirs as number 3.
constexpr Bar kPersonal[] = {
    runs(1, "Todo el Personal", "p_GrupoProfesional2"),
    separator(2),
    runs(3, "Seleccionar Grupo Profesional ...", "p_GrupoProfesional"),
    runs(4, "Selecionar Personal ...", "p_Personal"),
    runs(5, "Solo Profesionales Medicos", "p_GrupoMedicos"),
};
constexpr Bar kFinanciado[] = {
    runs(1, "Seleccionar ...", "p_Financiador"),
    separator(2),
    runs(3, "Todos los Financiadores", "p_Financiador2"),
};
// Two pickers share one reset: p_GrupoEtnico2 is the only bar here for returning to all, whether a
// group or a single ethnicity was picked.
constexpr Bar kEtnia[] = {
    runs(1, "Seleccionar Grupo Etnico ...", "p_GrupoEtnico"),
    runs(2, "Seleccionar Etnia ...", "p_Etnia"),
    separator(3),
    runs(4, "Todas las Etnias", "p_GrupoEtnico2"),
};

// --- Reportes ---

constexpr Bar kReportes[] = {
    opens(1, "Generales", "generales"),
    separator(2),
    opens(3, "Estrategias Sanitarias", "estrategia"),
    opens(4, "Etapas de Vida", "etapasdevi"),
    opens(5, "Componentes Especiales", "componente"),
    separator(6),
    opens(7, "Epidemiológicos", "epidemia"),
};

// Numbers 4 and 6 are unused, so bar 5 is the fourth entry. The digits given to r_clas are report
// codes: bar 3 passes "4" and bar 5 passes "7".
constexpr Bar kGenerales[] = {
    opens(1, "Atenciones", "atenciones"),
    opens(2, "Morbilidad", "morbilidad"),
    runs(3, "Procedimientos (22a)", "r_clas", "4"),
    runs(5, "Actividades de Salud (22b)", "r_clas", "7"),
    separator(7),
    opens(8, "Servicios", "servicios"),
    runs(9, "Transmisibles - Sujetas a Vigilancia", "r_tran"),
    separator(10),
    opens(11, "Profesionales", "profesiona"),
};
// One module serves several bars, told apart by the letter alone. The letters continue in
// "servicios": r_gene11 has "A" and "C" here and "B" there, r_gene13 has "A" and "B" here and "C"
// there.
constexpr Bar kAtenciones[] = {
    runs(1, "Número de Atendidos y Atenciones por Sexo según Grupo Etáreo", "r_gene11", "A"),
    runs(2, "Número de Atendidos y Atenciones por Grupo Etareo según Distrito de Procedencia", "r_gene13", "A"),
    runs(3, "Número de Atendidos y Atenciones por Grupo Etareo según Pertenencia Etnica", "r_gene13", "B"),
    runs(4, "Número de Atendidos y Atenciones por Sexo según Financiadores", "r_gene11", "C"),
    runs(5, "Número de Atenciones por Establecimiento según Categorias", "r_gene15", "A"),
};
// The report codes follow the order of the bars, not the letter in the prompt: "03c" is 10301 and
// "03a" is 10302. The last bar names a form and passes no code.
constexpr Bar kMorbilidad[] = {
    runs(1, "Por Capítulos (03c)", "r_morb", "10301"),
    runs(2, "Por Grupos (03a)", "r_morb", "10302"),
    runs(3, "Por Categorias (03b)", "r_morb", "10303"),
    runs(4, "Por Subcategorias (03d)", "r_morb", "10304"),
    separator(5),
    runs(6, "Por Código Especifico...", "especifico"),
};
// The r_gene16 codes run backwards down the list, "C", "B", "A", so a code cannot be worked out
// from its bar's position.
constexpr Bar kServicios[] = {
    runs(1, "Número de Atendidos y Atenciones por Servicio según Grupo Etareo", "r_gene13", "C"),
    runs(2, "Número de Atendidos y Atenciones por Servicio según Sexo", "r_gene11", "B"),
    runs(3, "Número de Atendidos y Atenciones por Tipo de Profesional", "r_gene16", "C"),
    runs(4, "Atendidos y Atenciones al Servicio por Grupo Etnico", "r_gene16", "B"),
    runs(5, "Atendidos y Atenciones por Tipo de Financiador", "r_gene16", "A"),
};
// The second bar has a module of its own and needs no report code; it is also the only bar of the
// menu shown in bold italic.
constexpr Bar kProfesiona[] = {
    runs(1, "Según Responsable (40a)", "r_prof", "10901"),
    runs(2, "Según Actividades (40b)", "r_prof_40b").bold_italic(),
};

// Bar 18 stands before separator 16 and bar 17, and number 11 is unused, so a position must not be
// taken for a number: element 14, counting from 0, is bar 18. Most bars name their own module,
// while bar 12 goes through the shared r_form with a code.
constexpr Bar kEstrategia[] = {
    opens(1, "Inmunizaciones", "inmunizaci"),
    runs(2, "Alimentación y Nutrición Saludable", "r_nutricion_fto"),
    runs(3, "Salud Mental y Cultura de Paz", "r_mental_fto"),
    opens(4, "Salud Sexual y Reproductiva", "ssr"),
    runs(5, "Daños No Transmisibles", "r_no_trans"),
    opens(6, "Enf. Metaxénicas y Otras Transmisibles por Vectores", "metax"),
    runs(7, "Control y Prevención de Tuberculosis", "r_tbc_fto"),
    runs(8, "Salud Bucal", "r_bucal_ppr"),
    runs(9, "Prevención y Control de Infecciones VIH/SIDA", "r_vih_fto"),
    runs(10, "Zoonosis", "r_zoonosis_rabia"),
    runs(12, "Atención por Contaminación con Metales Pesados", "r_form", "212"),
    runs(13, "Salud Ocular", "r_ocular_fto"),
    runs(14, "Salud Familiar", "r_familiar_fto"),
    runs(15, "Salud Escolar", "r_escolar_fto"),
    runs(18, "Medicina Alternativa", "r_medicina_alternativa"),
    separator(16),
    runs(17, "Información para Indicadores Capita", "r_capita"),
};
// Numbers 4, 5, 8 and 9 are unused. The long prompt of bar 7 is written as two adjacent literals
// that become one text; the blank ending the first keeps "Grupos" and "(Residencia" apart.
constexpr Bar kInmunizaci[] = {
    runs(1, "Reporte Análitico Regular", "r_inmun_fto"),
    separator(2),
    runs(3, "A1-A2 Registro de Vacunación y Seguimiento del Niño y de la Niña,MER y Otros Grupos",
         "r_inmun_fto_a1_a2"),
    runs(6, "B1-B2 Consolidado de Vacunación y Seguimiento del Niño y de la Niña,MER y Otros Grupos",
         "r_inmun_fto_b1_b2"),
    runs(7,
         "B1-B2 Consolidado de Vacunación y Seguimiento del Niño y de la Niña,MER y Otros Grupos "
         "(Residencia Habitual)",
         "r_inmun_fto_b1_b2_reshab"),
    opens(10, "Vacunación Extramural", "inmunizacive"),
    separator(11),
    runs(12, "Verificación del Registro de Vacunados en VOK", "r_inmun_seguimiento_fto"),
};
// Opened by bar 10 of "inmunizaci". The numbers start again at 1, which is no clash, since a bar
// is looked up within its popup.
constexpr Bar kInmunizacive[] = {
    runs(1, "Reporte Análitico (VE)", "r_inmun_ve_fto"),
    runs(2, "B1-B2 Consolidado de Vacunación y Seguimiento del Niño y de la Niña,MER y Otros Grupos (VE)",
         "r_inmun_ve_b1_b2"),
    runs(3,
         "B1-B2 Consolidado de Vacunación y Seguimiento del Niño y de la Niña,MER y Otros Grupos "
         "(Residencia Habitual)(VE)",
         "r_inmun_fto_b1_b2_reshab_ve"),
};
constexpr Bar kSsr[] = {
    opens(1, "Materno Perinatal", "matern"),
    opens(2, "Planificación Familiar", "pf"),
};
// The first prompt here is also the one in "pf", so popup name and bar number, not the prompt,
// tell the two apart.
constexpr Bar kMatern[] = {
    runs(1, "Reporte Mensual de Actividades", "r_matern_fto"),
    runs(2, "Reporte Mensual de Parto por EE.SS", "r_parto_fto"),
};
constexpr Bar kPf[] = {runs(1, "Reporte Mensual de Actividades", "r_planif_fto")};
// Each disease has a module of its own, so no bar carries an argument.
constexpr Bar kMetax[] = {
    runs(1, "Malaria", "r_malaria_fto"),
    runs(2, "Leishmaniasis", "r_leishmaniasis_fto"),
    runs(3, "Bartonelosis", "r_bartonelosis_fto"),
    runs(4, "Dengue", "r_dengue_fto"),
    runs(5, "Chikungunya", "r_chikungunya_fto"),
    runs(6, "Fiebre Amarilla", "r_fiebre_amarilla_fto"),
    runs(7, "Chagas", "r_chagas_fto"),
};

// "Adulto" is the one stage that runs the shared r_form, which needs the code "303" to know the
// report; the others name their own module.
constexpr Bar kEtapasdevi[] = {
    runs(1, "Niño", "r_ninno_fto"),
    runs(2, "Adolescente", "r_adolescente"),
    runs(3, "Joven", "r_joven_fto"),
    runs(4, "Adulto", "r_form", "303"),
    runs(5, "Adulto Mayor", "r_adulto_mayor_fto"),
};
constexpr Bar kComponente[] = {
    runs(1, "Discapacidad", "r_discapacidad"),
    runs(2, "Salud Ambiental", "r_form", "402"),
    runs(3, "Promoción de la Salud", "r_bralto_fto"),
};
// Both entries are headings, so the popup opens but offers nothing to choose.
constexpr Bar kEpidemia[] = {
    heading(1, "Búsqueda Activa"),
    heading(2, "Diagnósticos de Notificación Inmediata"),
};

// The strategy bar "Salud Bucal" runs r_bucal_ppr itself; nothing opens this popup.
constexpr Bar kBucal[] = {
    runs(1, "Reporte de Avance de Metas Físicas - PpR", "r_bucal_ppr"),
    runs(2, "Reporte de Morbilidad", "r_form", "209"),
    runs(3, "Reporte de Procedimientos", "r_bucal_fto", "209A"),
    runs(4, "Reporte de Atendidos y Atenciones", "r_bucal_fto", "209B"),
};

// --- Utilitarios, Ayuda ---

constexpr Bar kUtilitario[] = {
    runs(3, "Reindexar TABLAS del VOK", "reindexa")
        .with_message("Permite actualizar las tablas Diresa/Disa, Dpto, ServiSal, Profesio, Tabdiag, TabEtniia, etc."),
    separator(4),
    runs(5, "Ejecutar EQUIVALENCIA de códigos 2013", "equivale2013")
        .with_message("Permite actualizar las tablas VOK según los códigos CIE/CPT/CDT para el VOK 2013."),
    separator(6),
    runs(7, "Procesar DATOS del VOK", "importar"),
    runs(8, "Procesar datos por DNI del VOK", "fdni").disabled(),
    separator(9),
    runs(10, "Procesar Comparativo QOTA y JUX", "proc_inmuni"),
};
// The leading blank of the message is part of the text and is shown.
constexpr Bar kAyuda[] = {
    runs(1, "Acerca del sistema...", "acerca").with_message(" Información Acerca del Sistema"),
};

// Each name must match the text given to opens() or to a pad letter for letter. Order is free
// because lookup is by name, but a repeated name would hide the later popup. A new array of bars
// cannot be reached until it is listed here. The entries hold spans, not copies, which works
// because the arrays last as long as the program.
constexpr Popup kPopups[] = {
    {"ambito", kAmbito},         {"diresa", kDiresa},         {"red", kRed},
    {"microred", kMicrored},     {"dpto", kDpto},             {"prov", kProv},
    {"dist", kDist},             {"tipodeesta", kTipodeesta}, {"establecim", kEstablecim},
    {"unidproduc", kUnidproduc}, {"filtro", kFiltro},         {"periodo", kPeriodo},
    {"personal", kPersonal},     {"financiado", kFinanciado}, {"etnia", kEtnia},
    {"reportes", kReportes},     {"generales", kGenerales},   {"atenciones", kAtenciones},
    {"morbilidad", kMorbilidad}, {"servicios", kServicios},   {"profesiona", kProfesiona},
    {"estrategia", kEstrategia}, {"inmunizaci", kInmunizaci}, {"inmunizacive", kInmunizacive},
    {"ssr", kSsr},               {"matern", kMatern},         {"pf", kPf},
    {"metax", kMetax},           {"etapasdevi", kEtapasdevi}, {"componente", kComponente},
    {"epidemia", kEpidemia},     {"bucal", kBucal},           {"utilitario", kUtilitario},
    {"ayuda", kAyuda},
};

// "Ayuda" shares its key with "Ambito".
constexpr Pad kPads[] = {
    {"Ambito", 'A', "ambito"},          {"Filtro", 'F', "filtro"}, {"Reportes", 'R', "reportes"},
    {"Utilitarios", 'U', "utilitario"}, {"Ayuda", 'A', "ayuda"},
};

// Built at compile time, so it is ready even for code that runs during static initialization.
constexpr MenuDefinition kVokMenu{kPads, kPopups};

}  // namespace

// The reference, and the pointers find() returns from it, stay valid for the whole run.
const MenuDefinition& vok_menu() { return kVokMenu; }

}  // namespace vok::talvero::menu
