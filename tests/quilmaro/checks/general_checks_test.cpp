// The table of general checks: one check per flag, the messages the results show, and the
// activity-sheet tests the checks share.

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>

#include "quilmaro/checks/general_checks.h"

namespace vok::quilmaro {
namespace {

// Checks sit at position flag minus one: index 0 holds flag 1 and index 97 holds flag 98. A check
// inserted in the middle would shift every later flag and fail here. Each check must also bring a
// message, at least one field and a condition.
TEST(GeneralChecks, HoldFlags001To098OnceEachInOrderWithTheirMessages) {
  const auto& checks = general_checks();
  // An assertion that ends the test, so a wrong count is reported once and not again through
  // shifted flags in the loop.
  ASSERT_EQ(checks.size(), static_cast<size_t>(kGeneralCheckCount));
  for (size_t i = 0; i < checks.size(); ++i) {
    EXPECT_EQ(checks[i].flag, static_cast<int>(i + 1));
    EXPECT_TRUE(checks[i].message.starts_with("* ")) << checks[i].flag;
    EXPECT_FALSE(checks[i].fields.empty()) << checks[i].flag;
    EXPECT_NE(checks[i].condition, nullptr) << checks[i].flag;
  }
  // 99 and 0 are the nearest numbers outside the table on either side; the lookup must throw for
  // both.
  EXPECT_THROW(general_check(99), std::out_of_range);
  EXPECT_THROW(general_check(0), std::out_of_range);
}

// Families repeat one check for numbered slots, so the sample takes mainly their ends, where a
// shifted slot shows. In the diagnosis family each slot takes three flags: slot 1 has 15, 16 and
// 17, and slot 6 starts at 15 + 3 * 5 = 30. Flag 16 words its message differently from 19 and 31,
// so one template does not cover that family.
TEST(GeneralChecks, MessagesAndFieldsOfFamiliesNameTheirSlot) {
  const struct {
    int flag;
    const char* message;
    std::vector<std::string> fields;
  } cases[] = {
      {1, "* Codigo del Establecimiento (cod_2000) no figura en tabla Establec.", {"cod_2000", "cod_disa", "disa"}},
      {2, "* Fecha ingresada no es coherente.", {"ano", "mes", "dia"}},
      {4, "* Campo Fichafam vacío o ingresado con prefijo AMS.", {"fichafam"}},
      {14, "* No debe existir relación N-C , N-R , R-C en campos Establec y Servicio.", {"establec", "servicio"}},
      {15, "* Campo Diagnost1 es diferente de D, P o R.", {"diagnost1", "codigo1"}},
      {16, "* Campos Diagnost1 o codigo1, o ambos, no contienen datos.", {"diagnost1", "codigo1"}},
      {17, "* Valor del campo codigo1 no existe en la tabla TABDIAG.", {"codigo1"}},
      {19, "* Campos Diagnost2 o codigo2, no contienen datos.", {"diagnost2", "codigo2"}},
      {30, "* Campo Diagnost6 es diferente de D, P o R.", {"diagnost6", "codigo6"}},
      {31, "* Campos Diagnost6 o codigo6, no contienen datos.", {"diagnost6", "codigo6"}},
      {32, "* Valor del campo codigo6 no existe en la tabla TABDIAG.", {"codigo6"}},
      {34, "* Ingreso de DNI inválidos en registros que no son APP.", {"dni"}},
      {40, "* Ingreso de UPS (cod_servsa) inválido.", {"cod_servsa"}},
      {41, "* Codigo1 de clase 4 deben tener Diagnóstico tipo D.", {"codigo1", "diagnost1"}},
      {52, "* Codigo6 ingresado es inactivo según tabla TABDIAG.", {"codigo6"}},
      {58, "* Codigo6 ingresado (Polio,Colera,Viruela o Sarampión) debe tener diagnóstico Presuntivo (P).",
       {"codigo6", "diagnost6"}},
      {59, "* Codigo1 ingresado (Rabia,Fiebre Hemorrágica,Viruela de los monos) debe tener diagnóstico Presuntivo (P).",
       {"codigo1", "diagnost1"}},
      {70, "* Codigo6 ingresado es aplicable solamente para Varones.", {"codigo6", "sexo"}},
      {71, "* Codigo1 ingresado es aplicable solamente para Mujeres.", {"codigo1", "sexo"}},
      {82, "* Codigo6 ingresado sí o sí debe tener 1 lab ingresado.", {"codigo6", "labconf6"}},
      {87, "* Codigo5 ingresado sí o sí debe tener 2 lab ingresados.", {"codigo5", "labconf5"}},
      {88, "* Evaluar APP y los campos codigos, diagnosticos y labconf.",
       {"fichafam", "codigo1", "diagnost1", "labconf1", "codigo2", "diagnost2", "labconf2"}},
      {89, "* Evaluar APP y que el grupo de codigo3,diagnost3 y labconf3 deben estar vacíos.",
       {"codigo3", "diagnost3", "labconf3"}},
      {92, "* Evaluar APP y que el grupo de codigo6,diagnost6 y labconf6 deben estar vacíos.",
       {"codigo6", "diagnost6", "labconf6"}},
      {93, "* Valor ingresado en labconf1 es inactivo según la tabla SITUACIO.", {"labconf1"}},
      {95, "* Valor ingresado en labconf3 es inactivo según la tabla SITUACIO.", {"labconf3"}},
      {98, "* Valor ingresado en labconf6 es inactivo según la tabla SITUACIO.", {"labconf6"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(general_check_message(c.flag), c.message) << c.flag;
    // The order of the field names counts as well as the names.
    EXPECT_EQ(general_check(c.flag).fields, c.fields) << c.flag;
  }
}

// The rows are chosen to set the four tests apart, on values padded to ten characters. A leading
// blank before APP is ignored by the trimmed and query tests but not by the untrimmed one. The
// query test alone also accepts a blank value and the short AMS0, though not AMS1. The app test
// ignores case and blanks anywhere, so " a p p1" passes, while "A P" lacks the third letter and
// fails.
TEST(ActivitySheets, TheFourTestsTellSheetsFromPersons) {
  const struct {
    const char* fichafam;
    bool trimmed, query, untrimmed, app;
  } cases[] = {
      {"AMS04123  ", true, true, true, false},
      {" APP12    ", true, true, false, true},
      {"app12     ", false, false, false, true},
      {"          ", false, true, false, false},
      {"AMS0      ", false, true, false, false},
      {"AMS1      ", false, false, false, false},
      {"AAA1      ", true, true, true, false},
      {"HC0001    ", false, false, false, false},
      {"A PP1     ", false, false, false, true},
      {" a p p1   ", false, false, false, true},
      {"A P       ", false, false, false, false},
  };
  // Each value goes through all four tests, so a change that makes two of them agree where they
  // should differ fails on at least one row.
  for (const auto& c : cases) {
    EXPECT_EQ(trimmed_activity_sheet(c.fichafam), c.trimmed) << c.fichafam;
    EXPECT_EQ(query_activity_sheet(c.fichafam), c.query) << c.fichafam;
    EXPECT_EQ(untrimmed_activity_sheet(c.fichafam), c.untrimmed) << c.fichafam;
    EXPECT_EQ(app_sheet(c.fichafam), c.app) << c.fichafam;
  }
}

}  // namespace
}  // namespace vok::quilmaro
