// The colour rule table against the browser's colour maps, and the colours its rules give
// the cells of result tables.

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <map>

#include "quilmaro/results/colour_rules.h"
#include "tests/support/register_builder.h"
#include "tests/support/temp_folder.h"

namespace vok::quilmaro {
namespace {

using Key = std::pair<std::string, std::string>;  // (table, cell)
using Rules = std::map<Key, std::vector<std::string>>;

// The cast matters because std::tolower is undefined for negative values, which a plain char can
// hold for accented letters.
std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Several flags become one condition, such as "flag t_error038 t_error039", and the cell takes the
// colour when one of them is set.
std::string flag_text(const std::vector<std::string>& flags) { return fmt::format("flag {}", fmt::join(flags, " ")); }
std::string rgb(int r, int g, int b) { return fmt::format("{},{},{}", r, g, b); }

// A rule as one line of text: its condition and its colour.
std::string describe(const ColourRule& r) {
  std::string cond;
  switch (r.condition) {
    case ColourCondition::Flag: cond = flag_text(r.fields); break;
    case ColourCondition::Error:
      cond = fmt::format("error {}", fmt::join(r.values, " "));
      // An error rule has a field only when it is tied to a slot. "error 7" holds for the whole
      // row, while "error 2 5 6 at numero 3" holds only when numero is 3.
      if (!r.fields.empty()) cond += fmt::format(" at {} {}", r.fields[0], r.slot);
      break;
    case ColourCondition::Modulo: cond = fmt::format("modulo {}", r.values[0]); break;
    case ColourCondition::Differ: cond = fmt::format("differ {} {}", r.fields[0], r.fields[1]); break;
  }
  return fmt::format("{} -> {}", cond, rgb(r.colour.red, r.colour.green, r.colour.blue));
}

// Turns the parsed rules into the same text the expected maps are built from. The list under each
// cell keeps the order of the rule table, because the first rule that holds gives the colour and a
// changed order is a changed result.
Rules shipped() {
  Rules out;
  for (const ColourRule& r : colour_rules()) out[{lower(r.table), r.cell}].push_back(describe(r));
  return out;
}

// Flag numbers as the map writes them ("065-076" a range) into their fields.
std::vector<std::string> general_flags(const std::vector<std::string>& numbers) {
  // "065-076" gives t_error065 to t_error076, twelve fields. "001" has no dash, so substr takes
  // the whole text and first and last are both 1.
  std::vector<std::string> out;
  for (const std::string& n : numbers) {
    const size_t dash = n.find('-');
    // std::stoi reads in base 10 by default, so the leading zero of "065" does not make it octal.
    const int first = std::stoi(n.substr(0, dash)), last = dash == std::string::npos ? first : std::stoi(n.substr(dash + 1));
    for (int i = first; i <= last; ++i) out.push_back(fmt::format("t_error{:03}", i));
  }
  return out;
}

// The thematic tables number their flags without padding: slot_flags(1, 6) gives t_error1 to
// t_error6, unlike the three digits of the general table.
std::vector<std::string> slot_flags(int first, int last) {
  std::vector<std::string> out;
  for (int k = first; k <= last; ++k) out.push_back(fmt::format("t_error{}", k));
  return out;
}

// The general-error map: record cells, then the slot table.
void add_general_map(Rules& rules) {
  // The cells of one entry share its flags and colour, but each gets a rule of its own.
  struct Cell {
    std::vector<std::string> cells, flags;
    std::string colour;
  };
  // The order of entries counts for fichafam, which appears three times: its rules are appended as
  // listed and must come out in that order in the shipped table.
  const std::vector<Cell> record = {
      {{"cod_2000"}, {"001"}, rgb(110, 0, 0)},
      {{"ano"}, {"002"}, rgb(110, 10, 0)},
      {{"mes", "dia"}, {"002"}, rgb(110, 110, 0)},
      {{"nom_lote", "num_pag", "num_reg"}, {"003"}, rgb(110, 110, 110)},
      {{"fichafam"}, {"004", "006", "007", "008", "009", "010", "011", "012", "013", "014", "036", "037", "038", "039", "088"},
       rgb(100, 100, 0)},
      {{"fichafam"}, {"034"}, rgb(180, 120, 0)},  // after the map's rule, then 035
      {{"fichafam"}, {"035"}, rgb(0, 120, 0)},
      {{"cod_dpto", "cod_prov", "cod_dist"}, {"005"}, rgb(110, 0, 110)},
      {{"edad", "tip_edad"}, {"006", "007"}, rgb(125, 150, 125)},
      {{"sexo"}, {"008", "009", "065-076"}, rgb(175, 130, 175)},
      {{"establec"}, {"010", "011", "014"}, rgb(130, 100, 120)},
      {{"servicio"}, {"012", "013", "014"}, rgb(130, 100, 120)},
      {{"mt"}, {"033"}, rgb(0, 100, 100)},
      {{"dni"}, {"034"}, rgb(180, 120, 0)},
      {{"dni"}, {"035"}, rgb(0, 120, 0)},
      {{"fi"}, {"036", "037"}, rgb(180, 120, 0)},
      {{"et"}, {"038", "039"}, rgb(180, 120, 0)},
      {{"cod_servsa"}, {"040"}, rgb(150, 150, 0)},
  };
  // For example, the third entry adds "flag t_error002 -> 110,110,0" once under mes and once under
  // dia.
  for (const Cell& c : record)
    for (const std::string& cell : c.cells)
      rules[{"generales", cell}].push_back(flag_text(general_flags(c.flags)) + " -> " + c.colour);

  // Each slot has three cells, the code, its type and its lab value, which react to different
  // flags but share one colour.
  struct Slot {
    std::vector<std::string> code, type, lab;
    std::string colour;
  };
  // The flags are written out because no single step leads from one slot to the next. The first
  // ones go up by 3 (015, 018, 021), later ones by 1 (041, 042, 043), slots 1 and 2 share 088, and
  // slot 6 has one code flag fewer.
  const Slot slots[6] = {
      {{"015", "016", "017", "041", "047", "053", "059", "065", "071", "077", "083", "088"},
       {"015", "016", "041", "053", "059", "088"}, {"077", "083", "088", "093"}, rgb(120, 100, 120)},
      {{"018", "019", "020", "042", "048", "054", "060", "066", "072", "078", "084", "088"},
       {"018", "019", "042", "054", "060", "088"}, {"078", "084", "088", "094"}, rgb(120, 120, 100)},
      {{"021", "022", "023", "043", "049", "055", "061", "067", "073", "079", "085", "089"},
       {"021", "022", "043", "055", "061", "089"}, {"079", "085", "089", "095"}, rgb(100, 120, 120)},
      {{"024", "025", "026", "044", "050", "056", "062", "068", "074", "080", "086", "090"},
       {"024", "025", "044", "056", "062", "090"}, {"080", "086", "090", "096"}, rgb(60, 100, 120)},
      {{"027", "028", "029", "045", "051", "057", "063", "069", "075", "081", "087", "091"},
       {"027", "028", "045", "057", "063", "091"}, {"081", "087", "091", "097"}, rgb(120, 60, 60)},
      {{"030", "031", "032", "046", "052", "058", "064", "070", "076", "082", "092"},
       {"030", "031", "046", "058", "064", "092"}, {"082", "092", "098"}, rgb(60, 150, 60)},
  };
  // Cell names count slots from 1 and the array from 0, hence k - 1 below.
  for (int k = 1; k <= 6; ++k) {
    const Slot& s = slots[k - 1];
    rules[{"generales", fmt::format("codigo{}", k)}].push_back(flag_text(general_flags(s.code)) + " -> " + s.colour);
    rules[{"generales", fmt::format("diagnost{}", k)}].push_back(flag_text(general_flags(s.type)) + " -> " + s.colour);
    rules[{"generales", fmt::format("labconf{}", k)}].push_back(flag_text(general_flags(s.lab)) + " -> " + s.colour);
  }
}

// The thematic map: code, type, lab and age colours per table ("" for a dash).
void add_thematic_map(Rules& rules) {
  // An empty colour means the cell has no rule at all, which differs from a rule that leaves it
  // white.
  struct Row {
    std::vector<std::string> tables;
    std::string code, type, lab, age;
  };
  // The two yellows differ only in their blue part, 100 against 0, and both occur as age colours.
  const std::string a = rgb(120, 120, 100), b = rgb(150, 170, 0), y = rgb(255, 255, 100), yy = rgb(255, 255, 0);
  const std::vector<Row> map = {
      {{"reg_inactivo"}, a, "", "", ""},
      {{"evaluacion_codigos_i", "evaluacion_codigos_ii", "evaluacion_codigos_iii", "evaluacion_codigos_iv",
        "evaluacion_codigos_v"},
       a, a, "", ""},
      {{"cie_vok", "cpt_vok", "proced_mnr_12", "no_varones", "maquina", "codigos_no_vok"}, a, "", "", ""},
      {{"anemia", "ivaa"}, a, "", a, ""},
      {{"lab_inexistente"}, "", "", a, ""},
      {{"cred_incorrecto"}, a, a, a, y},
      {{"sup_hierro"}, rgb(120, 120, 0), rgb(120, 120, 0), rgb(120, 120, 0), y},
      {{"estimulacion"}, a, "", a, y},
      {{"lactancia", "codigos_p", "reg_pap2"}, a, "", "", y},
      {{"reg_parto"}, a, a, "", ""},
      {{"reg_pap1"}, a, a, a, ""},
      {{"aqv_registros"}, b, "", "", yy},
      {{"cpn_incorrecto"}, b, "", b, yy},
      {{"financiador_soat"}, b, "", "", yy},
      {{"metodos"}, a, "", a, ""},
      {{"emergencia"}, a, "", "", ""},
  };
  for (const Row& row : map)
    for (const std::string& t : row.tables) {
      // In these tables flag k belongs to slot k, so t_error3 colours codigo3, diagnost3 and
      // labconf3 where the table has a colour for them.
      for (int k = 1; k <= 6; ++k) {
        const std::string flag = flag_text({fmt::format("t_error{}", k)});
        // The cells point at the strings of the current row, which outlives this loop.
        const std::pair<const char*, const std::string*> cells[] = {
            {"codigo", &row.code}, {"diagnost", &row.type}, {"labconf", &row.lab}};
        for (const auto& [cell, colour] : cells) {
          // The skip must come before the lookup below. operator[] would create an empty list for
          // the cell, and the comparison would then ask for a rule the shipped table does not
          // have.
          if (colour->empty()) continue;
          auto& list = rules[{t, fmt::format("{}{}", cell, k)}];
          // The iron slots whose lab is neither VA1 nor VA2 come first.
          if (t == "sup_hierro") list.push_back(flag_text({fmt::format("t_error{}", k + 6)}) + " -> " + rgb(255, 0, 255));
          // For slot 2 of sup_hierro the list is t_error8 with 255,0,255 and then t_error2 with
          // 120,120,0, so magenta wins when both flags are set.
          list.push_back(flag + " -> " + *colour);
        }
      }
      // The age belongs to the whole record, so either age cell is coloured when one of the six
      // slot flags is set.
      if (!row.age.empty())
        for (const char* cell : {"edad", "tip_edad"})
          rules[{t, cell}].push_back(flag_text(slot_flags(1, 6)) + " -> " + row.age);
    }
  // From here on come the cells that do not follow the slot pattern above.
  rules[{"financiador_soat", "fi"}].push_back(flag_text(slot_flags(1, 6)) + " -> " + a);
  rules[{"maestro_personal", "plaza"}].push_back(flag_text({"t_error1"}) + " -> " + a);
  rules[{"reg_no_hc", "fichafam"}].push_back(flag_text({"t_error1"}) + " -> " + rgb(150, 0, 0));
  rules[{"emergencia", "labconf1"}].push_back(flag_text({"t_error1"}) + " -> " + a);
  // The lab flags of emergencia continue after the six code flags: labconf2 takes t_error7 and
  // labconf6 takes t_error11. Only labconf1 shares t_error1 with its code.
  for (int k = 2; k <= 6; ++k)
    rules[{"emergencia", fmt::format("labconf{}", k)}].push_back(flag_text({fmt::format("t_error{}", k + 5)}) + " -> " + a);
}

// The text must match describe() exactly, including " at " before the field and slot, since the
// two are compared as strings.
std::string errors(const std::vector<int>& numbers, const std::string& at = "") {
  return fmt::format("error {}{}", fmt::join(numbers, " "), at.empty() ? "" : " at " + at);
}

// DNI, Validacion and the three error tables.
void add_other_maps(Rules& rules, const std::vector<std::string>& dni_columns) {
  for (const std::string& cell : dni_columns) {
    // The three cells have their own pair of colours; any other column falls under the "*" rule.
    const bool own = cell == "dni" || cell == "edad" || cell == "tip_edad";
    // Both values of modulo have a colour, so a DNI row alternates between two shades and is not
    // left white.
    rules[{"dni", own ? cell : "*"}] = {"modulo 1 -> " + (own ? rgb(0, 120, 0) : rgb(0, 180, 180)),
                                        "modulo 0 -> " + (own ? rgb(255, 100, 0) : rgb(255, 255, 0))};
  }
  // One condition serves both cells, each with its own colour, so a difference marks the pair.
  rules[{"validacion", "total_vok1"}] = {"differ total_vok1 reg_voka -> " + rgb(255, 255, 0)};
  rules[{"validacion", "reg_voka"}] = {"differ total_vok1 reg_voka -> " + rgb(255, 0, 0)};

  const std::string v = rgb(120, 120, 0), t = rgb(0, 120, 120);
  // Without a slot, the error colours the age in whichever slot it was found.
  for (const char* cell : {"edad", "tip_edad"}) rules[{"qota_errores", cell}] = {errors({1, 2, 6}) + " -> " + v};
  for (const char* cell : {"establec", "servicio"}) rules[{"qota_errores", cell}] = {errors({7}) + " -> " + v};
  for (int k = 1; k <= 6; ++k) {
    // The slot number is part of the condition: an error in slot 3 leaves the cells of the other
    // five slots alone.
    const std::string at = fmt::format("numero {}", k);
    rules[{"qota_errores", fmt::format("codigo{}", k)}] = {errors({1, 2, 3, 4, 5, 6, 7}, at) + " -> " + t};
    rules[{"qota_errores", fmt::format("diagnost{}", k)}] = {errors({2, 5, 6}, at) + " -> " + t};
    rules[{"qota_errores", fmt::format("labconf{}", k)}] = {errors({2, 3, 6, 7}, at) + " -> " + t};
  }

  // The two tables have the same rules, except that error 21 counts for code and lab only in
  // errores_ocular.
  for (const bool ocular : {false, true}) {
    const std::string table = ocular ? "errores_ocular" : "errores_pf";
    for (const char* cell : {"edad", "tip_edad"}) rules[{table, cell}] = {errors({1, 5, 7, 11, 12, 13, 14}) + " -> " + v};
    rules[{table, "sexo"}] = {errors({2}) + " -> " + rgb(120, 150, 0)};
    std::vector<int> code = {3, 4, 5, 6, 7, 8, 9, 10, 15, 16, 17, 19}, lab = {6, 7, 9, 10, 11, 14, 15, 16, 18};
    if (ocular) code.push_back(21), lab.push_back(21);
    for (int k = 1; k <= 6; ++k) {
      const std::string at = fmt::format("n_codigo {}", k);
      rules[{table, fmt::format("codigo{}", k)}] = {errors(code, at) + " -> " + t};
      rules[{table, fmt::format("diagnost{}", k)}] = {errors({3}, at) + " -> " + t};
      auto& labs = rules[{table, fmt::format("labconf{}", k)}];
      labs = {errors(lab, at) + " -> " + t};
      // The lab cell also reacts to errors of the slot before it, so slot 1 has no such rule. With
      // error 10 in slot 2, labconf2 takes 0,120,120 and labconf3 takes 100,180,120. The rule for
      // the cell's own slot stays first.
      if (k >= 2) labs.push_back(errors({8, 10, 11, 13, 17, 18}, fmt::format("n_codigo {}", k - 1)) + " -> " + rgb(100, 180, 120));
    }
  }
}

TEST(ColourRules, TheShippedTableHoldsTheMapsRuleForRule) {
  Rules expected;
  add_general_map(expected);
  add_thematic_map(expected);
  // "*" stands for all the remaining DNI columns, which share one pair of rules.
  add_other_maps(expected, {"dni", "edad", "tip_edad", "*"});
  const Rules actual = shipped();
  for (const auto& [key, list] : expected) {
    const auto found = actual.find(key);
    // Stops before found is dereferenced, and names the table and cell that have no rule.
    ASSERT_NE(found, actual.end()) << key.first << " " << key.second;
    // The lists are compared as ordered sequences, so two rules in exchanged places fail as well
    // as a wrong colour.
    EXPECT_EQ(found->second, list) << key.first << " " << key.second;
  }
  // The loop above cannot see cells that only the shipped table has, so the keys are also checked
  // in the other direction.
  for (const auto& [key, _] : actual) EXPECT_TRUE(expected.contains(key)) << key.first << " " << key.second;
}

TEST(ColourRules, AMistakeNamesItsLine) {
  // Each line has a single mistake, so a parser that lets one kind through is found by that line.
  const std::string cases[] = {
      "Generales | ano | flag 002",                    // no colour part
      "Generales | ano | flag | 1,2,3",                // no flag
      "Generales | ano | flag 002 | 1,2",              // two parts of a colour
      "Generales | ano | flag 002 | 1,2,300",          // beyond 255
      "Generales | ano | flag 002 | 1,2,3 4,5,6",      // two colours
      "Generales | ano | flag t_error{k} | 1,2,3",     // a slot the cell lacks
      "Generales | codigo{7} | flag 001 | 1,2,3",      // no slot 7
      "Generales | ano | colour 002 | 1,2,3",          // no such condition
      "QOTA_Errores | codigo{k} | error 1 at numero | 1,2,3",
      "DNI | * | modulo | 1,2,3",
  };
  for (const std::string& line : cases) {
    try {
      parse_colour_rules("# a comment\n\n" + line + "\n");
      // Reached only when the parser accepted the line. An exception of another type is not caught
      // here and fails the test by itself.
      ADD_FAILURE() << line;
    } catch (const std::invalid_argument& e) {
      EXPECT_NE(std::string(e.what()).find("line 3"), std::string::npos) << e.what();
    }
  }
}

// A result table of the given fields (C(10) unless numeric) whose rows set some of them;
// every other field is blank, or 0 for numeric ones.
class ColourTest : public ::testing::Test {
 protected:
  using Values = std::map<std::string, std::string>;

  // Writes the rows to a real file in the temporary folder and opens it read-only, so the colours
  // are worked out on a table as the browser reads it.
  dbf::Table table(const std::string& name, const std::vector<std::string>& character,
                   const std::vector<std::string>& numeric, const std::vector<Values>& rows) {
    std::vector<dbf::FieldDef> defs;
    // Character fields come first and numeric ones after them. The cells of each line below follow
    // this same order, which is what ties a value to its field.
    for (const std::string& f : character) defs.push_back(dbf::FieldDef::character(f, 10));
    for (const std::string& f : numeric) defs.push_back(dbf::FieldDef::numeric(f, 4));
    std::vector<std::string> lines;
    for (const Values& row : rows) {
      std::vector<std::string> cells;
      for (const dbf::FieldDef& d : defs) {
        // The lookup distinguishes upper and lower case, so a row has to spell a field as the
        // lists do. A name that matches no field is dropped without notice.
        const auto v = row.find(d.name);
        // The row's value comes first, then "0" for a numeric field, then a blank.
        cells.push_back(v != row.end() ? v->second : d.type == dbf::type::Numeric ? "0" : "");
      }
      lines.push_back(fmt::format("{}", fmt::join(cells, "|")));
    }
    fixtures::write_table(dir / (name + ".dbf"), defs, lines);
    return dbf::Table::open(dir / (name + ".dbf"), dbf::Access::ReadOnly);
  }

  // The colour of every named cell of row `recno`: "-" for a cell without rules.
  static std::map<std::string, std::string> colours(const dbf::Table& t, const std::string& name, uint32_t recno,
                                                    const std::vector<std::string>& cells) {
    // The plan is made once for the table name and its fields, and is then asked cell by cell with
    // the field's index.
    const CellColours plan(colour_rules(), name, t);
    std::map<std::string, std::string> out;
    for (const std::string& cell : cells) {
      const std::optional<Rgb> c = plan.colour(t.row(recno), t.field(cell).index);
      // No colour and white are kept apart: "-" means the table has no rule for the cell, and
      // 255,255,255 that it has rules but none of them holds.
      out[cell] = c ? rgb(c->red, c->green, c->blue) : "-";
    }
    return out;
  }

  static std::vector<std::string> slot_cells(std::initializer_list<const char*> kinds) {
    std::vector<std::string> out;
    // All six slots of one kind come before the next kind: diagnost1 to diagnost6, then codigo1
    // and so on.
    for (const char* kind : kinds)
      for (int k = 1; k <= 6; ++k) out.push_back(fmt::format("{}{}", kind, k));
    return out;
  }

  fixtures::TempFolder dir;
  const std::string white = rgb(255, 255, 255);
};

TEST_F(ColourTest, GeneralesColoursTheCellsOfItsFlags) {
  std::vector<std::string> flags;
  // The flags are created in capitals while the rules write t_error001, so field names have to
  // match whatever their case.
  for (int i = 1; i <= 100; ++i) flags.push_back(fmt::format("T_ERROR{:03}", i));
  std::vector<std::string> character = {"cod_2000", "fichafam", "dni", "esta_reg"};
  for (const std::string& c : slot_cells({"diagnost", "codigo", "labconf"})) character.push_back(c);
  std::vector<std::string> numeric = {"ano", "mes", "dia"};
  numeric.insert(numeric.end(), flags.begin(), flags.end());
  // Row 0 sets one flag for several cells, rows 1 and 2 test which fichafam rule wins, and row 3
  // sets a flag of slot 3 next to one that is present but 0.
  const dbf::Table t = table("Generales", character, numeric,
                             {{{"T_ERROR002", "1"}},
                              {{"T_ERROR004", "1"}, {"T_ERROR034", "1"}},
                              {{"T_ERROR034", "1"}},
                              {{"T_ERROR035", "1"}, {"T_ERROR088", "0"}, {"T_ERROR089", "1"}}});
  std::vector<std::string> cells = {"cod_2000", "ano", "mes", "dia", "esta_reg"};
  for (const std::string& c : slot_cells({"diagnost"})) cells.push_back(c);
  std::map<std::string, std::string> want;
  // Every cell starts as white and only the exceptions are changed, so a colour that spills over
  // to another cell fails too.
  for (const std::string& c : cells) want[c] = white;
  want["esta_reg"] = "-";
  want["ano"] = rgb(110, 10, 0);
  want["mes"] = want["dia"] = rgb(110, 110, 0);
  // The name is given here in small letters and below as Generales; both must find the same rules.
  EXPECT_EQ(colours(t, "generales", 0, cells), want);
  // fichafam takes its map rule before 034, and 034 before 035.
  const std::vector<std::string> fichafam = {"fichafam", "dni"};
  EXPECT_EQ(colours(t, "Generales", 1, fichafam),
            (std::map<std::string, std::string>{{"fichafam", rgb(100, 100, 0)}, {"dni", rgb(180, 120, 0)}}));
  // With 034 alone its own colour appears, which shows that in row 1 the earlier rule hid it and
  // that 034 did hold there.
  EXPECT_EQ(colours(t, "Generales", 2, fichafam)["fichafam"], rgb(180, 120, 0));
  // Flag 089 is in the code, type and lab lists of slot 3. Slot 1 and fichafam have 088 instead,
  // which is 0, so codigo1 stays white and fichafam takes the colour of 035.
  const auto last = colours(t, "Generales", 3, {"fichafam", "dni", "codigo3", "diagnost3", "labconf3", "codigo1"});
  EXPECT_EQ(last, (std::map<std::string, std::string>{{"fichafam", rgb(0, 120, 0)},
                                                      {"dni", rgb(0, 120, 0)},
                                                      {"codigo3", rgb(100, 120, 120)},
                                                      {"diagnost3", rgb(100, 120, 120)},
                                                      {"labconf3", rgb(100, 120, 120)},
                                                      {"codigo1", white}}));
}

TEST_F(ColourTest, ThematicTablesColourBySlotFlag) {
  // One set of columns serves all the tables below, so the differences between the cases come only
  // from the table name and the row.
  std::vector<std::string> character = {"fichafam", "fi", "tip_edad"};
  for (const std::string& c : slot_cells({"diagnost", "codigo", "labconf"})) character.push_back(c);
  std::vector<std::string> numeric = {"edad"};
  // Flags 7 to 12 are needed by two tables: sup_hierro reads k + 6 for its iron rule and
  // emergencia k + 5 for its lab cells.
  for (int k = 1; k <= 12; ++k) numeric.push_back(fmt::format("t_error{}", k));
  // Row 0 marks slot 2, row 1 adds t_error8 to it, and row 2 has no flag set.
  const std::vector<Values> rows = {{{"t_error2", "1"}}, {{"t_error2", "1"}, {"t_error8", "1"}}, {}};
  struct Case {
    std::string table;
    uint32_t row;
    std::map<std::string, std::string> want;
  };
  const std::string soat = rgb(150, 170, 0), iron = rgb(120, 120, 0);
  // t_error8 means different slots in different tables. In Sup_hierro it is 2 + 6 and turns slot 2
  // magenta, and in Emergencia it is 3 + 5 and colours labconf3, leaving labconf2 white.
  // Duplicados has no rules, so its cells give "-".
  const Case cases[] = {
      {"Financiador_soat", 0,
       {{"codigo2", soat}, {"codigo1", white}, {"diagnost2", "-"}, {"labconf2", "-"}, {"edad", rgb(255, 255, 0)},
        {"fi", rgb(120, 120, 100)}, {"fichafam", "-"}}},
      {"Financiador_soat", 2, {{"codigo2", white}, {"edad", white}, {"fi", white}, {"fichafam", "-"}}},
      {"Sup_hierro", 0, {{"codigo2", iron}, {"diagnost2", iron}, {"labconf2", iron}, {"edad", rgb(255, 255, 100)}}},
      {"Sup_hierro", 1,
       {{"codigo2", rgb(255, 0, 255)}, {"diagnost2", rgb(255, 0, 255)}, {"labconf2", rgb(255, 0, 255)},
        {"codigo1", white}}},
      {"Emergencia", 1, {{"labconf2", white}, {"labconf3", rgb(120, 120, 100)}, {"codigo2", rgb(120, 120, 100)}}},
      {"Duplicados", 0, {{"codigo2", "-"}, {"edad", "-"}, {"fi", "-"}}},
  };
  for (const Case& c : cases) {
    const dbf::Table t = table(c.table, character, numeric, rows);
    std::vector<std::string> cells;
    // The cells asked for are the keys of want, so the two maps can be compared whole.
    for (const auto& [cell, _] : c.want) cells.push_back(cell);
    EXPECT_EQ(colours(t, c.table, c.row, cells), c.want) << c.table << " row " << c.row;
  }
}

TEST_F(ColourTest, ErrorTablesColourTheSlotOfTheirError) {
  // The table has no servicio column although the QOTA_Errores rules name one, so a rule for a
  // column the table lacks must not stop the plan.
  std::vector<std::string> character = {"tip_edad", "sexo", "establec", "tip_error"};
  for (const std::string& c : slot_cells({"diagnost", "codigo", "labconf"})) character.push_back(c);
  // The lambda is called on the spot so that the finished list can be const.
  const auto all_cells = [&] {
    std::vector<std::string> out = {"tip_edad", "sexo", "establec", "edad", "tip_error"};
    for (const std::string& c : slot_cells({"diagnost", "codigo", "labconf"})) out.push_back(c);
    return out;
  }();
  struct Case {
    std::string table, slot_field;
    int error, slot;
    std::map<std::string, std::string> coloured;  // every other cell with rules is white
  };
  const std::string teal = rgb(0, 120, 120);
  // Each case follows from the error lists. In QOTA_Errores, error 4 is only in the code list, 8
  // is in none, and 7 is in the code and lab lists and in the rule for establec, which has no
  // slot. Error 2 of Errores_Ocular colours sexo whatever the slot.
  const Case cases[] = {
      {"QOTA_Errores", "numero", 4, 3, {{"codigo3", teal}}},
      {"QOTA_Errores", "numero", 8, 3, {}},
      {"QOTA_Errores", "numero", 7, 1,
       {{"codigo1", teal}, {"labconf1", teal}, {"establec", rgb(120, 120, 0)}}},
      {"Errores_PF", "n_codigo", 10, 2, {{"codigo2", teal}, {"labconf2", teal}, {"labconf3", rgb(100, 180, 120)}}},
      {"Errores_PF", "n_codigo", 21, 2, {}},
      {"Errores_Ocular", "n_codigo", 21, 2, {{"codigo2", teal}, {"labconf2", teal}}},
      {"Errores_Ocular", "n_codigo", 2, 6, {{"sexo", rgb(120, 150, 0)}}},
  };
  for (const Case& c : cases) {
    // The slot column is named by the case, numero or n_codigo, as the rules of that table expect
    // it.
    const dbf::Table t = table(c.table, character, {"edad", "num_error", c.slot_field},
                               {{{"num_error", std::to_string(c.error)}, {c.slot_field, std::to_string(c.slot)}}});
    const CellColours plan(colour_rules(), c.table, t);
    std::map<std::string, std::string> coloured;
    for (const std::string& cell : all_cells) {
      const std::optional<Rgb> colour = plan.colour(t.row(0), t.field(cell).index);
      // Cells without rules, such as tip_error, and cells left white are both passed over, so only
      // real colours have to be listed.
      if (colour && *colour != ui::kWhite) coloured[cell] = rgb(colour->red, colour->green, colour->blue);
    }
    EXPECT_EQ(coloured, c.coloured) << c.table << " error " << c.error;
  }
}

TEST_F(ColourTest, DniShadesItsGroupsByTurnsAndValidacionItsDifferingCounts) {
  // The two rows stand for neighbouring groups, one with modulo 1 and one with 0.
  const dbf::Table dni = table("DNI", {"dni", "tip_edad", "fichafam"}, {"edad", "modulo"},
                               {{{"modulo", "1"}}, {{"modulo", "0"}}});
  const std::vector<std::string> cells = {"dni", "edad", "tip_edad", "fichafam", "modulo"};
  // fichafam and modulo have no rule of their own and take the one for "*", which reaches even the
  // column that the condition reads.
  EXPECT_EQ(colours(dni, "DNI", 0, cells), (std::map<std::string, std::string>{{"dni", rgb(0, 120, 0)},
                                                                               {"edad", rgb(0, 120, 0)},
                                                                               {"tip_edad", rgb(0, 120, 0)},
                                                                               {"fichafam", rgb(0, 180, 180)},
                                                                               {"modulo", rgb(0, 180, 180)}}));
  EXPECT_EQ(colours(dni, "DNI", 1, cells), (std::map<std::string, std::string>{{"dni", rgb(255, 100, 0)},
                                                                               {"edad", rgb(255, 100, 0)},
                                                                               {"tip_edad", rgb(255, 100, 0)},
                                                                               {"fichafam", rgb(255, 255, 0)},
                                                                               {"modulo", rgb(255, 255, 0)}}));
  // Row 0 has 5 against 4 and colours both counts. Row 1 has 5 against 5, so the same rules exist
  // but do not hold, and both counts are white. No rule names cod_2000, so it gives "-" in either
  // row.
  const dbf::Table v = table("Validacion", {"cod_2000"}, {"total_vok1", "reg_voka"},
                             {{{"total_vok1", "5"}, {"reg_voka", "4"}}, {{"total_vok1", "5"}, {"reg_voka", "5"}}});
  const std::vector<std::string> counts = {"cod_2000", "total_vok1", "reg_voka"};
  EXPECT_EQ(colours(v, "Validacion", 0, counts),
            (std::map<std::string, std::string>{{"cod_2000", "-"}, {"total_vok1", rgb(255, 255, 0)}, {"reg_voka", rgb(255, 0, 0)}}));
  EXPECT_EQ(colours(v, "Validacion", 1, counts),
            (std::map<std::string, std::string>{{"cod_2000", "-"}, {"total_vok1", white}, {"reg_voka", white}}));
}

}  // namespace
}  // namespace vok::quilmaro
