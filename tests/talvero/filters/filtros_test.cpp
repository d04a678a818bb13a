// The filter procedures: what each choice sets, shows and excludes, and how a code the
// catalog no longer holds goes back to all.

#include <gtest/gtest.h>

#include "talvero/framework/local_catalogs.h"
#include "talvero/shell/inicializa.h"
#include "talvero/shell/settings_file.h"
#include "tests/talvero/filters/fake_dialogs.h"

namespace vok::talvero::testing {
namespace {

namespace fs = std::filesystem;

// Exercises the filter procedures over small catalogs written for each test. A picker's answer,
// "code;name", goes into the settings and from there to the window text, the menu prompt and the
// flag of the button that clears it. In these tests the procedures ending in 1 show again what the
// settings hold, going back to all when the catalog lacks the code, and those ending in 2 clear
// the choice. Group and member filters share one text, so setting one also affects the other. The
// last test starts the program from a saved settings file and expects the same results.
void write_catalog(const FiltrosFixture& f, const LocalCatalog& catalog, const std::vector<std::string>& rows) {
  write_indexed(f.folder.datos() / (std::string(catalog.name) + ".dbf"), field_defs(catalog), rows, catalog.key);
}

struct StaffFixture : FiltrosFixture {
  // Written after the base fixture has built the procedures, so the catalogs are looked up when a
  // filter runs. The last field of a staff row is the professional group: ANA belongs to 05.
  StaffFixture() {
    write_catalog(*this, kProfesio, {"00|DE CODPSAL EN BLANCO", "05|OBSTETRA", "01|MEDICO"});
    write_catalog(*this, kMstrpers, {"00000000000|CODPSAL EN BLANCO|00", "12345678901|ROJAS PEREZ ANA|05"});
  }
};

TEST(Staff, AMemberSetsTheirGroupAndTheMinusButtonClearsAllThree) {
  StaffFixture f;
  // Doctors-only is turned on first, so that the member chosen next has something to turn off.
  f.filtros.p_GrupoMedicos();
  f.dialogs.answers[Picker::hpersonal] = "12345678901;" + padded("ROJAS PEREZ ANA", 40);
  f.filtros.p_Personal();

  EXPECT_EQ(f.settings()._vmpersonal, "12345678901");
  // The answer carries no group; 05 is found through the member's row in the staff catalog.
  EXPECT_EQ(f.settings()._vmgrupoprofesional, "05");
  EXPECT_FALSE(f.settings()._vmgrupomedicos);
  EXPECT_EQ(f.prompt("filtro", 4), "Personal :  ROJAS PEREZ ANA");
  EXPECT_TRUE(f.bold("filtro", 4));
  EXPECT_EQ(f.window.txtPersonal, "ROJAS PEREZ ANA");
  EXPECT_TRUE(f.window.cmdPersonalBorrar);

  // Clearing the group clears the member and doctors-only as well, since the three share one text
  // and one button.
  f.filtros.p_GrupoProfesional2();
  EXPECT_EQ(f.settings()._vmpersonal, std::string(kAllPersonal));
  EXPECT_EQ(f.settings()._vmgrupoprofesional, "00");
  EXPECT_FALSE(f.settings()._vmgrupomedicos);
  EXPECT_EQ(f.prompt("filtro", 4), "Personal :  - - -");
  EXPECT_FALSE(f.bold("filtro", 4));
  EXPECT_EQ(f.window.txtPersonal, "- - -");
  EXPECT_FALSE(f.window.cmdPersonalBorrar);
}

TEST(Staff, AGroupAfterDoctorsOnlyTurnsDoctorsOff) {
  StaffFixture f;
  f.filtros.p_GrupoMedicos();
  EXPECT_EQ(f.window.txtPersonal, "Solo MEDICOS");
  EXPECT_TRUE(f.window.cmdPersonalBorrar);
  EXPECT_TRUE(f.settings()._vmgrupomedicos);

  f.dialogs.answers[Picker::hgrupoprofesional] = "05;" + padded("OBSTETRA", 40);
  f.filtros.p_GrupoProfesional();
  EXPECT_FALSE(f.settings()._vmgrupomedicos);
  EXPECT_EQ(f.settings()._vmgrupoprofesional, "05");
  // Choosing a group also puts the member back to all, so the two can't disagree.
  EXPECT_EQ(f.settings()._vmpersonal, std::string(kAllPersonal));
  EXPECT_EQ(f.prompt("filtro", 4), "Personal :  Grupo: OBSTETRA");
}

TEST(Staff, TheBlankStaffRowCountsAsNoMember) {
  StaffFixture f;
  // The row has a name, but its code is the one that stands for all staff. The code decides, so
  // the name isn't shown.
  f.dialogs.answers[Picker::hpersonal] = std::string(kAllPersonal) + ";" + padded("CODPSAL EN BLANCO", 40);
  f.filtros.p_Personal();
  EXPECT_EQ(f.window.txtPersonal, "- - -");
  EXPECT_FALSE(f.window.cmdPersonalBorrar);
  EXPECT_EQ(f.settings()._vmgrupoprofesional, "00");
}

TEST(Ethnicity, AnEthnicityAfterAGroupClearsTheGroup) {
  FiltrosFixture f;
  write_catalog(f, kEtnias, {"01|AMAZONICO"});
  write_catalog(f, kEtnias2018, {"07|ASHANINKA|01"});  // the period starts in 2019
  f.dialogs.answers[Picker::hgrupoetnico] = "01;" + padded("AMAZONICO", 40);
  f.filtros.p_GrupoEtnico();
  EXPECT_EQ(f.window.txtEtnia, "Grupo: AMAZONICO");
  EXPECT_EQ(f.settings()._vmetnia, "00");

  f.dialogs.answers[Picker::hetnia] = "07;" + padded("ASHANINKA", 120);
  f.filtros.p_Etnia();
  EXPECT_EQ(f.settings()._vmetnia, "07");
  // The row puts ASHANINKA in group 01, yet the group goes back to all. This differs from staff,
  // where a chosen member sets the group.
  EXPECT_EQ(f.settings()._vmgrupoetnico, "00");
  EXPECT_EQ(f.prompt("filtro", 6), "Etnia :  ASHANINKA");
  EXPECT_TRUE(f.window.cmdEtniaBorrar);

  f.filtros.p_GrupoEtnico2();
  EXPECT_EQ(f.settings()._vmetnia, "00");
  EXPECT_EQ(f.prompt("filtro", 6), "Etnia :  - - -");
  EXPECT_FALSE(f.window.cmdEtniaBorrar);
}

TEST(Catalogs, ACodeTheCatalogNoLongerHoldsGoesBackToAllWithoutAMessage) {
  FiltrosFixture f;
  write_catalog(f, kTablaups, {"301203|MEDICINA GENERAL|A"});
  write_catalog(f, kFinancia, {"02|SIS"});
  // No Profesio, MstrPers, Etnias or TabEtnia file at all.
  Settings& s = f.settings();
  // The first two codes are looked up in catalogs that hold other codes, and the rest in catalogs
  // with no file. Both cases must end the same way.
  s._vmservicio = "999999";
  s._vmfinanciador = "07";
  s._vmgrupoprofesional = "05";
  s._vmpersonal = "12345678901";
  s._vmgrupoetnico = "03";
  s._vmetnia = "09";
  f.filtros.p_Servicio1();
  f.filtros.p_Financiador1();
  f.filtros.p_GrupoProfesional1();
  f.filtros.p_Personal1();
  f.filtros.p_GrupoEtnico1();
  f.filtros.p_Etnia1();

  EXPECT_EQ(s._vmservicio, "000000");
  EXPECT_EQ(s._vmfinanciador, "00");
  EXPECT_EQ(s._vmgrupoprofesional, "00");
  EXPECT_EQ(s._vmpersonal, std::string(kAllPersonal));
  EXPECT_EQ(s._vmgrupoetnico, "00");
  EXPECT_EQ(s._vmetnia, "00");
  for (const std::string* text :
       {&f.window.txtUPS, &f.window.txtFinanciador, &f.window.txtPersonal, &f.window.txtEtnia}) {
    EXPECT_EQ(*text, "- - -");
  }
  EXPECT_EQ(f.prompt("ambito", 14), "Unid.Productoras (UPS) :  - - -");
  EXPECT_EQ(f.prompt("filtro", 5), "Financiador :  - - -");
  // Going back to all is silent: neither a message nor a status is given.
  EXPECT_TRUE(f.folder.ui.messages.empty());
  EXPECT_TRUE(f.folder.ui.statuses.empty());
}

TEST(Catalogs, ALongCareUnitNameIsCutInTheMenuOnly) {
  FiltrosFixture f;
  const std::string name = "CONSULTORIO EXTERNO DE MEDICINA FISICA Y REHABILITACION";
  write_catalog(f, kTablaups, {"301203|" + name + "|A"});
  f.dialogs.answers[Picker::hservicios] = "301203;" + padded(name, 254);
  f.filtros.p_Servicio();
  EXPECT_EQ(f.settings()._vmservicio, "301203");
  EXPECT_EQ(f.window.txtUPS, name);
  // The prompt takes the first 40 characters of the name, while the window text above has the
  // whole name without its padding.
  EXPECT_EQ(f.prompt("ambito", 14), "Unid.Productoras (UPS) :  " + name.substr(0, 40));
  EXPECT_TRUE(f.window.cmdUPSBorrar);
  f.filtros.p_Servicio2();
  EXPECT_EQ(f.settings()._vmservicio, "000000");
  EXPECT_FALSE(f.window.cmdUPSBorrar);
}

TEST(Catalogs, APickerClosedWithoutAChoiceKeepsTheFilter) {
  StaffFixture f;
  f.settings()._vmgrupoprofesional = "05";
  // Shows the group already in the settings without opening a picker, which is why seven calls
  // give six openings.
  f.filtros.p_GrupoProfesional1();
  f.filtros.p_GrupoProfesional();
  f.filtros.p_Personal();
  f.filtros.p_Financiador();
  f.filtros.p_Servicio();
  f.filtros.p_GrupoEtnico();
  f.filtros.p_Etnia();
  EXPECT_EQ(f.dialogs.opened.size(), 6u);
  EXPECT_EQ(f.settings()._vmgrupoprofesional, "05");
  EXPECT_EQ(f.window.txtPersonal, "Grupo: OBSTETRA");
}

TEST(Period, ShowsTheTextMakesTheYearFolderAndHidesTheGroupButtonFrom2018) {
  FiltrosFixture f;
  write_catalog(f, kEtnias, {"01|AMAZONICO"});
  f.settings()._vmgrupoetnico = "01";
  // Puts the group on the board before the period changes, so the test can see that it outlives
  // its button.
  f.filtros.p_GrupoEtnico1();
  f.settings()._vmfechaini = dbf::Date::from_ymd(2018, 3, 1);
  f.settings()._vmfechafin = dbf::Date::from_ymd(2018, 3, 31);
  // The Temp folder is removed to show that a change of period creates it again, along with the
  // year folder.
  fs::remove_all(f.folder.root() / "Temp");
  f.dialogs.period_answer = true;
  f.filtros.p_Periodo();

  // Start and end fall in one month, so the month is written once; the 2017 range below spans
  // several and names both.
  EXPECT_EQ(f.state()._cperiodo, "01-31 MARZO 2018");
  EXPECT_EQ(f.state().nom_mes, "MARZO");
  EXPECT_EQ(f.window.txtPeriodo, "01-31 MARZO 2018");
  EXPECT_EQ(f.prompt("filtro", 1), "Periodo :  01-31 MARZO 2018");
  EXPECT_FALSE(f.bold("filtro", 1));
  EXPECT_EQ(f.state()._pathanno, f.folder.root() / "2018");
  EXPECT_TRUE(fs::is_directory(f.folder.root() / "2018"));
  EXPECT_TRUE(fs::is_directory(f.folder.root() / "Temp"));
  // The flag follows the year of the period: off for 2018, on again for 2017.
  EXPECT_FALSE(f.window.Command25);
  EXPECT_EQ(f.window.txtEtnia, "Grupo: AMAZONICO");  // chosen earlier, still shown

  f.settings()._vmfechaini = dbf::Date::from_ymd(2017, 1, 1);
  f.settings()._vmfechafin = dbf::Date::from_ymd(2017, 12, 31);
  // Applies the dates in the settings directly, with no dialog in between.
  f.filtros.p_Periodo1();
  EXPECT_TRUE(f.window.Command25);
  EXPECT_EQ(f.state()._cperiodo, "01-ENERO AL 31-DICIEMBRE 2017");
}

TEST(Period, ACancelledDialogChangesNothing) {
  FiltrosFixture f;
  f.filtros.p_Periodo1();
  const std::string before = f.state()._cperiodo;
  // The date is changed in the settings before the dialog is cancelled. The period text must stay
  // as it was, so a cancel doesn't recompute it.
  f.settings()._vmfechaini = dbf::Date::from_ymd(2017, 5, 5);
  f.filtros.p_Periodo();
  EXPECT_EQ(f.dialogs.periods, 1);
  EXPECT_EQ(f.state()._cperiodo, before);
}

TEST(AgeGroups, TheChosenSetNeedsANameElseSet901) {
  FiltrosFixture f;
  Settings& s = f.settings();
  // Position 3 names set 4. Set 5 is left without a name, so choosing 905 below falls back to 901
  // in the settings as well as on the board.
  s._vmgrupoetareoN[3] = "ESCOLARES";
  s._vmgrupoetareo = "904";
  f.filtros.p_Edad();
  EXPECT_EQ(f.dialogs.age_groups, 1);
  EXPECT_EQ(f.window.txtEdad, "Según ESCOLARES");
  EXPECT_EQ(f.prompt("filtro", 3), "Edad :  Según ESCOLARES");
  EXPECT_FALSE(f.bold("filtro", 3));

  s._vmgrupoetareo = "905";
  f.filtros.p_Edad1();
  EXPECT_EQ(s._vmgrupoetareo, "901");
  EXPECT_EQ(f.window.txtEdad, "Según ETAPAS DE VIDA");
}

TEST(TypeAndSector, TheCombosSetTheirFilters) {
  FiltrosFixture f;
  f.filtros.p_TipoEstablecimiento("1");
  EXPECT_EQ(f.settings()._vmtipoestablecimiento, "1");
  EXPECT_EQ(f.window.cboTipoEstablecimiento, "1");
  EXPECT_EQ(f.window.tipo_establecimiento_caption(), "SOLO HOSPITALES");
  EXPECT_EQ(f.prompt("ambito", 11), "Tipo de Establecimiento :  SOLO HOSPITALES");
  EXPECT_TRUE(f.bold("ambito", 11));
  // "0" means all establishments: the prompt goes back to dashes and loses its bold.
  f.filtros.p_TipoEstablecimiento("0");
  EXPECT_EQ(f.prompt("ambito", 11), "Tipo de Establecimiento :  - - -");
  EXPECT_FALSE(f.bold("ambito", 11));

  f.filtros.p_AmbitoEESS("9");
  EXPECT_EQ(f.settings()._vmambitoeess, "9");
  EXPECT_EQ(f.window.comboAmbito, "9");
}

}  // namespace
}  // namespace vok::talvero::testing

namespace vok::talvero::testing {
namespace {

TEST(Start, TheSavedScopeAndFiltersComeBackOnTheBoard) {
  FiltrosFixture f;
  write_catalog(f, kMstrpers, {"12345678901|ROJAS PEÑA ANA|05"});
  Settings saved;
  saved._vmnivel = 3;
  // Two pairs of code and padded name. With level 3 the second pair names the scope, hence "RED:
  // RED VILLA" below, while txtDisa takes the first.
  saved._vmentorno = "34;" + padded("ÑUÑOA SUR", 40) + ";02;" + padded("RED VILLA", 40);
  saved._vmfechaini = dbf::Date::from_ymd(2018, 5, 5);
  saved._vmfechafin = dbf::Date::from_ymd(2018, 5, 5);
  saved._vmpersonal = "12345678901";
  saved._vmfinanciador = "02";  // no financer catalog: back to all
  saved._vmambitoeess = "4";    // the sector always starts as all
  // The file has to be in place before Inicializa runs, because that call reads it.
  save_settings(f.folder.root() / kSettingsFileName, saved);

  Inicializa(f.state(), f.filtros, 2026);

  EXPECT_EQ(f.settings()._vmentorno, saved._vmentorno);
  EXPECT_EQ(f.window.txtDisa, "ÑUÑOA SUR");
  EXPECT_EQ(f.state()._centinombre, "RED: RED VILLA");
  // A period of a single day is written as one date, not as a range.
  EXPECT_EQ(f.window.txtPeriodo, "05 MAYO 2018");
  EXPECT_EQ(f.window.txtPersonal, "ROJAS PEÑA ANA");
  // The group was never saved; it comes from the member's row in the staff catalog.
  EXPECT_EQ(f.settings()._vmgrupoprofesional, "05");
  EXPECT_EQ(f.window.txtFinanciador, "- - -");
  EXPECT_EQ(f.settings()._vmfinanciador, "00");
  EXPECT_EQ(f.window.comboAmbito, "0");
  EXPECT_EQ(f.window.txtEdad, "Según ETAPAS DE VIDA");
  EXPECT_EQ(f.window.txtEtnia, "- - -");
  EXPECT_FALSE(f.window.Command25);
}

}  // namespace
}  // namespace vok::talvero::testing
