/*
 * Checks compiled rule formulas against a plain second implementation that reduces the formula's
 * text one bracket group at a time. Records supplies five care records through one shared set of
 * formula variables, and both implementations read the same record. RecordValido must agree with
 * the reduction for formulas compiled singly and for formulas sharing their group numbers. Fixed
 * cases then state the results the rules depend on, and the last test lists the formulas that
 * compile() must refuse.
 */
#include "talvero/import/rules/rule_formula.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "platform/dbf/compare.h"
#include "platform/dbf/table.h"
#include "tests/support/register_builder.h"
#include "tests/support/temp_folder.h"

namespace vok::talvero {
namespace {

using fixtures::rec;

// Five care records, loaded one at a time into the formula variables.
class Records {
 public:
  // The members are built in the order of their declaration, each from the one before: write()
  // needs the folder, the fields need the table, and the variables need the fields.
  Records()
      : table_(write()), fields_(table_), variables_(fields_) {}

  size_t size() const { return table_.record_count(); }
  // Returns the one shared object, so loading another record changes what an earlier reference
  // shows.
  FormulaVariables& load(size_t i) {
    variables_.load(table_.row(static_cast<uint32_t>(i)));
    return variables_;
  }

 private:
  // Runs while table_ is still being initialised, so it may use dir_ but none of the members
  // declared after it.
  dbf::Table write() {
    const auto path = fixtures::write_year_table(
        dir_.path(), "vok", 2019,
        {rec("", {"DA01   1  ", "RA02   DU "}),                                  // 0
         rec("fichafam=APP001 edad=5"),                                        // 1: activity sheet, no code
         rec("sexo=M edad=55", {"PZ99      ", "RA01   2  ", "DA02   12 "}),    // 2
         rec("", {"", "DA01      "}),                                          // 3: slot 1 empty
         rec("sexo=M edad=110 cod_fina=02", {"", "", "", "", "", "DA02   3  "})}); // 4: slot 6 only
    return dbf::Table::open(path, dbf::Access::ReadOnly);
  }

  // Declared first so that it is destroyed last, after the table inside the folder has been
  // closed.
  fixtures::TempFolder dir_;
  dbf::Table table_;
  CareFields fields_;
  FormulaVariables variables_;
};

// The marks are matched in upper case. A lower-case dx= does not make a slot group by itself,
// though it may stand in a group that has an upper-case mark.
bool has_slot_mark(std::string_view group) {
  for (const char* mark : {"TD=", "TD$", "DX=", "DX$", "LC=", "LC$"})
    if (group.find(mark) != std::string_view::npos) return true;
  return false;
}

void replace_all(std::string& text, const std::string& from, const std::string& to) {
  // The search goes on behind the inserted text, so a replacement that contained the searched text
  // could not be replaced again without end.
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

// The reduction on the formula's text, group by group, as the rule authors read it.
bool textual_reduction(std::string_view formula, FormulaVariables& record) {
  std::string text(dbf::trim(formula));
  // Each pass turns one group into .T. or .F. until a single literal is left. With record 0, (DX="
  // A01 ") .AND. (TD=" R ") becomes .T. .AND. (TD=" R "), then .T. .AND. .T., and finally .T.
  while (text != ".T." && text != ".F.") {
    const size_t close = text.find(')');
    std::string group = text;
    if (close != std::string::npos) {
      // The last opening bracket before the first closing one bounds an innermost group, so
      // nothing in it still needs reducing. Without brackets the whole text is the group.
      const size_t open = text.rfind('(', close);
      group = text.substr(open, close - open + 1);
    }
    // A bracketed literal just loses its brackets and needs no parsing.
    bool value = group == "(.T.)";
    if (group != "(.T.)" && group != "(.F.)") {
      const expr::Expression e = expr::Expression::parse(group, FormulaVariables::schema());
      if (!has_slot_mark(group)) {
        value = e.evaluate(record.values()).logical;
      } else {
        // The group holds as soon as one slot satisfies the whole of it. Empty slots are passed
        // over, so a record without any filled slot gives false even if the group contains a .NOT.
        for (int slot = 1; slot <= static_cast<int>(reg::kSlots) && !value; ++slot) {
          if (record.slot_empty(slot)) continue;
          record.select_slot(slot);
          value = e.evaluate(record.values()).logical;
        }
      }
    }
    // Every occurrence of the same group is replaced at once, which is sound because its value
    // depends on the record alone.
    replace_all(text, group, value ? ".T." : ".F.");
  }
  return text == ".T.";
}

// Chosen to mix what could make the two implementations differ: nested, repeated and negated
// groups, conditions with and without slots, lower-case names inside slot groups, and blanks
// around the formula.
const std::vector<std::string> kFormulas = {
    ".T.",
    ".F.",
    "(.T.)",
    "DX=\" A01 \"",
    "DX$\" A01 A02 \" .AND. TD=\" D \"",
    "(DX=\" A01 \") .AND. (TD=\" R \")",
    "(DX=\" A01 \" .AND. TD=\" R \")",
    "ed >= 101 .AND. (DX=\" A01 \" .OR. DX=\" A02 \")",
    "sx=\" F \" .AND. (ed < 12 .OR. (LC$\" 1 2 \" .AND. td=\" D \"))",
    "(sx=\" F \") .OR. (sx=\" F \")",
    ".NOT. (DX=\" A01 \") .AND. fl3$\" APP AMS AAA \"",
    "(.T.) .AND. (ff=\" HC0001 \")",
    "DX=\" A01 \" .AND. (ed > 100)",
    "(((DX=\" Z99 \")))",
    "sv=\" 301101 \" .AND. fi$\" 01 02 \" .AND. se=\" N \"",
    "(DX=\" A01 \") .AND. (DX=\" A02 \")",
    "DX=\" A01 \" .AND. DX=\" A02 \"",
    "(TD=\" D \" .AND. lc=\" 12 \") .OR. ed = 5",
    ".NOT. (DX$\" A01 A02 Z99 \")",
    "  (DX=\" A02 \" .AND. (LC=\" 3 \" .OR. ed < 100)) .AND. .NOT. (sx=\" F \")  ",
};

TEST(RecordValido, GivesTheResultsOfTheTextualReduction) {
  Records records;
  for (const std::string& text : kFormulas) {
    const RuleFormula formula = RuleFormula::compile(text);
    for (size_t i = 0; i < records.size(); ++i) {
      SCOPED_TRACE(text + " / record " + std::to_string(i));
      // The record is loaded anew for each side, because the reduction moves the selected slot of
      // the shared variables.
      const bool expected = textual_reduction(text, records.load(i));
      EXPECT_EQ(RecordValido(formula, records.load(i)), expected);
    }
  }
}

// Formulas of one rule table share their groups' values within a record.
TEST(RecordValido, SharedGroupsGiveTheSameResults) {
  Records records;
  GroupIds ids;
  std::vector<RuleFormula> formulas;
  // One GroupIds goes through all these calls, so a group met again, such as (DX=" A01 "), keeps
  // the number it got first.
  for (const std::string& text : kFormulas) formulas.push_back(RuleFormula::compile(text, ids));
  EXPECT_LT(ids.size(), formulas.size() * 3);  // repeated groups got one number
  for (size_t i = 0; i < records.size(); ++i) {
    // Loaded once for all the formulas, so values remembered from one formula are still there when
    // the next is evaluated.
    FormulaVariables& record = records.load(i);
    // Counts down without going below zero in an unsigned type: the test comes before the
    // decrement, so the body sees size - 1 down to 0.
    for (size_t k = formulas.size(); k-- > 0;) {  // each formula after others filled the memo
      SCOPED_TRACE(kFormulas[k] + " / record " + std::to_string(i));
      EXPECT_EQ(RecordValido(formulas[k], record), textual_reduction(kFormulas[k], record));
    }
  }
}

TEST(RecordValido, WhatTheRuleAuthorsRelyOn) {
  Records records;
  // In record 0, slot 1 is D with A01 and slot 2 is R with A02. Separate groups for A01 and R are
  // each met by a slot, but no single slot has both, so the joined group fails. Record 2 has RA01
  // in slot 2 and passes. Record 1 has no codes: its slot group is false, and the .NOT. outside
  // the brackets makes that true.
  const struct {
    const char* formula;
    size_t record;
    bool holds;
  } cases[] = {
      // Two slot groups may be satisfied by different slots; one group needs one slot.
      {"(DX=\" A01 \") .AND. (TD=\" R \")", 0, true},
      {"(DX=\" A01 \" .AND. TD=\" R \")", 0, false},
      {"(DX=\" A01 \" .AND. TD=\" R \")", 2, true},
      {"(DX=\" A01 \") .AND. (DX=\" A02 \")", 0, true},
      {"DX=\" A01 \" .AND. DX=\" A02 \"", 0, false},
      // A slot group is false when every slot is empty; empty slots are passed over.
      {"DX=\" A01 \"", 1, false},
      {".NOT. (DX$\" A01 A02 Z99 \")", 1, true},
      {"DX=\" A01 \" .AND. TD=\" D \"", 3, true},
      {"DX=\" A02 \" .AND. LC=\" 3 \"", 4, true},
      // Whole values only, and the activity sheet's keyed age.
      {"DX$\" A0 \"", 0, false},
      {"ed = 5 .AND. fl3=\" APP \" .AND. ff=\" APP001 \"", 1, true},
      {".T.", 1, true},
      {".F.", 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.formula);
    EXPECT_EQ(RecordValido(RuleFormula::compile(c.formula), records.load(c.record)), c.holds);
  }
}

TEST(RuleFormula, ReportsWhatDoesNotParse) {
  // Variables that depend on a slot are refused outside a slot group, since no slot is selected
  // there. A group must also give a logical value, because the reduction puts .T. or .F. in its
  // place, and it pairs brackets without regard to quotes, so quoted text may not contain them.
  const struct {
    const char* formula;
    const char* message;
  } cases[] = {
      {"ed >", "se esperaba un valor"},
      {"xx=\" A \"", "nombre desconocido 'xx'"},
      {"\" A01 \"$dx", "la variable dx está fuera de un grupo de diagnósticos"},
      {"dx=\" A01 \"", "la variable dx está fuera de un grupo de diagnósticos"},
      {"(DX=\" A01 \") .AND. td=\" D \"", "la variable td está fuera de un grupo de diagnósticos"},
      {"(ed) > 5", "un grupo da un número, no un valor lógico"},
      {"ed", "la fórmula da un número, no un valor lógico"},
      {"ff$\" (X) \"", "un paréntesis dentro de un texto entre comillas"},
      {"   ", "fórmula vacía"},
      {"(DX=\" A01 \"", "'(' sin su ')'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.formula);
    try {
      RuleFormula::compile(c.formula);
      ADD_FAILURE() << "compiled";
    } catch (const expr::ParseError& e) {
      // Compares just the beginning, so a message may go on with further detail after the expected
      // words.
      EXPECT_EQ(e.message().substr(0, std::string(c.message).size()), c.message);
    }
  }
}

}  // namespace
}  // namespace vok::talvero
