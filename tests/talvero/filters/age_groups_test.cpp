// The age-group sets: encoded ages, the editor's operations on etareo and the chooser's
// closing step.

#include "talvero/filters/age_groups.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "platform/dbf/index.h"
#include "talvero/filters/filtros.h"
#include "tests/support/register_builder.h"
#include "tests/talvero/framework/program_folder.h"

namespace vok::talvero::testing {
namespace {

namespace fs = std::filesystem;

// Tests the age-group sets kept in etareo.dbf, from the encoding of single ages up to the filter
// that uses a chosen set. Rows are written as text into a fresh table, an AgeGroupEditor works on
// one set, and a second editor reads the table again to see what was really stored. An age is one
// number: days as they are, months from 51 and years from 101. The last tests close the chooser,
// which rebuilds the index and checks the chosen set, and run the age filter through a chooser
// that does the same.
const std::vector<dbf::FieldDef>& etareo_fields() {
  static const std::vector<dbf::FieldDef> fields = {
      dbf::FieldDef::character("reporte", 3),    dbf::FieldDef::numeric("eta_cod", 2),
      dbf::FieldDef::character("eta_desc", 25),  dbf::FieldDef::character("eta_abrev", 11),
      dbf::FieldDef::numeric("eta_ed_ini", 3),   dbf::FieldDef::numeric("eta_ed_fin", 3)};
  return fields;
}

// Both ends are encoded ages and both belong to the range; an end of 0 is a row whose end isn't
// set yet.
struct Range {
  int ini, fin;
};

// "902|<n>|GRUPO <n>|G<n>|<ini>|<fin>" for each range, coded 1, 2, 3 ...
std::vector<std::string> set_rows(std::string_view set, const std::vector<Range>& ranges) {
  std::vector<std::string> rows;
  for (size_t i = 0; i < ranges.size(); ++i)
    rows.push_back(fmt::format("{}|{}|GRUPO {}|G{}|{}|{}", set, i + 1, i + 1, i + 1, ranges[i].ini, ranges[i].fin));
  return rows;
}

struct EtareoFolder {
  // Datos\etareo.dbf with the standard set's first row, then `rows`; no index file.
  explicit EtareoFolder(std::vector<std::string> rows = {}) {
    // The standard row takes record 0, so the caller's first row is record 1. Tests that mark a
    // record as deleted count on this shift.
    rows.insert(rows.begin(), "901|1|NIÑO (0-11 AÑOS)|NIÑO|1|111");
    fixtures::write_table(etareo(), etareo_fields(), rows);
  }
  fs::path etareo() const { return folder.datos() / "etareo.dbf"; }
  Settings& settings() { return folder.session.state.settings; }
  // The set's rows as a fresh opening of the table lists them.
  std::vector<AgeGroupRow> stored(std::string_view argument = "2;X") {
    return AgeGroupEditor(folder.session, argument).rows();
  }

  ProgramFolder folder;
};

std::vector<int> codes(const std::vector<AgeGroupRow>& rows) {
  std::vector<int> out;
  for (const AgeGroupRow& r : rows) out.push_back(r.eta_cod);
  return out;
}

// The number is right-aligned in two places. 61 is 61 - 50 = 11 months, and 101 is 1 year.
TEST(AgeGroupAges, DisplayFormsWithAndWithoutTheBlank) {
  const struct {
    int age;
    const char* list;
    const char* field;
  } cases[] = {{0, " 0 D", " 0D"},   {1, " 1 D", " 1D"},     {29, "29 D", "29D"},  {51, " 1 M", " 1M"},
               {61, "11 M", "11M"},  {101, " 1 A", " 1A"},   {199, "99 A", "99A"}};
  for (const auto& c : cases) {
    EXPECT_EQ(age_display(c.age, AgeForm::List), c.list) << c.age;
    EXPECT_EQ(age_display(c.age, AgeForm::Field), c.field) << c.age;
  }
}

// The codes have gaps, so the age after 29 days is 1 month (51) and the age after 61 is 1 year
// (101). At the edges Agregar stays put, while Verificar steps to 1 and to 200, an age past the
// last one.
TEST(AgeGroupAges, TheAgeRightAfterDiffersBetweenAgregarAndVerificarAt0And199) {
  const struct {
    int end, agregar, verificar;
  } cases[] = {{0, 0, 1},       {5, 6, 6},         {29, 51, 51},      {51, 52, 52},
               {61, 101, 101},  {101, 102, 102},   {198, 199, 199},   {199, 199, 200}};
  for (const auto& c : cases) {
    EXPECT_EQ(age_after_for_agregar(c.end), c.agregar) << c.end;
    EXPECT_EQ(age_after_for_verificar(c.end), c.verificar) << c.end;
  }
}

// Days run from 1 to 29, months from 1 to 11 and years from 1 to 99. Blanks around the text are
// ignored; a sign, a decimal point, another letter or an empty part gives no age.
TEST(AgeGroupAges, BoundsTypedInTheRecordDialog) {
  const struct {
    const char* text;
    std::optional<int> age;
  } cases[] = {{"12M", std::nullopt}, {"11M", 61},          {"30D", std::nullopt}, {"99A", 199},
               {"0A", std::nullopt},  {"1D", 1},            {" 5D ", 5},           {"1M", 51},
               {"100A", std::nullopt}, {"M", std::nullopt}, {"", std::nullopt},    {"5X", std::nullopt},
               {"1.5D", std::nullopt}, {"-1D", std::nullopt}};
  for (const auto& c : cases) EXPECT_EQ(parse_age_bound(c.text), c.age) << '"' << c.text << '"';
}

TEST(AgeGroupChooser, CaptionsCodesAndTheEditorArgument) {
  Settings s;
  // Names are stored from position 0, so position 3 belongs to set 4.
  s._vmgrupoetareoN[3] = "ESCOLARES";
  EXPECT_EQ(age_group_caption(s, 1), "ETAPAS DE VIDA (Grupo Etáreo Estandar)");
  EXPECT_EQ(age_group_caption(s, 4), "ESCOLARES");
  EXPECT_EQ(age_group_caption(s, 5), "<no definido>");
  EXPECT_EQ(age_group_editor_argument(5, "<no definido>"), "5;<no definido>");
  EXPECT_EQ(age_group_digit("904"), 4);
  // A code that isn't one of the sets gives 0, the same as the empty text.
  EXPECT_EQ(age_group_digit("910"), 0);
  EXPECT_EQ(age_group_digit(""), 0);

  name_age_group(s, 5, "  MIS GRUPOS  ");
  EXPECT_EQ(s._vmgrupoetareoN[4], "MIS GRUPOS");
  choose_age_group(s, 5);
  EXPECT_EQ(s._vmgrupoetareo, "905");
  // Set 1 is the standard one and its name is fixed.
  EXPECT_THROW(name_age_group(s, 1, "OTRO"), std::invalid_argument);
}

TEST(AgeGroupEditor, ListsTheSetsUndeletedRowsInStoredOrder) {
  EtareoFolder f({"902|2|SEGUNDO|B|30|61", "903|1|OTRO|O|1|199", "902|1|PRIMERO|A|1|29", "902|3|BORRADO|C|101|199"});
  {
    dbf::Table t = dbf::Table::open(f.etareo());
    // Record 4 is the last row passed in, "BORRADO". The block closes the table before the editor
    // opens it.
    t.set_deleted(4, true);
  }
  AgeGroupEditor editor(f.folder.session, "2;<no definido>");
  EXPECT_EQ(editor.title(), "Editor Grupo Etáreo: <no definido>");
  EXPECT_EQ(editor.reporte(), "902");
  EXPECT_FALSE(editor.read_only());
  ASSERT_EQ(editor.rows().size(), 2u);
  // SEGUNDO has code 2 but was stored first, so the list doesn't sort by code.
  EXPECT_EQ(editor.rows()[0].eta_desc, "SEGUNDO");
  EXPECT_EQ(editor.rows()[1].eta_desc, "PRIMERO");
  EXPECT_EQ(editor.current(), 0u);

  const AgeGroupEditor standard(f.folder.session, "1;ETAPAS DE VIDA (Grupo Etáreo Estandar)");
  EXPECT_TRUE(standard.read_only());
  EXPECT_EQ(standard.rows().at(0).eta_desc, "NIÑO (0-11 AÑOS)");
  EXPECT_THROW(AgeGroupEditor(f.folder.session, "0;X"), std::invalid_argument);
}

TEST(AgeGroupEditor, AgregarStartsRightAfterTheLastRow) {
  // The new row starts where the last one ends: after 61 comes 101, with code 3. A last row that
  // still ends at 0 gives a start of 0, and a set with no rows begins at code 1, day 1.
  const struct {
    std::vector<Range> ranges;
    int code, start;
  } cases[] = {
      {{{1, 29}}, 2, 51},
      {{{1, 29}, {51, 61}}, 3, 101},
      {{{1, 199}}, 2, 199},
      {{{1, 0}}, 2, 0},
      {{}, 1, 1},
  };
  for (const auto& c : cases) {
    EtareoFolder f(set_rows("902", c.ranges));
    AgeGroupEditor editor(f.folder.session, "2;X");
    editor.agregar();
    const std::vector<AgeGroupRow> rows = f.stored();
    ASSERT_EQ(rows.size(), c.ranges.size() + 1);
    EXPECT_EQ(rows.back().eta_cod, c.code);
    EXPECT_EQ(rows.back().eta_ed_ini, c.start);
    EXPECT_EQ(rows.back().eta_ed_fin, 0);
    EXPECT_EQ(rows.back().eta_desc, "");
    // The new row becomes the current one; its position equals the old row count.
    EXPECT_EQ(editor.current(), c.ranges.size());
  }
}

TEST(AgeGroupEditor, AnEmptySetTakesItsFirstRowThroughTheRecordDialog) {
  EtareoFolder f;
  State& state = f.folder.session.state;
  AgeGroupEditor editor(f.folder.session, "3;NUEVO");
  EXPECT_EQ(editor.current(), std::nullopt);
  editor.agregar();
  // Filled in beforehand to show that opening the record clears it; accepting then sets it again.
  // A caller can thus tell an accepted record from an abandoned one.
  state.argmensaje = "OK";
  AgeGroupEntry entry = editor.begin_record();
  EXPECT_EQ(state.argmensaje, "");
  EXPECT_EQ(entry.codigo, "1");
  EXPECT_EQ(entry.desde, " 1D");
  EXPECT_EQ(entry.hasta, " 0D");

  // Both texts are longer than their fields. The cut counts characters, not bytes, so an accented
  // letter takes one place.
  entry.descripcion = "RECIÉN NACIDO DE MUY POCOS DÍAS";
  entry.abreviado = "RECIÉN NACIDO";
  entry.desde = "1D";
  entry.hasta = "28D";
  EXPECT_EQ(editor.aceptar(entry), std::nullopt);
  EXPECT_EQ(state.argmensaje, "OK");
  EXPECT_TRUE(f.folder.ui.statuses.empty());
  const std::vector<AgeGroupRow> rows = f.stored("3;NUEVO");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].eta_desc, "RECIÉN NACIDO DE MUY POCO");  // 25 characters
  EXPECT_EQ(rows[0].eta_abrev, "RECIÉN NACI");               // 11
  EXPECT_EQ(rows[0].eta_ed_ini, 1);
  EXPECT_EQ(rows[0].eta_ed_fin, 28);
}

// In the "0A" and "30D" case both bounds are bad and just Desde is reported, so the lower bound is
// checked first and the check stops there.
TEST(AgeGroupEditor, TheRecordDialogRefusesABadBoundAndStoresNothing) {
  const struct {
    const char* desde;
    const char* hasta;
    AgeBound field;
    const char* message;
  } cases[] = {
      {"12M", "1A", AgeBound::Desde, "Error en Formato de Edad: Desde"},
      {"0A", "30D", AgeBound::Desde, "Error en Formato de Edad: Desde"},
      {"1D", "30D", AgeBound::Hasta, "Error en Formato de Edad: Hasta"},
      {"1D", "", AgeBound::Hasta, "Error en Formato de Edad: Hasta"},
  };
  for (const auto& c : cases) {
    EtareoFolder f(set_rows("902", {{1, 29}}));
    AgeGroupEditor editor(f.folder.session, "2;X");
    AgeGroupEntry entry = editor.begin_record();
    entry.descripcion = "CAMBIADO";
    entry.desde = c.desde;
    entry.hasta = c.hasta;
    EXPECT_EQ(editor.aceptar(entry), c.field);
    EXPECT_EQ(f.folder.ui.statuses, std::vector<std::string>{c.message});
    EXPECT_EQ(f.folder.session.state.argmensaje, "");
    // The description was changed too, but nothing of the entry is written when a bound fails.
    EXPECT_EQ(f.stored()[0].eta_desc, "GRUPO 1");
  }
}

TEST(AgeGroupEditor, QuitarRenumbersTheFollowingRowsAndKeepsTheDeletedOneInTheFile) {
  EtareoFolder f(set_rows("902", {{1, 10}, {11, 20}, {21, 29}, {51, 61}, {101, 199}}));
  AgeGroupEditor editor(f.folder.session, "2;X");
  // Removing the second of five rows moves the current row to the first. The old third row keeps
  // its text and takes code 2.
  editor.set_current(1);
  editor.quitar();
  EXPECT_EQ(editor.current(), 0u);
  const std::vector<AgeGroupRow> rows = f.stored();
  EXPECT_EQ(codes(rows), (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(rows[1].eta_desc, "GRUPO 3");
  // Five rows and the standard one make 6 records: the removed row is marked, not taken out.
  EXPECT_EQ(dbf::Table::open(f.etareo(), dbf::Access::ReadOnly).record_count(), 6u);
}

TEST(AgeGroupEditor, TheAbbreviationTypedInTheListIsStored) {
  EtareoFolder f(set_rows("902", {{1, 29}, {51, 199}}));
  AgeGroupEditor editor(f.folder.session, "2;X");
  editor.set_abbreviation(1, "MESES Y AÑOS DE VIDA");
  // Cut to the field's 11 characters in the list at once, so the list and the table agree.
  EXPECT_EQ(editor.rows()[1].eta_abrev, "MESES Y AÑO");
  EXPECT_EQ(f.stored()[1].eta_abrev, "MESES Y AÑO");
  EXPECT_EQ(f.stored()[1].eta_desc, "GRUPO 2");
}

TEST(AgeGroupEditor, TheStandardSetCantBeChanged) {
  EtareoFolder f;
  AgeGroupEditor editor(f.folder.session, "1;ETAPAS DE VIDA");
  EXPECT_THROW(editor.agregar(), std::logic_error);
  EXPECT_THROW(editor.quitar(), std::logic_error);
  EXPECT_THROW(editor.set_abbreviation(0, "X"), std::logic_error);
  // The refusal comes before any write: the table still has its one record and the abbreviation is
  // unchanged.
  EXPECT_EQ(dbf::Table::open(f.etareo(), dbf::Access::ReadOnly).record_count(), 1u);
  EXPECT_EQ(f.stored("1;E")[0].eta_abrev, "NIÑO");
}

TEST(AgeGroupEditor, VerificarStopsAtTheFirstFailingRow) {
  const char* const kExacto = "No se ha definido un rango exacto, con respecto al anterior registro";
  const char* const kCruza = "Rango inicial se cruza con uno ya definido o ya ha considerado, en un registro anterior";
  const char* const kPrimerDia = "No se ha definido el rango desde el Primer Dia";
  // Each row must start at the age right after the previous end. After 28 that is 29, so 51 leaves
  // a gap and 20 overlaps. The first row, or one that follows an end of 0, must start at 1. When
  // the starts all fit, the last end must be 199, so 150 fails on the last row.
  const struct {
    std::vector<Range> ranges;
    const char* message;
    std::optional<size_t> failing_row;
  } cases[] = {
      {{{1, 28}, {29, 61}, {101, 199}}, "ESTA CORRECTO", std::nullopt},
      {{{1, 28}, {51, 61}, {101, 199}}, kExacto, 1},
      {{{2, 28}, {29, 199}}, kPrimerDia, 0},
      {{{1, 28}, {20, 61}, {101, 199}}, kCruza, 1},
      {{{1, 199}, {199, 199}}, kCruza, 1},  // nothing follows 99 years
      {{{1, 0}, {1, 199}}, "ESTA CORRECTO", std::nullopt},
      {{{1, 0}, {5, 199}}, kPrimerDia, 1},
      {{{1, 28}, {29, 61}, {101, 150}}, "No se ha definido el rango hasta los 99 años", 2},
  };
  for (const auto& c : cases) {
    EtareoFolder f(set_rows("902", c.ranges));
    AgeGroupEditor editor(f.folder.session, "2;X");
    // Starting on the last row shows that a passing set moves the current row back to the first.
    editor.set_current(c.ranges.size() - 1);
    const std::optional<AgeGroupCheck> check = editor.verificar();
    ASSERT_TRUE(check);
    EXPECT_EQ(check->message, c.message);
    EXPECT_EQ(check->failing_row, c.failing_row);
    EXPECT_EQ(editor.current(), c.failing_row.value_or(0));
    EXPECT_EQ(f.folder.ui.statuses, std::vector<std::string>{c.message});
  }
  // With no rows there is nothing to judge: no result and no message.
  EtareoFolder empty;
  EXPECT_EQ(AgeGroupEditor(empty.folder.session, "2;X").verificar(), std::nullopt);
  EXPECT_TRUE(empty.folder.ui.statuses.empty());
}

TEST(AgeGroupChooser, ClosingRebuildsTheIndexAndFallsBackTo901ForASetWithoutRows) {
  // Set 904 has rows and is kept. Set 905 has none and 906 has just a deleted one, so both fall
  // back to 901, as does the empty text.
  const struct {
    const char* chosen;
    const char* after;
  } cases[] = {{"904", "904"}, {"905", "901"}, {"906", "901"}, {"901", "901"}, {"", "901"}};
  for (const auto& c : cases) {
    std::vector<std::string> rows = set_rows("904", {{1, 29}, {51, 199}});
    rows.push_back("906|1|BORRADO|B|1|199");
    EtareoFolder f(rows);
    {
      dbf::Table t = dbf::Table::open(f.etareo());
      // Record 3 is the row of set 906, after the standard row and the two of set 904.
      t.set_deleted(3, true);
    }
    f.settings()._vmgrupoetareo = c.chosen;
    close_age_group_chooser(f.folder.session);
    EXPECT_EQ(f.settings()._vmgrupoetareo, c.after) << c.chosen;
    const dbf::Table table = dbf::Table::open(f.etareo(), dbf::Access::ReadOnly);
    const dbf::Index index = dbf::Index::load(f.folder.datos() / "etareo.idx", table);
    EXPECT_EQ(index.key().text(), "eta_cod");
    // The keys are 1, 1 and 2 for records 0, 1 and 2, so equal codes keep record order. The index
    // spans the sets together and leaves out the deleted record 3.
    EXPECT_EQ(std::vector<uint32_t>(index.order().begin(), index.order().end()), (std::vector<uint32_t>{0, 1, 2}));
  }
}

// The chooser as the age filter opens it: set 4 named and checked.
class NamingChooser final : public FilterDialogs {
 public:
  explicit NamingChooser(Session& session) : session_(session) {}
  std::string open_picker(Picker) override { return {}; }
  bool open_period() override { return false; }
  void open_age_groups() override {
    // The order matters: the set is named and chosen before closing, since closing replaces a
    // choice that has no rows. The trailing blank is there to be trimmed.
    name_age_group(session_.state.settings, 4, "ESCOLARES ");
    choose_age_group(session_.state.settings, 4);
    close_age_group_chooser(session_);
  }

 private:
  Session& session_;
};

TEST(AgeGroupChooser, ANamedSetWithRowsBecomesTheAgeFilter) {
  EtareoFolder f(set_rows("904", {{1, 199}}));
  // Both are references into the session, so they show what p_Edad changes later.
  const MainWindowModel& window = f.folder.session.board;
  const MenuPrompts& menu = f.folder.session.prompts;
  NamingChooser chooser(f.folder.session);
  Filtros filtros(f.folder.session, chooser);
  filtros.p_Edad();
  EXPECT_EQ(f.settings()._vmgrupoetareo, "904");
  EXPECT_EQ(window.txtEdad, "Según ESCOLARES");
  ASSERT_NE(menu.find("filtro", 3), nullptr);
  EXPECT_EQ(menu.find("filtro", 3)->text, "Edad :  Según ESCOLARES");
}

}  // namespace
}  // namespace vok::talvero::testing
