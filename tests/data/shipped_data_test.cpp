// The program folder laid out from data/: what the import, the rule engine and the form
// reports rely on in Datos\.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/dbf/compare.h"
#include "platform/dbf/index.h"
#include "platform/dbf/table.h"
#include "register/tables.h"
#include "tests/support/temp_folder.h"
#include "tools/datagen.h"

namespace vok::datagen {
namespace {

namespace fs = std::filesystem;
using ::testing::IsEmpty;

// The trimmed text of the named fields of every live row, in `order` when given (row numbers).
using Rows = std::vector<std::vector<std::string>>;
Rows read_rows(const dbf::Table& table, const std::vector<std::string>& names,
               const std::vector<uint32_t>* order = nullptr) {
  // Names are resolved to fields once, ahead of the rows. Values come back in the order of names,
  // so callers pick them by position: row[0] is the first name they passed.
  std::vector<dbf::Field> fields;
  for (const std::string& name : names) fields.push_back(table.field(name));
  auto text_of = [&](const dbf::Row& row) {
    std::vector<std::string> values;
    // raw gives the stored characters for number fields too, so callers convert them with
    // std::stoi where they need a number.
    for (const dbf::Field& f : fields) values.emplace_back(dbf::trim(row.raw(f)));
    return values;
  };
  Rows rows;
  // With an order the rows are fetched one by one by row number; without one they come as the scan
  // delivers them.
  if (order) {
    for (uint32_t recno : *order) rows.push_back(text_of(table.row(recno)));
  } else {
    table.scan([&](const dbf::Row& row) { rows.push_back(text_of(row)); });
  }
  return rows;
}

// A sub-form as the form report lays it out: m item rows, w columns with the label column.
struct SubForm {
  // Stays 0 for a sub-form that item_000 never mentions, which the tests report as having no
  // items.
  int items = 0;
  // Includes the label column, so a form with one counter column has 2.
  int columns = 0;
};

// Columns from the caption rows in index order: the first row is the label column, a
// 3-character id opens a column, a 5-character id right after an opening row is that
// column's second line and after another 5-character row opens a column; others are skipped.
void count_column(SubForm& form, bool first, size_t id_length, bool& after_sub_caption) {
  // Caption ids of lengths 3, 3, 5, 5, 3 give 4 columns: the first row sets 1, the second opens
  // column 2, the first 5-character row is only its second line, the next opens column 3, and the
  // last opens column 4. The caller keeps after_sub_caption between calls and must pass the rows
  // in index order.
  if (first) {
    form.columns = 1;
    after_sub_caption = false;
  } else if (id_length == 3) {
    ++form.columns;
    after_sub_caption = false;
  } else if (id_length == 5) {
    if (after_sub_caption) ++form.columns;
    after_sub_caption = true;
  }
}

// The program folder is built once for the whole suite and shared. The tests open its tables
// read-only, so none of them changes what the next one sees. The helpers turn the tables into
// plain maps and vectors, which the tests then check against each other.
class ShippedDataTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_ = std::make_unique<fixtures::TempFolder>();
    build_program_folder(VOK_DATA_DIR, program());
  }
  // Releases the shared folder right after the last test of the suite, not at program exit.
  static void TearDownTestSuite() { folder_.reset(); }

  // Dereferences folder_, so it and the helpers built on it work only between SetUpTestSuite and
  // TearDownTestSuite.
  static fs::path program() { return folder_->path() / "program"; }
  static fs::path datos() { return program() / "Datos"; }
  static dbf::Table open(const std::string& file) { return dbf::Table::open(datos() / file, dbf::Access::ReadOnly); }

  // repo_cod -> name of every row of reporte.
  static std::map<std::string, std::string> reporte() {
    std::map<std::string, std::string> codes;
    // emplace keeps the first name when a repo_cod occurs twice.
    for (const auto& row : read_rows(open("reporte.dbf"), {"repo_cod", "repo_desc"})) codes.emplace(row[0], row[1]);
    return codes;
  }

  // Joins three tables: reporte gives the codes, the captions in grup_000 give the column counts
  // and item_000 gives the row counts. A code missing from one of them still gets an entry, so the
  // tests can report it.
  static std::map<std::string, SubForm> sub_forms() {
    std::map<std::string, SubForm> forms;
    for (const auto& [code, name] : reporte()) {
      // Naming the entry creates it with 0 items and 0 columns, so a sub-form of reporte without
      // captions or items isn't overlooked.
      if (code.size() == 5 || code.size() == 6) forms[code];
    }
    const dbf::Table grup = open("grup_000.dbf");
    // The index puts the captions of one sub-form next to each other, sorted by grup_id.
    // count_column depends on that order, which the stored row order need not follow.
    const dbf::Index index = dbf::Index::load(datos() / "grup_000.idx", grup);
    const std::vector<uint32_t> order(index.order().begin(), index.order().end());
    std::string previous;
    bool after_sub_caption = false;
    for (const auto& row : read_rows(grup, {"repo_cod", "grup_id"}, &order)) {
      // A change of repo_cod marks the first caption of the next sub-form and restarts its count
      // at 1. A code that reporte lacks gets an entry here, which
      // EverySubFormBelongsToItsGroupAndHasRowsAndColumns then reports.
      count_column(forms[row[0]], row[0] != previous, row[1].size(), after_sub_caption);
      previous = row[0];
    }
    // Each row of item_000 is one item row of its sub-form; again an unknown code creates an
    // entry.
    for (const auto& row : read_rows(open("item_000.dbf"), {"repo_cod"})) ++forms[row[0]].items;
    return forms;
  }

  struct Rule {
    std::string codigo, repo_cod, formula1, excepcion;
    // repo_row counts item rows from 1; repo_col counts columns with the label as column 1, so
    // counters start at 2.
    int repo_row = 0, repo_col = 0, valor = 0;
  };
  static std::vector<Rule> rules() {
    std::vector<Rule> all;
    for (const auto& r : read_rows(open("ByPass.dbf"),
                                   {"codigo", "repo_cod", "repo_row", "repo_col", "formula1", "excepcion", "valor"})) {
      // The initializers follow the members of Rule, texts first and then numbers, not the order
      // of the names read above; change both together. std::stoi throws on a blank number field,
      // which fails the test that called this.
      all.push_back({r[0], r[1], r[4], r[5], std::stoi(r[2]), std::stoi(r[3]), std::stoi(r[6])});
    }
    return all;
  }

  static std::unique_ptr<fixtures::TempFolder> folder_;
};
std::unique_ptr<fixtures::TempFolder> ShippedDataTest::folder_;

TEST_F(ShippedDataTest, FoldersOfTheProgramExist) {
  for (const char* folder : {"Datos", "Plantillas", "Temp"}) EXPECT_TRUE(fs::is_directory(program() / folder)) << folder;
}

TEST_F(ShippedDataTest, YearTemplatesHaveTheRegisterFieldsAndNoRows) {
  const struct {
    const char* kind;
    const std::vector<dbf::FieldDef>& fields;
  } cases[] = {{"vok", reg::vok_year_fields()}, {"cod", reg::cod_year_fields()}, {"for", reg::for_year_fields()}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    const dbf::Table table = open(reg::year_template_file_name(c.kind));
    EXPECT_EQ(table.record_count(), 0u);
    EXPECT_EQ(table.format(), dbf::Format::DBase3);
    EXPECT_EQ(table.version_byte(), 0x03);
    EXPECT_EQ(table.codepage(), dbf::Codepage::CP1252);
    // Stops on a different field count, because the loop indexes both lists with the same i.
    ASSERT_EQ(table.fields().size(), c.fields.size());
    for (size_t i = 0; i < c.fields.size(); ++i) {
      const dbf::FieldDef& got = table.fields()[i];
      const dbf::FieldDef& want = c.fields[i];
      EXPECT_TRUE(dbf::same_field_name(got.name, want.name)) << got.name << " for " << want.name;
      EXPECT_EQ(got.type, want.type) << want.name;
      EXPECT_EQ(got.length, want.length) << want.name;
      EXPECT_EQ(got.decimals, want.decimals) << want.name;
    }
  }
}

// The encoded age right after `v`: one month follows 29 days, one year follows 11 months.
int age_after(int v) { return v == 29 ? 51 : v == 61 ? 101 : v + 1; }

// Walks the stages in code order and requires each to start exactly where the one before it ended,
// so neither a gap nor an overlap between two stages gets through.
TEST_F(ShippedDataTest, LifeStagesCoverEveryAgeFromTheFirstDayToNinetyNineYears) {
  Rows stages;
  for (auto& row : read_rows(open("etareo.dbf"), {"reporte", "eta_cod", "eta_ed_ini", "eta_ed_fin", "eta_desc"})) {
    // etareo holds the age groups of several reports in one table; only the rows of reporte 901
    // are looked at here.
    if (row[0] == "901") stages.push_back(row);
  }
  // Sorted by the number and not by the text, where "10" would come before "2".
  std::ranges::sort(stages, {}, [](const auto& row) { return std::stoi(row[1]); });
  // back() below needs at least one stage.
  ASSERT_FALSE(stages.empty());
  int expected_start = 1;
  for (size_t i = 0; i < stages.size(); ++i) {
    SCOPED_TRACE(stages[i][4]);
    // The codes must also run 1, 2, 3 without a gap or a repeat.
    EXPECT_EQ(std::stoi(stages[i][1]), static_cast<int>(i + 1));
    EXPECT_EQ(std::stoi(stages[i][2]), expected_start);
    EXPECT_LE(std::stoi(stages[i][2]), std::stoi(stages[i][3]));
    // A stage ending at 29 must be followed by one starting at 51, and one ending at 61 by one
    // starting at 101.
    expected_start = age_after(std::stoi(stages[i][3]));
  }
  // Years are encoded as 100 plus the age, so one year is 101 and ninety-nine years is 199.
  EXPECT_EQ(std::stoi(stages.back()[3]), 199);
}

TEST_F(ShippedDataTest, IndexFilesLoadWithTheirKeys) {
  const struct {
    const char* table;
    const char* index;
    const char* key;
  } cases[] = {{"ByPass.dbf", "bypass.idx", "codigo"},
               {"etareo.dbf", "etareo.idx", "eta_cod"},
               {"grup_000.dbf", "grup_000.idx", "repo_cod+grup_id"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.index);
    const dbf::Table table = open(c.table);
    const dbf::Index index = dbf::Index::load(datos() / c.index, table);
    EXPECT_EQ(index.key().text(), c.key);
    // Each live row has one entry in the index, so an index built from an older state of the table
    // with fewer rows fails here.
    EXPECT_EQ(index.size(), table.live_count());
    // Without this, an empty table with an empty index would pass.
    EXPECT_GT(index.size(), 0u);
  }
}

TEST_F(ShippedDataTest, EverySubFormBelongsToItsGroupAndHasRowsAndColumns) {
  const auto codes = reporte();
  // Problems are gathered instead of failing at the first one, so a single run lists each mistake
  // in the data.
  std::vector<std::string> problems;
  for (const auto& [code, form] : sub_forms()) {
    // The last two characters number the sub-form within its group: 21201 belongs to 212 and
    // 209A01 to 209A. For a one-character code the subtraction wraps around and substr returns the
    // whole code.
    const std::string group = code.substr(0, code.size() - 2);
    // The map also holds codes that came only from grup_000 or item_000, and those are caught
    // here.
    if ((code.size() != 5 && code.size() != 6) || !codes.contains(code))
      problems.push_back(code + ": captions or items of no sub-form of reporte");
    if (!codes.contains(group)) problems.push_back(code + ": its group " + group + " is not in reporte");
    // The first character alone must be a row of reporte too, such as 2 for 21201.
    if (!codes.contains(code.substr(0, 1))) problems.push_back(code + ": its family is not in reporte");
    if (form.items < 1) problems.push_back(code + ": no items");
    // One column would be the label alone, leaving no cell for a count.
    if (form.columns < 2) problems.push_back(code + ": no counter column");
  }
  EXPECT_THAT(problems, IsEmpty());
}

TEST_F(ShippedDataTest, EveryRuleCellLiesInsideTheSubFormItNames) {
  const auto forms = sub_forms();
  std::vector<std::string> problems;
  for (const Rule& rule : rules()) {
    std::ostringstream cell;
    cell << rule.codigo << " -> " << rule.repo_cod << " (" << rule.repo_row << ", " << rule.repo_col << ")";
    // find is used because operator[] would add an empty sub-form for an unknown code and hide the
    // mistake.
    const auto it = forms.find(rule.repo_cod);
    if (it == forms.end()) {
      // A form with 4 items and 3 columns takes rows 1 to 4 and columns 2 to 3; column 1 holds the
      // labels.
      problems.push_back(cell.str() + ": no such sub-form");
    } else if (rule.repo_row < 1 || rule.repo_row > it->second.items || rule.repo_col < 2 ||
               rule.repo_col > it->second.columns) {
      problems.push_back(cell.str() + ": outside its rows 1.." + std::to_string(it->second.items) + " and columns 2.." +
                         std::to_string(it->second.columns));
    }
  }
  EXPECT_THAT(problems, IsEmpty());
}

TEST_F(ShippedDataTest, EachReportGroupHasSubFormsAndRules) {
  const auto codes = reporte();
  const std::vector<Rule> all = rules();
  for (const std::string group : {"212", "303", "402", "401", "209", "209A", "209B", "301", "205"}) {
    SCOPED_TRACE(group);
    EXPECT_TRUE(codes.contains(group));
    // The length is compared as well because some groups begin with another group's code: 209A01
    // starts with 209 but has six characters, so it counts for 209A and not for 209.
    auto of_group = [&](const std::string& code) { return code.size() == group.size() + 2 && code.starts_with(group); };
    EXPECT_TRUE(std::ranges::any_of(codes, [&](const auto& entry) { return of_group(entry.first); }));
    // Captions and items alone aren't enough: a group without rules would have no cell that is
    // ever counted.
    EXPECT_TRUE(std::ranges::any_of(all, [&](const Rule& rule) { return of_group(rule.repo_cod); }));
  }
}

TEST_F(ShippedDataTest, DiseaseRowsAreNumberedOneToEightyEachOnceAndNamed) {
  const dbf::Table transm = open("transm.dbf");
  EXPECT_EQ(transm.format(), dbf::Format::DBase3);
  EXPECT_EQ(transm.codepage(), dbf::Codepage::CP1252);
  EXPECT_EQ(transm.field("codigo").length, 2u);
  EXPECT_FALSE(fs::exists(datos() / "transm.idx"));  // the report reads it whole, without an index
  std::map<std::string, int> times;
  std::vector<std::string> problems;
  for (const auto& row : read_rows(transm, {"codigo", "descrip"})) {
    // Counts the rows per code, so repeated, missing and unexpected numbers can be told apart
    // below.
    ++times[row[0]];
    if (row[1].empty()) problems.push_back(row[0] + ": no description");
  }
  for (int n = 1; n <= 80; ++n) {
    // The codes are two characters wide, so 7 is looked up as "07".
    const std::string code = (n < 10 ? "0" : "") + std::to_string(n);
    // operator[] gives 0 for a code without a row, so a missing number is reported as "0 rows".
    if (times[code] != 1) problems.push_back(code + ": " + std::to_string(times[code]) + " rows");
    // Takes the expected codes out, so what remains for the loop below is outside 01 to 80.
    times.erase(code);
  }
  for (const auto& [code, count] : times) problems.push_back(code + ": no disease row number");
  EXPECT_THAT(problems, IsEmpty());
}

// --- The formulas, read as text: the rule engine evaluates them; here only their words.

struct Token {
  enum Kind { Name, Text, Number, Symbol, Word } kind;  // Word: .AND. .OR. .NOT. .T. .F.
  // For a Text token this is the content without its quotes but with its blanks, which
  // formula_problems checks.
  std::string text;
};

// Splits a formula into tokens; an unknown character or an unclosed text gives a problem.
std::vector<Token> tokens_of(const std::string& formula, std::vector<std::string>& problems) {
  // The formula ed>=118 becomes Name "ed", Symbol ">=" and Number "118". Reading ends at the first
  // problem, and the tokens found until then are still returned.
  std::vector<Token> tokens;
  size_t i = 0;
  auto is_name_char = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
  while (i < formula.size()) {
    const char c = formula[i];
    if (c == ' ') {
      ++i;
    } else if (c == '"') {
      const size_t close = formula.find('"', i + 1);
      // A text has no escape for a quote: the next quote closes it.
      if (close == std::string::npos) {
        problems.push_back("a text is not closed");
        return tokens;
      }
      tokens.push_back({Token::Text, formula.substr(i + 1, close - i - 1)});
      i = close + 1;
    } else if (std::isdigit(static_cast<unsigned char>(c))) {
      size_t j = i;
      while (j < formula.size() && std::isdigit(static_cast<unsigned char>(formula[j]))) ++j;
      tokens.push_back({Token::Number, formula.substr(i, j - i)});
      i = j;
    } else if (std::isalpha(static_cast<unsigned char>(c))) {
      size_t j = i;
      while (j < formula.size() && is_name_char(formula[j])) ++j;
      tokens.push_back({Token::Name, formula.substr(i, j - i)});
      i = j;
    } else if (c == '.') {
      const size_t close = formula.find('.', i + 1);
      // Without a second dot the word runs to the end of the formula. It then matches no known
      // word, so the function returns before close is used to move on.
      std::string word = close == std::string::npos ? formula.substr(i) : formula.substr(i, close - i + 1);
      // Capitals make the comparison ignore case, so .and. is accepted like .AND.
      std::ranges::transform(word, word.begin(), [](unsigned char ch) { return std::toupper(ch); });
      if (word != ".AND." && word != ".OR." && word != ".NOT." && word != ".T." && word != ".F.") {
        problems.push_back("unknown word " + word);
        return tokens;
      }
      tokens.push_back({Token::Word, word});
      i = close + 1;
    } else if (std::string_view("<>=#$()").find(c) != std::string_view::npos) {
      // "<" and ">" take a following "=" or ">" with them, so ">=" and "<>" are one symbol. The
      // length test keeps a formula that ends in "<" from being read past its end.
      const bool two = i + 1 < formula.size() && (c == '<' || c == '>') && (formula[i + 1] == '=' || formula[i + 1] == '>');
      tokens.push_back({Token::Symbol, formula.substr(i, two ? 2 : 1)});
      i += two ? 2 : 1;
    } else {
      problems.push_back(std::string("unknown character '") + c + "'");
      return tokens;
    }
  }
  return tokens;
}

// What a formula can be written with: the record's values (text ones wrapped in one blank
// on each side, so every text literal is too), slot variables in capitals right before
// "=" or "$", balanced parentheses.
std::vector<std::string> formula_problems(const std::string& formula) {
  // Names are compared with their case: the record's values are written small and the slot
  // variables in capitals, so "dx" and "ED" are both rejected.
  static const std::set<std::string> kValues = {"ed", "ff", "fl3", "sx", "sv", "se", "fi"};
  static const std::set<std::string> kSlotValues = {"DX", "TD", "LC"};
  std::vector<std::string> problems;
  // Problems of the tokenizer come first in the list. After one of those only the tokens before it
  // are checked, so an unbalanced parenthesis may be reported along with it.
  const std::vector<Token> tokens = tokens_of(formula, problems);
  int depth = 0;
  for (size_t k = 0; k < tokens.size(); ++k) {
    const Token& t = tokens[k];
    if (t.kind == Token::Name) {
      if (kSlotValues.contains(t.text)) {
        // A slot variable at the end of the formula has no next token and counts as not compared.
        const bool compared = k + 1 < tokens.size() && (tokens[k + 1].text == "=" || tokens[k + 1].text == "$");
        if (!compared) problems.push_back(t.text + " is not followed by = or $");
      } else if (!kValues.contains(t.text)) {
        problems.push_back("'" + t.text + "' is no formula variable (slot variables are written DX, TD, LC)");
      }
    } else if (t.kind == Token::Text) {
      // One blank on each side and at least one character between them make 3 the shortest length,
      // as in " D ".
      if (t.text.size() < 3 || t.text.front() != ' ' || t.text.back() != ' ')
        problems.push_back("\"" + t.text + "\" is not wrapped in blanks like the values it is compared with");
    } else if (t.text == "(") {
      // Parentheses inside quotes don't count, since they are part of a Text token handled above.
      ++depth;
    } else if (t.text == ")" && --depth < 0) {
      // Depth may go below zero here, so a later "(" doesn't make up for the early ")".
      problems.push_back("a ) closes nothing");
    }
  }
  if (depth > 0) problems.push_back("a ( is not closed");
  // The engine tells slot groups by "DX=", "DX$" and the like, without a blank between.
  for (const char* slot : {"DX ", "TD ", "LC "}) {
    // Searched in the formula's own text, because the tokens no longer show where blanks were.
    if (formula.find(slot) != std::string::npos) problems.push_back(std::string(slot) + "has a blank before its operator");
  }
  return problems;
}

// The codes that the formula's DX comparisons name.
std::set<std::string> dx_codes(const std::string& formula) {
  std::set<std::string> codes;
  // Tokenizer problems are dropped here, as formula_problems already reports them for the same
  // formula.
  std::vector<std::string> ignored;
  const std::vector<Token> tokens = tokens_of(formula, ignored);
  // Looks for three tokens in a row: DX, its operator and a text. The bound k + 2 keeps the last
  // one inside the list.
  for (size_t k = 0; k + 2 < tokens.size(); ++k) {
    if (tokens[k].text != "DX" || tokens[k + 2].kind != Token::Text) continue;
    // A text can name several codes: DX$" A200 A202 " yields A200 and A202.
    std::istringstream words(tokens[k + 2].text);
    for (std::string code; words >> code;) codes.insert(code);
  }
  return codes;
}

TEST_F(ShippedDataTest, FormulasUseOnlyTheWordsOfTheRuleLanguage) {
  std::vector<std::string> problems;
  for (const Rule& rule : rules()) {
    const std::string where = rule.codigo + " -> " + rule.repo_cod + " (" + std::to_string(rule.repo_row) + ", " +
                              std::to_string(rule.repo_col) + ")";
    if (rule.formula1.empty()) problems.push_back(where + ": formula1 is empty");
    // excepcion may be empty: it has no tokens and so gives no problems, while an empty formula1
    // is reported above.
    for (const std::string* text : {&rule.formula1, &rule.excepcion}) {
      for (const std::string& p : formula_problems(*text)) problems.push_back(where + ": " + p + " in " + *text);
    }
    // The rule is filed under codigo, so its formula has to compare DX with that same code.
    if (!dx_codes(rule.formula1).contains(rule.codigo))
      problems.push_back(where + ": formula1 tests no slot for the rule's own code " + rule.codigo);
    if (rule.valor < 0 || rule.valor > 2) problems.push_back(where + ": valor is not 0, 1 or 2");
  }
  EXPECT_THAT(problems, IsEmpty());
}

// Checks formula_problems itself against small formulas, so that an empty problem list for the
// shipped rules means something.
TEST(FormulaWordsTest, TellsTheMistakesThatWouldMakeARuleNeverCount) {
  const struct {
    const char* formula;
    const char* problem;  // empty: none
  } cases[] = {
      {R"((DX=" T560 " .AND. TD=" D ") .AND. ed>=118)", ""},
      {R"((DX$" A200 A202 ") .AND. sx=" F " .AND. .NOT. fl3$" APP AMS AAA ")", ""},
      {R"((DX="T560" .AND. TD=" D ") .AND. ed>=118)", "\"T560\" is not wrapped in blanks"},
      {R"((dx=" T560 ") .AND. ed>=118)", "'dx' is no formula variable"},
      {R"((DX =" T560 ")", "DX has a blank before its operator"},
      {R"((DX=" T560 " .AND. edad>=118)", "'edad' is no formula variable"},
      {R"((DX=" T560 " .AND. ed>=118)", "a ( is not closed"},
      {R"(DX=" T560 ") .AND. ed>=118)", "a ) closes nothing"},
      {R"((DX=" T560 " .AN. ed>=118))", "unknown word .AN."},
      {R"((DX=" T560 ))", "a text is not closed"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.formula);
    const std::vector<std::string> problems = formula_problems(c.formula);
    if (*c.problem == '\0') {
      EXPECT_THAT(problems, IsEmpty());
    } else {
      // One matching problem is enough, since a mistake can cause others: the formula with the
      // unclosed text also leaves its "(" open.
      EXPECT_THAT(problems, ::testing::Contains(::testing::HasSubstr(c.problem)));
    }
  }
}

}  // namespace
}  // namespace vok::datagen
