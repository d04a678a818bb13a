// The scope procedures: level pickers, step-up buttons and what p_Ambito1 derives.

#include <gtest/gtest.h>

#include "tests/talvero/filters/fake_dialogs.h"

namespace vok::talvero::testing {
namespace {

// Builds one link of the scope chain in the form the pickers return: code and name blank-padded to
// their field widths. The defaults fit every level but the establishment, which takes 9 and 100.
std::string pair(std::string_view code, std::string_view name, size_t code_width = 2, size_t name_width = 40) {
  return padded(code, code_width) + ";" + padded(name, name_width);
}

// A picker returns the whole chain down to its level, so each constant extends the one before and
// they must stay in this order.
const std::string kDisa = pair("34", "LIMA SUR");
const std::string kRed = kDisa + ";" + pair("02", "RED VILLA");
const std::string kMicrored = kRed + ";" + pair("05", "MR SAN JUAN");
// An establishment recorded under no Red, in Microred "03".
const std::string kEstabNoRed = kDisa + ";" + pair("00", "NO PERTENECE A NINGUNA RED") + ";" +
                                pair("03", "MR TRES") + ";" + pair("000001234", "CS ALFA", 9, 100);
const std::string kDpto = pair("15", "LIMA");
const std::string kDist = kDpto + ";" + pair("01", "LIMA") + ";" + pair("40", "SURCO");

TEST(Scope, ADisaChoiceSetsLevelChainCodesFieldsPromptsAndButtons) {
  FiltrosFixture f;
  // The fake dialog returns this text when the DISA picker is opened; the level given to ZonaTrab
  // decides which picker that is.
  f.dialogs.answers[Picker::hdisa] = kDisa;
  f.filtros.ZonaTrab(2);

  EXPECT_EQ(f.dialogs.opened, std::vector<Picker>{Picker::hdisa});
  EXPECT_EQ(f.settings()._vmnivel, 2);
  // The chain is stored with its padding, while the names taken from it for the state and the
  // window are trimmed.
  EXPECT_EQ(f.settings()._vmentorno, kDisa);
  EXPECT_EQ(f.state()._cdisa, "34");
  EXPECT_EQ(f.state()._cred, "");
  EXPECT_EQ(f.state()._centinombre, "LIMA SUR");
  EXPECT_EQ(f.state().nom_disa, "LIMA SUR");
  EXPECT_EQ(f.state()._cnivelactual, "A");
  EXPECT_EQ(f.window.txtDisa, "LIMA SUR");
  // Levels below the chosen one show a placeholder, and their menu prompts are not bold.
  EXPECT_EQ(f.window.txtRed, "- - -");
  EXPECT_EQ(f.prompt("ambito", 2), "   DIRESA/DISA :  LIMA SUR");
  EXPECT_TRUE(f.bold("ambito", 2));
  EXPECT_EQ(f.prompt("ambito", 3), "   Red :  - - -");
  EXPECT_FALSE(f.bold("ambito", 3));
  EXPECT_EQ(f.prompt("ambito", 12), "Establecimiento :  - - -");
  EXPECT_TRUE(f.window.cmdDisaBorrar);
  EXPECT_FALSE(f.window.cmdRedBorrar);
  EXPECT_GT(f.window_changes, 0);
}

TEST(Scope, AnEstablishmentWithoutRedHidesTheRedButtonAndStepsBackToItsMicrored) {
  FiltrosFixture f;
  // Sets a type other than "all" first, so that the reset made by choosing an establishment can be
  // seen.
  f.filtros.p_TipoEstablecimiento("1");
  f.dialogs.answers[Picker::hestable] = kEstabNoRed;
  f.filtros.ZonaTrab(5);

  EXPECT_EQ(f.settings()._vmnivel, 5);
  EXPECT_EQ(f.state()._cred, "00");
  EXPECT_EQ(f.state()._ccodestab, "000001234");
  EXPECT_EQ(f.state()._centinombre, "CS ALFA");
  EXPECT_EQ(f.window.txtRed, "NO PERTENECE A NINGUNA RED");
  // Code 00 stands for belonging to no Red, so there is no Red to step up to, although the chain
  // still carries that pair and the window shows its name.
  EXPECT_FALSE(f.window.cmdRedBorrar);
  EXPECT_TRUE(f.window.cmdMicroredBorrar);
  EXPECT_TRUE(f.window.cmdEstablecimientoBorrar);
  // One establishment has one type: the filter is back to all and switched off.
  EXPECT_EQ(f.settings()._vmtipoestablecimiento, "0");
  EXPECT_FALSE(f.window.cboTipoEstablecimiento_enabled);
  EXPECT_FALSE(f.menu.find("ambito", 11)->enabled);

  // Drops the last of the four pairs and goes from level 5 to 4. The Red pair 00 stays in the
  // chain.
  f.filtros.p_EstablecimientoNo();
  EXPECT_EQ(f.settings()._vmnivel, 4);
  EXPECT_EQ(f.settings()._vmentorno, kDisa + ";" + pair("00", "NO PERTENECE A NINGUNA RED") + ";" + pair("03", "MR TRES"));
  EXPECT_EQ(f.state()._cmred, "03");
  EXPECT_EQ(f.state()._centinombre, "MICRORED: MR TRES");
  EXPECT_EQ(f.window.txtEstab, "- - -");
  EXPECT_TRUE(f.window.cboTipoEstablecimiento_enabled);
  EXPECT_TRUE(f.menu.find("ambito", 11)->enabled);
  // The type filter can be used again but stays at "all"; the earlier "1" is not brought back.
  EXPECT_EQ(f.settings()._vmtipoestablecimiento, "0");
}

TEST(Scope, TheMicroredButtonAtAnEstablishmentRemovesOnePairOnly) {
  FiltrosFixture f;
  // Level and chain are written straight into the settings, so p_Ambito1 has to run before the
  // window and the codes agree with them.
  f.settings()._vmnivel = 5;
  f.settings()._vmentorno = kMicrored + ";" + pair("000001234", "CS ALFA", 9, 100);
  f.filtros.p_Ambito1();
  f.filtros.p_MicroRedNo();

  // The level falls by two, from 5 to 3, while the chain loses one of its four pairs. What is
  // shown must therefore be derived from the level and not from the number of pairs.
  EXPECT_EQ(f.settings()._vmnivel, 3);
  EXPECT_EQ(f.settings()._vmentorno, kMicrored);  // three pairs; the third is ignored at level 3
  EXPECT_EQ(f.window.txtDisa, "LIMA SUR");
  EXPECT_EQ(f.window.txtRed, "RED VILLA");
  EXPECT_EQ(f.window.txtMRed, "- - -");
  EXPECT_EQ(f.window.txtEstab, "- - -");
  EXPECT_EQ(f.state()._cmred, "");
  EXPECT_EQ(f.state()._centinombre, "RED: RED VILLA");
  EXPECT_TRUE(f.window.cmdRedBorrar);
  EXPECT_FALSE(f.window.cmdMicroredBorrar);
}

TEST(Scope, ADepartmentAfterADisaReplacesTheChainAndSwitchesTheFamily) {
  FiltrosFixture f;
  f.dialogs.answers[Picker::hred] = kRed;
  f.filtros.ZonaTrab(3);
  f.dialogs.answers[Picker::hdist] = kDist;
  // The district picker's text replaces the stored chain whole; nothing of the DISA and Red chosen
  // before is kept in front of it.
  f.filtros.ZonaTrab(8);

  EXPECT_EQ(f.settings()._vmnivel, 8);
  EXPECT_EQ(f.state()._cdisa, "");
  EXPECT_EQ(f.state()._cdpto, "15");
  EXPECT_EQ(f.state()._cprov, "01");
  EXPECT_EQ(f.state()._cdist, "40");
  // A geographic scope is named by all its levels joined with dashes, where an administrative one
  // uses only its last level, as in "RED: RED VILLA".
  EXPECT_EQ(f.state()._centinombre, "LIMA - LIMA - SURCO");
  EXPECT_EQ(f.state()._cnivelactual, "G");
  EXPECT_EQ(f.window.txtDisa, "- - -");
  EXPECT_EQ(f.window.txtDist, "SURCO");
  EXPECT_FALSE(f.bold("ambito", 2));
  EXPECT_EQ(f.prompt("ambito", 9), "   Distrito :  SURCO");
  // The "(*)" marks the family in force, so it leaves one title as it appears on the other.
  EXPECT_EQ(f.window.tituloA, "Ámbito Administrativo");
  EXPECT_EQ(f.window.tituloG, "Ámbito Geográfico (*)");
  EXPECT_TRUE(f.window.cmdDptoBorrar && f.window.cmdProvBorrar && f.window.cmdDistBorrar);
  EXPECT_FALSE(f.window.cmdDisaBorrar || f.window.cmdRedBorrar);
  // The names of the administrative chain stay as they were.
  EXPECT_EQ(f.state().nom_red, "RED VILLA");
}

TEST(Scope, LevelOneShowsNothingAndKeepsTheLastFamily) {
  FiltrosFixture f;
  f.dialogs.answers[Picker::hred] = kRed;
  f.filtros.ZonaTrab(3);
  f.filtros.p_RedNo();
  EXPECT_EQ(f.state().nom_red, "RED VILLA");  // kept after stepping back to the DISA
  // Going from level 3 to 2 cuts the last pair, which leaves exactly the text a DISA choice would
  // have stored.
  EXPECT_EQ(f.settings()._vmentorno, kDisa);
  f.filtros.p_DisaNo();

  EXPECT_EQ(f.settings()._vmnivel, 1);
  EXPECT_EQ(f.settings()._vmentorno, "");
  EXPECT_EQ(f.state()._centinombre, "- - -");
  // Level 1 belongs to neither family, so the state keeps the one of the last chosen level.
  EXPECT_EQ(f.state()._cnivelactual, "A");
  EXPECT_FALSE(f.window.cmdDisaBorrar || f.window.cmdRedBorrar || f.window.cmdMicroredBorrar ||
               f.window.cmdEstablecimientoBorrar || f.window.cmdDptoBorrar || f.window.cmdRHDptoBorrar);
  EXPECT_TRUE(f.window.cboTipoEstablecimiento_enabled);
}

TEST(Scope, TheFamilyIsChosenOnTheTitlesOnlyAtLevelOne) {
  FiltrosFixture f;
  // Derives the window from the starting settings, where no level has been chosen yet.
  f.filtros.p_Ambito1();
  f.filtros.choose_scope_family("G");
  EXPECT_EQ(f.state()._cnivelactual, "G");
  EXPECT_EQ(f.window.tituloG, "Ámbito Geográfico (*)");
  f.filtros.choose_scope_family("A");
  EXPECT_EQ(f.window.tituloA, "Ámbito Administrativo (*)");
  EXPECT_EQ(f.window.tituloG, "Ámbito Geográfico");

  f.dialogs.answers[Picker::hred] = kRed;
  f.filtros.ZonaTrab(3);
  // At level 3 the family follows from the level, so this call must leave both the state and the
  // titles alone.
  f.filtros.choose_scope_family("G");
  EXPECT_EQ(f.state()._cnivelactual, "A");
  EXPECT_EQ(f.window.tituloA, "Ámbito Administrativo (*)");
}

TEST(Scope, APickerClosedWithoutAChoiceOrAnUnknownLevelChangesNothing) {
  FiltrosFixture f;
  f.dialogs.answers[Picker::hdisa] = kDisa;
  f.filtros.ZonaTrab(2);
  // A copy, not a reference, so it still holds the old values if the calls below change the
  // window.
  const MainWindowModel before = f.window;
  const int changes = f.window_changes;

  // An empty text is how a picker reports that it was closed without a choice; level and chain
  // must then stay as they were.
  f.dialogs.answers[Picker::hred] = "";
  f.filtros.ZonaTrab(3);
  f.filtros.ZonaTrab(1);
  f.filtros.ZonaTrab(12);
  // Only the DISA and Red pickers were opened: levels 1 and 12 have none and return without
  // asking.
  EXPECT_EQ(f.dialogs.opened.size(), 2u);
  EXPECT_EQ(f.settings()._vmnivel, 2);
  EXPECT_EQ(f.settings()._vmentorno, kDisa);
  EXPECT_EQ(f.window.txtDisa, before.txtDisa);
  EXPECT_EQ(f.window_changes, changes);
}

TEST(Scope, AResidenceLevelShowsOnlyTheResidenceFields) {
  FiltrosFixture f;
  f.settings()._vmnivel = 10;
  f.settings()._vmentorno = kDist;  // the district pair lies beyond level 10
  f.filtros.p_Ambito1();

  // The residence levels use the same code fields as the geographic ones. Level 10 reads two pairs
  // of the chain, so the district code stays empty although a third pair is there.
  EXPECT_EQ(f.state()._cdpto, "15");
  EXPECT_EQ(f.state()._cprov, "01");
  EXPECT_EQ(f.state()._cdist, "");
  EXPECT_EQ(f.state()._centinombre, "LIMA - LIMA");
  EXPECT_EQ(f.window.txtRHDpto, "LIMA");
  EXPECT_EQ(f.window.txtRHProv, "LIMA");
  EXPECT_EQ(f.window.txtRHDist, "- - -");
  // The plain department field stays blank even though its code is set, because the level decides
  // which group of fields is filled.
  EXPECT_EQ(f.window.txtDpto, "- - -");
  EXPECT_EQ(f.prompt("ambito", 7), "   Dpto :  - - -");
  EXPECT_TRUE(f.window.cmdRHDptoBorrar && f.window.cmdRHProvBorrar);
  EXPECT_FALSE(f.window.cmdRHDistBorrar || f.window.cmdDptoBorrar);

  f.filtros.p_RHProvNo();
  EXPECT_EQ(f.settings()._vmnivel, 9);
  // One of the three pairs is removed, so the province pair is still in the text, now beyond level
  // 9 just as the district pair was beyond level 10.
  EXPECT_EQ(f.settings()._vmentorno, kDpto + ";" + pair("01", "LIMA"));
}

}  // namespace
}  // namespace vok::talvero::testing
