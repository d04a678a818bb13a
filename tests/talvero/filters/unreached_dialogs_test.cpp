// The login check against usuarios.dbf and the age-range dialog's logic.

#include <gtest/gtest.h>

#include "talvero/filters/age_range.h"
#include "talvero/filters/login_check.h"
#include "tests/support/register_builder.h"
#include "tests/talvero/framework/program_folder.h"

namespace vok::talvero::testing {
namespace {

// Datos\usuarios.dbf with these "usr_logi|usr_pass" rows.
void write_usuarios(const ProgramFolder& folder, const std::vector<std::string>& rows) {
  // Fields are character columns twelve wide. A row such as "PEDRO|" has nothing after the bar, so
  // its password is empty.
  fixtures::write_table(folder.datos() / "usuarios.dbf",
                        {dbf::FieldDef::character("usr_logi", 12), dbf::FieldDef::character("usr_pass", 12)}, rows);
}

TEST(LoginCheck, OnlyTheFirstRowOfALoginNameIsTried) {
  ProgramFolder folder;
  // "ana" stands before "ANA" to show that names are compared with their case: the first row that
  // counts for ANA is the one with CLAVE1, and only the CLAVE2 row is a repeat.
  write_usuarios(folder, {"ana|secreta", "ANA|CLAVE1", "ANA|CLAVE2", "LUIS|ÑANDÚ", "PEDRO|"});
  const struct {
    const char* user;
    const char* password;
    bool valid;
  } cases[] = {
      {"ANA", "CLAVE1", true},
      {"ANA ", "CLAVE1  ", true},   // trailing blanks aside
      {"ANA", "CLAVE2", false},     // a later row of the same name is never consulted
      {"ANA", "SECRETA", false},    // the boxes type capitals: a row in small letters never matches
      {"AN", "CLAVE1", false},      // exact equality, no prefix
      {"LUIS", "ÑANDÚ", true},      // decoded from the table's code page
      {"LUIS", "ÑANDU", false},
      {"PEDRO", "", true},
      {"PEDRO", "€€", false},
      {"NADIE", "CLAVE1", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(login_valid(folder.datos() / "usuarios.dbf", c.user, c.password), c.valid)
        << c.user << " / " << c.password;
}

TEST(LoginCheck, AceptarClosesEveryTableOrTellsTheSameMessageForEitherMistake) {
  ProgramFolder folder;
  write_usuarios(folder, {"ANA|CLAVE1"});
  // Area 3 is opened by hand so that there is a table to watch: a refusal must leave it open, and
  // an accepted login must close it.
  folder.session.areas.open(3, folder.datos() / "usuarios.dbf", "usr");
  EXPECT_FALSE(login_aceptar(folder.session, "ANA", "OTRA"));
  EXPECT_FALSE(login_aceptar(folder.session, "NADIE", "CLAVE1"));
  // A wrong password and an unknown name both give kLoginRefused, so the user isn't told which of
  // the two was wrong.
  EXPECT_EQ(folder.ui.statuses, std::vector<std::string>(2, std::string(kLoginRefused)));
  EXPECT_TRUE(folder.ui.waits.empty());
  EXPECT_TRUE(folder.session.areas.area(3).is_open());

  EXPECT_TRUE(login_aceptar(folder.session, "ANA", "CLAVE1"));
  EXPECT_FALSE(folder.session.areas.area(3).is_open());
  // Still the two statuses from the refusals: an accepted login shows no message.
  EXPECT_EQ(folder.ui.statuses.size(), 2u);
}

TEST(LoginCheck, AMissingUserTableIsAnError) {
  ProgramFolder folder;
  // No usuarios.dbf was written here. The absent table surfaces as an exception and not as a
  // refused login, which would return false.
  EXPECT_THROW(login_aceptar(folder.session, "ANA", "CLAVE1"), dbf::TableError);
}

TEST(LoginCheck, CancelarEmptiesTheProgramFolder) {
  ProgramFolder folder;
  login_cancelar(folder.session.state);
  // The ProgramFolder constructor filled _pathraiz, so an empty value can only come from
  // login_cancelar.
  EXPECT_TRUE(folder.session.state._pathraiz.empty());
}

// Bounds are stored as one number: days as they are, months plus 50, years plus 100. So 55 shows
// as 5 M, 61 as 11 M and 130 as 30 A. Two zeros give the widest range, 1 D to 99 A, while a zero
// start with a real end shows as 0 D.
TEST(AgeRange, LoadShowsEachBoundInItsUnit) {
  const struct {
    int ini, fin;
    AgeRangeForm shown;
  } cases[] = {
      {0, 0, {"1", "D", "99", "A"}},
      {55, 130, {"5", "M", "30", "A"}},
      {29, 61, {"29", "D", "11", "M"}},
      {0, 199, {"0", "D", "99", "A"}},
      {250, 101, {"7", "M", "1", "A"}},  // beyond 99 years: the box keeps what it showed
  };
  for (const auto& c : cases) {
    // The starting texts differ from the values the other cases expect, so a box that load leaves
    // alone can be told from one it fills. For 250 the years would be 150, and the first pair
    // stays 7 M.
    AgeRangeForm form{"7", "M", "8", "D"};
    form.load(c.ini, c.fin);
    EXPECT_EQ(std::tie(form.txtEdadIni, form.cboTipoIni, form.txtEdadFin, form.cboTipoFin),
              std::tie(c.shown.txtEdadIni, c.shown.cboTipoIni, c.shown.txtEdadFin, c.shown.cboTipoFin))
        << c.ini << ", " << c.fin;
  }
}

// Each bound is encoded as in load and padded to three places, so 11 M and 29 D become " 61; 29".
// Units are checked for both bounds before either number: 12 M with no end unit is refused for the
// missing unit, although 12 is also too many months.
TEST(AgeRange, AceptarEncodesBothBoundsOrNamesTheFirstFault) {
  const struct {
    AgeRangeForm form;
    const char* result;
    std::optional<AgeRangeRefusal> refusal;
  } cases[] = {
      {{"1", "D", "99", "A"}, "  1;199", {}},
      {{"5", "A", "2", "A"}, "105;102", {}},  // the bounds are not compared
      {{"11", "M", "29", "D"}, " 61; 29", {}},
      {{"1", "", "99", "A"}, "", AgeRangeRefusal{kAgeUnitMissingDesde, AgeRangeField::cboTipoIni}},
      {{"12", "M", "99", ""}, "", AgeRangeRefusal{kAgeUnitMissingHasta, AgeRangeField::cboTipoFin}},
      {{"12", "M", "99", "A"}, "", AgeRangeRefusal{kAgeOutOfUnit, AgeRangeField::txtEdadIni}},
      {{"30", "D", "99", "A"}, "", AgeRangeRefusal{kAgeOutOfUnit, AgeRangeField::txtEdadIni}},
      {{"", "A", "99", "A"}, "", AgeRangeRefusal{kAgeOutOfUnit, AgeRangeField::txtEdadIni}},
      {{"1", "D", "0", "A"}, "", AgeRangeRefusal{kAgeOutOfUnit, AgeRangeField::txtEdadFin}},
      {{"1", "D", "0", "D"}, "", AgeRangeRefusal{kAgeOutOfUnit, AgeRangeField::txtEdadFin}},
      {{"1", "D", "0", "M"}, "", AgeRangeRefusal{kAgeOutOfUnit, AgeRangeField::txtEdadFin}},
  };
  for (const auto& c : cases) {
    const AgeRangeOutcome outcome = c.form.aceptar();
    SCOPED_TRACE(c.form.txtEdadIni + c.form.cboTipoIni + " " + c.form.txtEdadFin + c.form.cboTipoFin);
    EXPECT_EQ(outcome.result, c.result);
    // ASSERT stops the test when only one side has a refusal, so the dereference of
    // outcome.refusal below is reached only when it holds a value.
    ASSERT_EQ(outcome.refusal.has_value(), c.refusal.has_value());
    if (c.refusal) {
      EXPECT_EQ(outcome.refusal->message, c.refusal->message);
      EXPECT_EQ(outcome.refusal->focus, c.refusal->focus);
    }
  }
}

}  // namespace
}  // namespace vok::talvero::testing
