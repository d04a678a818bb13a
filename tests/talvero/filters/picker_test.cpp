// The catalog pickers' logic over small catalogs: what each lists, searches and returns.

#include "talvero/filters/picker.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/dbf/table.h"
#include "talvero/framework/local_catalogs.h"
#include "tests/talvero/framework/program_folder.h"

namespace vok::talvero {
namespace {

// `text` blank-padded to `width` characters (UTF-8).
std::string padded(std::string_view text, size_t width) {
  size_t chars = 0;
  // Counts the bytes that don't continue a UTF-8 character (those not of the form 10xxxxxx):
  // "ÁNCASH" has seven bytes but six characters, so it gets 34 blanks to reach 40.
  for (const char c : text) chars += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  // The text must not be longer than the width: the subtraction is unsigned and would wrap to a
  // huge count.
  return std::string(text) + std::string(width - chars, ' ');
}

// Each test gets its own program folder and session, and writes just the catalogs its pickers
// open. The models read the chain codes from this session's state, so a test sets those before
// building a model.
struct PickerFixture {
  State& state() { return folder.session.state; }
  // Writes the catalog into Datos\\ with its index file.
  void write(const LocalCatalog& catalog, const std::vector<std::string>& rows) {
    // A row gives its values separated by "|" in the order of the catalog's fields, and may stop
    // before the last ones. The index is built on the catalog's own key.
    testing::write_indexed(folder.datos() / (std::string(catalog.name) + ".dbf"), field_defs(catalog), rows,
                           catalog.key);
  }

  testing::ProgramFolder folder;
};

// The texts of one column of the list, top to bottom.
std::vector<std::string> listed(const PickerModel& model, size_t column = 0) {
  std::vector<std::string> cells;
  for (size_t row = 0; row < model.row_count(); ++row) cells.push_back(model.cell(row, column));
  return cells;
}

// Where a catalog holds two rows here, one usually lies outside the restriction, so a picker that
// ignored it would list two. The expected lengths add the field widths and separators: a DISA is 2
// + 1 + 40 = 43, a Red 43 + 1 + 43 = 87 and a Microred 87 + 1 + 43 = 131.
TEST(PickerModel, EveryPickerListsItsRestrictionAndReturnsItsFieldsAtTheirWidths) {
  PickerFixture f;
  f.state()._cdisa = "01";
  f.state()._cred = "01";
  // The same department and province codes narrow both the plain pickers and the "rh" ones:
  // Lambayeque falls out by its department and Barranca by its province.
  f.state()._cdpto = "15";
  f.state()._cprov = "01";
  f.write(kDisa, {"01|LIMA NORTE"});
  f.write(kRed, {"01|01|LIMA NORTE|RED TUPAC", "02|01|CALLAO|RED BONILLA"});
  f.write(kMicrored, {"01|01|01|LIMA NORTE|RED TUPAC|MR SANTA LUZMILA", "01|02|01|LIMA NORTE|RED RIMAC|MR RIMAC"});
  f.write(kEstablec, {"000006208|CS LAURA RODRIGUEZ|01|01|01|LIMA NORTE|RED TUPAC|MR SANTA LUZMILA|15|01|35|2|1|I-4"});
  f.write(kDpto, {"15|LIMA"});
  f.write(kProv, {"15|01|LIMA|LIMA", "14|01|LAMBAYEQUE|CHICLAYO"});
  f.write(kDist, {"15|01|35|LIMA|LIMA|SAN MARTIN DE PORRES", "15|02|01|LIMA|BARRANCA|BARRANCA"});
  f.write(kTablaups, {"301101|MEDICINA GENERAL|1"});
  f.write(kProfesio, {"01|MEDICO"});
  f.write(kMstrpers, {"12345678901|PEREZ GOMEZ JUAN|01"});
  f.write(kFinancia, {"01|USUARIO"});
  f.write(kEtnias, {"80|MESTIZO"});
  f.write(kEtnias2018, {"80|MESTIZO|80"});  // the period starts in 2019
  f.write(kCapitulo, {"01|CIERTAS ENFERMEDADES INFECCIOSAS"});
  // Nothing sets the chapter and group of the morbidity pickers: only blank codes match.
  f.write(kGrupo, {"A15|TUBERCULOSIS|01", "A00|INFECCIOSAS INTESTINALES|"});
  f.write(kCategori, {"A00|COLERA||", "A01|FIEBRES|01|01A0"});

  const struct {
    Picker picker;
    std::string_view caption;
    size_t length;
  } cases[] = {
      {Picker::hdisa, "Seleccionar DISA", 43},
      {Picker::hred, "Seleccionar RED", 87},
      {Picker::hmicrred, "Seleccionar MICRORED", 131},
      {Picker::hestable, "Seleccionar ESTABLECIMIENTO", 242},
      {Picker::hdpto, "Seleccionar DEPARTAMENTO", 43},
      {Picker::hprov, "Seleccionar PROVINCIA", 87},
      {Picker::hdist, "Seleccionar DISTRITO", 131},
      {Picker::hrhdpto, "Seleccionar DEPARTAMENTO", 43},
      {Picker::hrhprov, "Seleccionar PROVINCIA", 87},
      {Picker::hrhdist, "Seleccionar DISTRITO", 131},
      {Picker::hservicios, "Seleccionar UPS", 261},
      {Picker::hgrupoprofesional, "Seleccionar GRUPO PROFESIONAL", 43},
      {Picker::hpersonal, "Seleccionar PERSONAL", 52},
      {Picker::hfinanciador, "Seleccionar FINANCIADOR", 43},
      {Picker::hgrupoetnico, "Seleccionar GRUPO ETNICO", 43},
      {Picker::hetnia, "Seleccionar ETNIA", 123},
      {Picker::hcapitulo, "Seleccionar CAPÍTULO de Morbilidad", 257},
      {Picker::hgrupom, "Seleccionar GRUPO de Morbilidad", 259},
      {Picker::hcategori, "Seleccionar CATEGORIA de Morbilidad", 258},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(picker_name(c.picker)));
    const PickerModel model(f.state(), c.picker);
    EXPECT_EQ(model.caption(), c.caption);
    // The checks below need a current row, so a wrong count ends the test here.
    ASSERT_EQ(model.row_count(), 1u);
    EXPECT_EQ(model.current_row(), 0u);
    EXPECT_TRUE(model.can_choose());
    // The size is in bytes. It equals the sum of the field widths only because the rows written
    // above are plain ASCII.
    EXPECT_EQ(model.choose().size(), c.length);
  }
}

TEST(PickerModel, TheDisaPickerReturnsCodeAndNameUntrimmed) {
  PickerFixture f;
  f.write(kDisa, {"01|LIMA NORTE", "02|CALLAO"});
  PickerModel model(f.state(), Picker::hdisa);
  EXPECT_EQ(model.column_count(), 2u);
  EXPECT_EQ(model.header(0), "Cód.");
  EXPECT_EQ(model.header(1), "DISA");
  // The cells shown are trimmed, while the chosen text keeps the blanks of the 40-character name
  // field.
  EXPECT_EQ(listed(model, 1), (std::vector<std::string>{"LIMA NORTE", "CALLAO"}));
  EXPECT_EQ(model.choose(), "01;" + padded("LIMA NORTE", 40));
  // Moving the current row is enough to change what choose() returns; no new search is needed.
  model.set_current_row(1);
  EXPECT_EQ(model.choose(), "02;" + padded("CALLAO", 40));
}

TEST(PickerModel, TheRedPickerListsTheRedsOfTheChainsDisaOnly) {
  PickerFixture f;
  f.write(kRed, {"01|01|LIMA NORTE|RED TUPAC", "01|02|LIMA NORTE|RED RIMAC", "02|01|CALLAO|RED BONILLA",
                 "01|03|LIMA NORTE|RED BORRADA"});
  // Records are numbered from 0 here, so 3 is the fourth row, "RED BORRADA". Its DISA matches, and
  // only the deletion mark keeps 0103 off the list for DISA 01.
  dbf::Table::open(f.folder.datos() / "red.dbf").set_deleted(3, true);
  const struct {
    std::string cdisa;
    std::vector<std::string> codes;
  } cases[] = {
      {"", {}},  // level 1: no DISA in the chain
      {"01", {"0101", "0102"}},
      {"02", {"0201"}},
  };
  for (const auto& c : cases) {
    // The chain is set before each model is built, and every case builds a new one.
    f.state()._cdisa = c.cdisa;
    const PickerModel model(f.state(), Picker::hred);
    // The first column joins the DISA code and the Red code: DISA 01 with Red 02 shows 0102.
    EXPECT_EQ(listed(model), c.codes) << c.cdisa;
  }
}

// Over a list empty at opening "Seleccionar" stays enabled, but it chooses nothing.
TEST(PickerModel, AListEmptyAtOpeningChoosesTheEmptyText) {
  PickerFixture f;
  f.write(kRed, {"01|01|LIMA NORTE|RED TUPAC"});
  // No DISA is set in the chain, so the only Red in the catalog doesn't match.
  const PickerModel model(f.state(), Picker::hred);
  EXPECT_EQ(model.row_count(), 0u);
  EXPECT_EQ(model.current_row(), std::nullopt);
  EXPECT_TRUE(model.can_choose());
  EXPECT_EQ(model.choose(), "");
}

// Two further rows contain "ALFA", one in another Red and one in another DISA. A search that left
// the restriction behind would list three rows instead of one.
TEST(PickerModel, MicroredSearchesStayWithinTheRestriction) {
  PickerFixture f;
  f.state()._cdisa = "01";
  f.state()._cred = "01";
  f.write(kMicrored, {"01|01|01|LIMA NORTE|RED TUPAC|ALFA", "01|01|02|LIMA NORTE|RED TUPAC|BETA",
                      "01|02|01|LIMA NORTE|RED RIMAC|ALFA RIMAC", "02|01|01|CALLAO|RED BONILLA|ALFA CALLAO"});
  PickerModel model(f.state(), Picker::hmicrred);
  const std::vector<std::string> opening = {"010101", "010102"};
  ASSERT_EQ(listed(model), opening);

  // One model, searched again and again.
  const struct {
    std::string_view text;
    std::vector<std::string> codes;
  } searches[] = {
      {"ALFA", {"010101"}},
      {"0101", opening},  // the chain's codes are part of every searched code
      {"02", {"010102"}},
      {"alfa", {}},  // case counts
      {"   ", opening},
      {"ZZZ", {}},
      {"", opening},
      {" BETA ", {"010102"}},
  };
  // Each search starts again from the restricted list, not from the rows the last one left: blanks
  // bring back both rows right after "alfa" found none. Blanks around the text don't count, so "
  // BETA " finds BETA.
  for (const auto& s : searches) {
    SCOPED_TRACE(std::string(s.text));
    EXPECT_EQ(model.search(s.text), !s.codes.empty());
    // Unlike a list empty at opening, a search without matches switches choosing off, and the next
    // search that finds something switches it on again.
    EXPECT_EQ(model.can_choose(), !s.codes.empty());
    EXPECT_EQ(listed(model), s.codes);
    // A successful search puts the current row on the first match; a failed one leaves no current
    // row.
    EXPECT_EQ(model.current_row(), s.codes.empty() ? std::nullopt : std::optional<size_t>(0));
  }
  // The last search in the table left BETA as the only row, so that is what gets chosen: the DISA,
  // Red and Microred pairs, each name at its full width.
  EXPECT_EQ(model.choose(), "01;" + padded("LIMA NORTE", 40) + ";01;" + padded("RED TUPAC", 40) + ";02;" +
                                padded("BETA", 40));
  // The small letters are for display only; the text returned just above has RED TUPAC as stored.
  EXPECT_EQ(listed(model, 2), std::vector<std::string>{"red tupac"});  // in small letters
}

TEST(PickerModel, WhatEachPickerSearches) {
  PickerFixture f;
  f.write(kProfesio, {"00|DE CODPSAL EN BLANCO", "01|MEDICO", "02|ENFERMERA"});
  f.write(kFinancia, {"01|USUARIO", "02|SIS"});
  f.write(kMstrpers, {"12345678901|Perez Gomez|01"});
  // No chain is set in this test, yet this establishment can be found. An empty chain doesn't
  // empty this picker's list as it does the Red picker's.
  f.write(kEstablec, {"000006208|CS LAURA RODRIGUEZ|01|01|01|LIMA NORTE|RED TUPAC|MR SANTA LUZMILA"});
  const struct {
    Picker picker;
    std::string_view text;
    size_t rows;
  } cases[] = {
      {Picker::hgrupoprofesional, "01", 0},  // the name only, not the code
      {Picker::hgrupoprofesional, "MEDICO", 1},
      {Picker::hgrupoprofesional, "EN", 2},
      {Picker::hfinanciador, "01", 1},
      {Picker::hpersonal, "PEREZ", 0},  // stored in small letters
      {Picker::hpersonal, "Perez", 1},
      {Picker::hestable, "6208", 1},
      {Picker::hestable, "LIMA NORTE", 0},  // the DISA name is shown, not searched
  };
  // "EN" matches inside the name as well as at its start, so it finds both "EN BLANCO" and
  // "ENFERMERA" but not "MEDICO".
  for (const auto& c : cases) {
    PickerModel model(f.state(), c.picker);
    model.search(c.text);
    EXPECT_EQ(model.row_count(), c.rows) << picker_name(c.picker) << " " << c.text;
  }
}

// The width of the returned name tells which catalog was read: 55 characters for the one used in
// 2017 and 120 for the one used in 2018. "AWAJÚN" finding "Awajún" shows that accented letters are
// also matched in any case.
TEST(PickerModel, TheEthnicityPickerTakesItsCatalogByYearAndSearchesInAnyCase) {
  PickerFixture f;
  f.write(kTabetnia, {"01|Aguaruna|01", "02|ASHANINKA|01"});
  f.write(kEtnias2018, {"01|Achuar|01", "02|Awajún|01"});
  const struct {
    int year;
    std::string_view text;
    std::string chosen;
  } cases[] = {
      {2017, "AGUA", "01;" + padded("Aguaruna", 55)},
      {2017, "shan", "02;" + padded("ASHANINKA", 55)},
      {2018, "AWAJÚN", "02;" + padded("Awajún", 120)},
      {2018, "ach", "01;" + padded("Achuar", 120)},
  };
  for (const auto& c : cases) {
    // The period must be set before the model is built, since its year decides which catalog the
    // model opens.
    f.folder.set_period(dbf::Date::from_ymd(c.year, 1, 1), dbf::Date::from_ymd(c.year, 1, 31));
    PickerModel model(f.state(), Picker::hetnia);
    EXPECT_TRUE(model.search(c.text)) << c.text;
    EXPECT_EQ(model.row_count(), 1u);
    EXPECT_EQ(model.choose(), c.chosen);
  }
}

TEST(PickerModel, TheBlankStaffRowCanBeChosen) {
  PickerFixture f;
  f.write(kMstrpers, {"00000000000|CODPSAL EN BLANCO|00", "12345678901|PEREZ GOMEZ JUAN|01"});
  const PickerModel model(f.state(), Picker::hpersonal);
  // The row with the all-zero code comes first and is current at opening, so choosing without
  // moving returns it like any other row.
  EXPECT_EQ(model.choose(), "00000000000;" + padded("CODPSAL EN BLANCO", 40));
}

TEST(PickerModel, NonAsciiTextsAreSearchedAndReturnedAsUtf8) {
  PickerFixture f;
  f.state()._cdisa = "03";
  f.state()._cred = "01";
  f.write(kDisa, {"03|ÁNCASH"});
  f.write(kMicrored, {"03|01|01|ÁNCASH|RED ÑAÑA|MR HUARÁZ"});
  PickerModel disa(f.state(), Picker::hdisa);
  EXPECT_EQ(disa.cell(0, 1), "ÁNCASH");
  EXPECT_TRUE(disa.search("ÁNC"));
  EXPECT_EQ(disa.choose(), "03;" + padded("ÁNCASH", 40));
  // "ÁN" alone does occur in ÁNCASH, so dropping the unknown character instead of failing the
  // search would wrongly find a row.
  EXPECT_FALSE(disa.search("ΩÁN"));  // a character the catalog's code page lacks occurs nowhere
  const PickerModel microred(f.state(), Picker::hmicrred);
  // Lowering the Red name has to cover Ñ too, not just the ASCII letters; the Microred name in the
  // next check stays as stored.
  EXPECT_EQ(microred.cell(0, 2), "red ñaña");
  EXPECT_EQ(microred.cell(0, 1), "MR HUARÁZ");
}

TEST(PickerModel, FindsItsCatalogInAnyCaseAndThrowsWhenItIsMissing) {
  PickerFixture f;
  // Writes the file directly because the fixture's write() would take its name from the catalog.
  // The capitals make a difference on file systems that tell case apart.
  testing::write_indexed(f.folder.datos() / "DISA.DBF", field_defs(kDisa), {"01|LIMA NORTE"}, "cod_disa");
  EXPECT_EQ(PickerModel(f.state(), Picker::hdisa).row_count(), 1u);
  // Only the DISA catalog exists in this folder, so the missing one is reported from the
  // constructor, before there is any model to use.
  EXPECT_THROW(PickerModel(f.state(), Picker::hdpto), dbf::TableError);
}

}  // namespace
}  // namespace vok::talvero
