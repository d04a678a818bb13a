// The menu bar as data: every pad, popup and bar in its order, with its number, prompt and
// action; the popup nothing opens; numbers unique within each popup.

#include "talvero/menu/vok_menu.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace vok::talvero::menu {
namespace {

// Shared by outline() and the tests below; the menu is only read, so no test can affect another.
const MenuDefinition& m = vok_menu();

// One line per bar, as the menu shows it from the pads down: number, quoted prompt, then
// what the bar does. Submenus follow their bar, indented.
void outline(const Popup& popup, int depth, std::string& out, std::map<std::string, int>& reached) {
  // Counted on entry, once per arrival, so a popup opened from two bars would end with 2. The test
  // uses these counts after the walk.
  ++reached[std::string(popup.name)];
  for (const Bar& bar : popup.bars) {
    // Two spaces per level, so a bar directly under a pad, at depth 1, is indented by two and one
    // in its submenu by four.
    out += std::string(depth * 2, ' ') + std::to_string(bar.number);
    // A separator shows only its number and dashes, as in "5 ---"; a prompt stored on one would
    // not show up in the outline.
    if (bar.kind != BarKind::separator) out += " \"" + std::string(bar.prompt) + "\"";
    // There is no default case, so a new kind of bar needs its own branch here; without one its
    // line would carry number and prompt but no action.
    switch (bar.kind) {
      case BarKind::separator: out += " ---"; break;
      case BarKind::heading: out += " heading"; break;
      case BarKind::submenu: out += " > " + std::string(bar.submenu); break;
      case BarKind::command:
        out += " = " + std::string(bar.command.name);
        // The argument is left out when empty, which gives "= p_Servicio" for one bar and "=
        // ZonaTrab 2" for another.
        if (!bar.command.argument.empty()) out += " " + std::string(bar.command.argument);
        break;
    }
    // Writes both the key and the text shown for it, since the two can differ: the exit bar gives
    // "key Alt+F4 as ALT+F4".
    if (!bar.shortcut.empty()) out += " key " + std::string(bar.shortcut) + " as " + std::string(bar.shortcut_text);
    // Marks the menu's own flag, not whether a command is registered; utilitario 8 therefore ends
    // in "= fdni disabled".
    if (bar.always_disabled) out += " disabled";
    // Only this style leaves a mark. A bar with another style looks the same as a plain one in the
    // outline.
    if (bar.style == BarStyle::bold_italic) out += " bold-italic";
    // Braces keep the message's own spaces visible, such as the leading one in the message of
    // "Acerca del sistema...".
    if (!bar.message.empty()) out += " {" + std::string(bar.message) + "}";
    out += "\n";
    // Runs after the newline, so the submenu's lines follow the complete line of the bar that
    // opens it.
    if (bar.kind == BarKind::submenu) {
      const Popup* sub = m.find(bar.submenu);
      // A failed ASSERT_ leaves only this call. The callers go on with their remaining bars, so
      // the outline would lack this submenu's lines.
      ASSERT_NE(sub, nullptr) << bar.submenu;
      outline(*sub, depth + 1, out, reached);
    }
  }
}

TEST(VokMenu, EveryPadPopupAndBarInItsOrder) {
  std::string out;
  std::map<std::string, int> reached;
  for (const Pad& pad : m.pads) {
    // A pad's line has no indent and no number, for example "Ambito Alt+A > ambito".
    out += std::string(pad.prompt) + " Alt+" + pad.key + " > " + std::string(pad.popup) + "\n";
    const Popup* popup = m.find(pad.popup);
    ASSERT_NE(popup, nullptr) << pad.popup;
    // Starts at depth 1 so that the bars stand indented below their pad.
    outline(*popup, 1, out, reached);
  }
  // The whole outline is compared as one string, so a moved, renumbered or reworded bar fails the
  // test. The menu( delimiter is needed because prompts such as "Por Capítulos (03c)" contain a
  // parenthesis followed by a quote, which would end a plain raw string. The text starts right
  // after the delimiter and ends with a newline, matching the one written after the last bar.
  // Numbers follow the menu's order and may skip or run backwards: estrategia lists 18 before 16.
  EXPECT_EQ(out, R"menu(Ambito Alt+A > ambito
  1 "Ámbito Administrativo" heading
  2 "   DIRESA/DISA : - - -" > diresa
    1 "Cambiar..." = ZonaTrab 2
  3 "   Red : - - -" > red
    1 "Cambiar..." = ZonaTrab 3
  4 "   Microred : - - -" > microred
    1 "Cambiar..." = ZonaTrab 4
  5 ---
  6 "Ámbito Geográfico" heading
  7 "   Dpto : - - -" > dpto
    1 "Cambiar..." = ZonaTrab 6
  8 "   Prov : - - -" > prov
    1 "Cambiar..." = ZonaTrab 7
  9 "   Dist : - - -" > dist
    1 "Cambiar..." = ZonaTrab 8
  10 ---
  11 "Tipo de Establecimiento" > tipodeesta
    1 "Todos los Tipos de Establecimiento" = p_TipoEstablecimiento 0
    2 ---
    3 "Solo Institutos" = p_TipoEstablecimiento 4
    4 "Solo Hospitales" = p_TipoEstablecimiento 1
    5 "Solo Centros de Salud" = p_TipoEstablecimiento 2
    6 "Solo Puestos de Salud" = p_TipoEstablecimiento 3
  12 "Establecimiento : - - -" > establecim
    1 "Seleccionar..." = ZonaTrab 5
  13 ---
  14 "Unid.Productoras (UPS)" > unidproduc
    1 "Seleccionar ..." = p_Servicio
    2 ---
    3 "Todas las UPS" = p_Servicio2
  15 ---
  16 "Salir" = Finaliza key Alt+F4 as ALT+F4
Filtro Alt+F > filtro
  1 "Periodo : ENERO -DICIEMBRE 1010" > periodo
    1 "Cambiar..." = p_Periodo
  2 ---
  3 "Edad" = p_Edad
  4 "Personal" > personal
    1 "Todo el Personal" = p_GrupoProfesional2
    2 ---
    3 "Seleccionar Grupo Profesional ..." = p_GrupoProfesional
    4 "Selecionar Personal ..." = p_Personal
    5 "Solo Profesionales Medicos" = p_GrupoMedicos
  5 "Financiador : - - -" > financiado
    1 "Seleccionar ..." = p_Financiador
    2 ---
    3 "Todos los Financiadores" = p_Financiador2
  6 "Etnia" > etnia
    1 "Seleccionar Grupo Etnico ..." = p_GrupoEtnico
    2 "Seleccionar Etnia ..." = p_Etnia
    3 ---
    4 "Todas las Etnias" = p_GrupoEtnico2
Reportes Alt+R > reportes
  1 "Generales" > generales
    1 "Atenciones" > atenciones
      1 "Número de Atendidos y Atenciones por Sexo según Grupo Etáreo" = r_gene11 A
      2 "Número de Atendidos y Atenciones por Grupo Etareo según Distrito de Procedencia" = r_gene13 A
      3 "Número de Atendidos y Atenciones por Grupo Etareo según Pertenencia Etnica" = r_gene13 B
      4 "Número de Atendidos y Atenciones por Sexo según Financiadores" = r_gene11 C
      5 "Número de Atenciones por Establecimiento según Categorias" = r_gene15 A
    2 "Morbilidad" > morbilidad
      1 "Por Capítulos (03c)" = r_morb 10301
      2 "Por Grupos (03a)" = r_morb 10302
      3 "Por Categorias (03b)" = r_morb 10303
      4 "Por Subcategorias (03d)" = r_morb 10304
      5 ---
      6 "Por Código Especifico..." = especifico
    3 "Procedimientos (22a)" = r_clas 4
    5 "Actividades de Salud (22b)" = r_clas 7
    7 ---
    8 "Servicios" > servicios
      1 "Número de Atendidos y Atenciones por Servicio según Grupo Etareo" = r_gene13 C
      2 "Número de Atendidos y Atenciones por Servicio según Sexo" = r_gene11 B
      3 "Número de Atendidos y Atenciones por Tipo de Profesional" = r_gene16 C
      4 "Atendidos y Atenciones al Servicio por Grupo Etnico" = r_gene16 B
      5 "Atendidos y Atenciones por Tipo de Financiador" = r_gene16 A
    9 "Transmisibles - Sujetas a Vigilancia" = r_tran
    10 ---
    11 "Profesionales" > profesiona
      1 "Según Responsable (40a)" = r_prof 10901
      2 "Según Actividades (40b)" = r_prof_40b bold-italic
  2 ---
  3 "Estrategias Sanitarias" > estrategia
    1 "Inmunizaciones" > inmunizaci
      1 "Reporte Análitico Regular" = r_inmun_fto
      2 ---
      3 "A1-A2 Registro de Vacunación y Seguimiento del Niño y de la Niña,MER y Otros Grupos" = r_inmun_fto_a1_a2
      6 "B1-B2 Consolidado de Vacunación y Seguimiento del Niño y de la Niña,MER y Otros Grupos" = r_inmun_fto_b1_b2
      7 "B1-B2 Consolidado de Vacunación y Seguimiento del Niño y de la Niña,MER y Otros Grupos (Residencia Habitual)" = r_inmun_fto_b1_b2_reshab
      10 "Vacunación Extramural" > inmunizacive
        1 "Reporte Análitico (VE)" = r_inmun_ve_fto
        2 "B1-B2 Consolidado de Vacunación y Seguimiento del Niño y de la Niña,MER y Otros Grupos (VE)" = r_inmun_ve_b1_b2
        3 "B1-B2 Consolidado de Vacunación y Seguimiento del Niño y de la Niña,MER y Otros Grupos (Residencia Habitual)(VE)" = r_inmun_fto_b1_b2_reshab_ve
      11 ---
      12 "Verificación del Registro de Vacunados en VOK" = r_inmun_seguimiento_fto
    2 "Alimentación y Nutrición Saludable" = r_nutricion_fto
    3 "Salud Mental y Cultura de Paz" = r_mental_fto
    4 "Salud Sexual y Reproductiva" > ssr
      1 "Materno Perinatal" > matern
        1 "Reporte Mensual de Actividades" = r_matern_fto
        2 "Reporte Mensual de Parto por EE.SS" = r_parto_fto
      2 "Planificación Familiar" > pf
        1 "Reporte Mensual de Actividades" = r_planif_fto
    5 "Daños No Transmisibles" = r_no_trans
    6 "Enf. Metaxénicas y Otras Transmisibles por Vectores" > metax
      1 "Malaria" = r_malaria_fto
      2 "Leishmaniasis" = r_leishmaniasis_fto
      3 "Bartonelosis" = r_bartonelosis_fto
      4 "Dengue" = r_dengue_fto
      5 "Chikungunya" = r_chikungunya_fto
      6 "Fiebre Amarilla" = r_fiebre_amarilla_fto
      7 "Chagas" = r_chagas_fto
    7 "Control y Prevención de Tuberculosis" = r_tbc_fto
    8 "Salud Bucal" = r_bucal_ppr
    9 "Prevención y Control de Infecciones VIH/SIDA" = r_vih_fto
    10 "Zoonosis" = r_zoonosis_rabia
    12 "Atención por Contaminación con Metales Pesados" = r_form 212
    13 "Salud Ocular" = r_ocular_fto
    14 "Salud Familiar" = r_familiar_fto
    15 "Salud Escolar" = r_escolar_fto
    18 "Medicina Alternativa" = r_medicina_alternativa
    16 ---
    17 "Información para Indicadores Capita" = r_capita
  4 "Etapas de Vida" > etapasdevi
    1 "Niño" = r_ninno_fto
    2 "Adolescente" = r_adolescente
    3 "Joven" = r_joven_fto
    4 "Adulto" = r_form 303
    5 "Adulto Mayor" = r_adulto_mayor_fto
  5 "Componentes Especiales" > componente
    1 "Discapacidad" = r_discapacidad
    2 "Salud Ambiental" = r_form 402
    3 "Promoción de la Salud" = r_bralto_fto
  6 ---
  7 "Epidemiológicos" > epidemia
    1 "Búsqueda Activa" heading
    2 "Diagnósticos de Notificación Inmediata" heading
Utilitarios Alt+U > utilitario
  3 "Reindexar TABLAS del VOK" = reindexa {Permite actualizar las tablas Diresa/Disa, Dpto, ServiSal, Profesio, Tabdiag, TabEtniia, etc.}
  4 ---
  5 "Ejecutar EQUIVALENCIA de códigos 2013" = equivale2013 {Permite actualizar las tablas VOK según los códigos CIE/CPT/CDT para el VOK 2013.}
  6 ---
  7 "Procesar DATOS del VOK" = importar
  8 "Procesar datos por DNI del VOK" = fdni disabled
  9 ---
  10 "Procesar Comparativo QOTA y JUX" = proc_inmuni
Ayuda Alt+A > ayuda
  1 "Acerca del sistema..." = acerca { Información Acerca del Sistema}
)menu");

  // Every popup but "bucal" is opened from exactly one place.
  for (const Popup& popup : m.popups) {
    // Indexing the map gives 0 for a popup the walk never reached, so an orphan fails here instead
    // of being missed. bucal is expected to be exactly such a popup.
    EXPECT_EQ(reached[std::string(popup.name)], popup.name == "bucal" ? 0 : 1) << popup.name;
  }
}

// The outline starts from the pads and cannot show this popup, so its content is checked directly.
TEST(VokMenu, BucalIsDefinedWithItsFourReportsButNothingOpensIt) {
  const Popup* bucal = m.find("bucal");
  ASSERT_NE(bucal, nullptr);
  const struct {
    int number;
    // r_bucal_fto appears twice, and only the arguments 209A and 209B tell its two bars apart. The
    // first bar must have an empty argument.
    std::string_view command, argument;
  } expected[] = {{1, "r_bucal_ppr", ""}, {2, "r_form", "209"}, {3, "r_bucal_fto", "209A"}, {4, "r_bucal_fto", "209B"}};
  // The equal count rules out extra bars, which the lookups by number below would not notice.
  ASSERT_EQ(bucal->bars.size(), std::size(expected));
  for (const auto& e : expected) {
    const Bar* bar = bucal->find(e.number);
    // Stops the test before the pointer is used, and names the bar number that was not found.
    ASSERT_NE(bar, nullptr) << e.number;
    EXPECT_EQ(bar->command.name, e.command);
    EXPECT_EQ(bar->command.argument, e.argument);
  }
  EXPECT_EQ(bucal->find(1)->prompt, "Reporte de Avance de Metas Físicas - PpR");
}

TEST(VokMenu, BarNumbersAreUniqueAndFindFindsThemOutOfOrder) {
  for (const Popup& popup : m.popups) {
    std::set<int> numbers;
    // insert() reports false when the number is already in the set, and the message then names the
    // popup and the repeated number. The set is new for each popup because the same number may
    // appear in different popups.
    for (const Bar& bar : popup.bars) EXPECT_TRUE(numbers.insert(bar.number).second) << popup.name << " " << bar.number;
  }
  const Popup* estrategia = m.find("estrategia");
  ASSERT_NE(estrategia, nullptr);
  // Bar 18 stands before 16 and 17 in this popup, so a lookup that used the position or assumed
  // ascending numbers would miss it.
  EXPECT_EQ(estrategia->find(18)->prompt, "Medicina Alternativa");
  // The numbers jump from 10 to 12 here, so a gap must give null and not the next bar.
  EXPECT_EQ(estrategia->find(11), nullptr);
  // An unknown popup name gives null too, which the lookups in these tests rely on for their
  // checks.
  EXPECT_EQ(m.find("no_such_popup"), nullptr);
}

}  // namespace
}  // namespace vok::talvero::menu
