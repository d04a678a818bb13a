#pragma once
// The first-generation child vaccination columns, shared by the first-generation Form B and
// Form A: 64 counters col01 to col64 in the sheet columns E to BP, each with its dose caption
// of row 9, the captions of rows 6 to 8 and of the code and name columns with their merged
// ranges, and the rule of each counter (first_generation.rules: band and patterns).

#include <array>
#include <functional>
#include <span>
#include <string_view>

#include "platform/workbook/sheet.h"
#include "talvero/records/rule_plan.h"
#include "talvero/state/session.h"

namespace vok::talvero {

// One counter: its sheet column, its name and the caption of row 9.
struct FirstGenerationColumn {
  std::string_view column;
  std::string_view counter;
  std::string_view dose;
};

// A caption of the heading rows 6 to 9, written into its cell or, for a block, the block
// merged.
struct HeadingCaption {
  std::string_view range;  // "E7:F8" or "AD6"
  std::string_view text;
};

inline constexpr std::array<FirstGenerationColumn, 64> kFirstGenerationColumns = {{
    {"E", "col01", "RN"},  {"F", "col02", "1°"},  {"G", "col03", "RN"},  {"H", "col04", "1°"},
    {"I", "col05", "2°"},  {"J", "col06", "3°"},  {"K", "col07", "1°"},  {"L", "col08", "2°"},
    {"M", "col09", "3°"},  {"N", "col10", "2°"},  {"O", "col11", "3°"},  {"P", "col12", "1°"},
    {"Q", "col13", "2°"},  {"R", "col14", "1°"},  {"S", "col15", "2°"},  {"T", "col16", "1°"},
    {"U", "col17", "2°"},  {"V", "col18", "1°"},  {"W", "col19", "2°"},  {"X", "col20", "3°"},
    {"Y", "col21", "3°"},  {"Z", "col22", "1°"},  {"AA", "col23", "1°"}, {"AB", "col24", "1°"},
    {"AC", "col25", "2°"}, {"AD", "col26", "1°"}, {"AE", "col27", "1°"}, {"AF", "col28", "1°"},
    {"AG", "col29", "1°"}, {"AH", "col30", "1°"}, {"AI", "col31", "1°"}, {"AJ", "col32", "1°"},
    {"AK", "col33", "1°"}, {"AL", "col34", "1°"}, {"AM", "col35", "1°"}, {"AN", "col36", "1°"},
    {"AO", "col37", "1°"}, {"AP", "col38", "1°"}, {"AQ", "col39", "2°"}, {"AR", "col40", "3°"},
    {"AS", "col41", "1°"}, {"AT", "col42", "2°"}, {"AU", "col43", "3°"}, {"AV", "col44", "2°"},
    {"AW", "col45", "3°"}, {"AX", "col46", "1°"}, {"AY", "col47", "2°"}, {"AZ", "col48", "3°"},
    {"BA", "col49", "1°"}, {"BB", "col50", "2°"}, {"BC", "col51", "3°"}, {"BD", "col52", "2°"},
    {"BE", "col53", "3°"}, {"BF", "col54", "2°"}, {"BG", "col55", "1°"}, {"BH", "col56", "1°"},
    {"BI", "col57", "2°"}, {"BJ", "col58", "1°"}, {"BK", "col59", "2°"}, {"BL", "col60", "1°"},
    {"BM", "col61", "2°"}, {"BN", "col62", "1°"}, {"BO", "col63", "2°"}, {"BP", "col64", "1°"},
}};

inline constexpr HeadingCaption kFirstGenerationCaptions[] = {
    {"A6:A9", "Código"},
    {"B6:B9", "RESIDENCIA HABITUAL"},
    // The age groups of row 6.
    {"E6:X6", "Menores de 01 Año"},
    {"Y6:AA6", "01 Año"},
    {"AB6:AC6", "12-23 Meses"},
    {"AD6", "15 Meses"},
    {"AE6:AF6", "18 Meses"},
    {"AG6:AO6", "02 a 04 Años"},
    {"AP6:AW6", "01 Año (Niños que no fueron vacunados oportunamente según calendario)"},
    {"AX6:BE6", "02 a 04 Años (Niños que no fueron vacunados oportunamente según calendario)"},
    {"BF6:BG6", "04 Años"},
    {"BH6:BM6", "01-09 Años (Cuando se aplica por Primera Vez)"},
    {"BN6:BP6", "02-09 Años (Con Cond.Médicas Crónic.)"},
    // The vaccines of rows 7 and 8.
    {"E7:F8", "BCG"},
    {"G7:G8", "HvB"},
    {"H7:J8", "Antipolio"},
    {"K7:M8", "Pentavalente"},
    {"N7:O8", "Dt (p)"},
    {"P7:Q8", "Rotavirus"},
    {"R7:S8", "Neumococo"},
    {"T7:U8", "Influenza"},
    {"V7:X8", "Antipolio (IPV) (Poblacion en riesgo)"},
    {"Y7:Y8", "Neumococo"},
    {"Z7:Z8", "SPR"},
    {"AA7:AA8", "Influenza"},
    {"AB7:AC7", "Neumococo (Iniciaron"},
    {"AB8:AC8", "vacunac.despues de 1a)"},
    {"AD7", "(Reg-Endem)"},
    {"AD8", "AMA"},
    {"AE7", "Ref."},
    {"AE8", "DPT"},
    {"AF7", "Ref."},
    {"AF8", "Hib"},
    {"AG7:AH7", "AMA"},
    {"AG8", "02 Años"},
    {"AH8", "03 Años"},
    {"AI7:AJ7", "SPR"},
    {"AI8", "02 Años"},
    {"AJ8", "03 Años"},
    {"AK7:AL7", "Influenza"},
    {"AK8", "02 Años"},
    {"AL8", "03 Años"},
    {"AM7:AN7", "Neumococo"},
    {"AM8", "02 Años"},
    {"AN8", "03 Años"},
    {"AO7", "Ref."},
    {"AO8", "Hib"},
    {"AP7:AR8", "Antipolio"},
    {"AS7:AU8", "Pentavalente"},
    {"AV7:AW8", "Dt(p)"},
    {"AX7:AZ8", "Antipolio"},
    {"BA7:BC8", "Pentavalente"},
    {"BD7:BE8", "Dt(p)"},
    {"BF7", "Ref."},
    {"BF8", "DPT"},
    {"BG7", "Ref."},
    {"BG8", "SPR"},
    {"BH7:BM7", "Influenza"},
    {"BH8:BI8", "01 Año"},
    {"BJ8:BK8", "02 a 03 Años"},
    {"BL8:BM8", "04 A 09 Años"},
    {"BN7:BO7", "Influenza"},
    {"BN8:BO8", "04-09 A."},
    {"BP7", "Neumococo"},
    {"BP8", "02-05 A."},
};

// The range a caption names. Throws std::invalid_argument for a text that names none.
workbook::CellRange heading_range(std::string_view range);

// The texts and size of a first-generation sheet.
struct FirstGenerationSheet {
  std::string_view title;       // A3
  std::string_view entity;      // A1
  std::string_view scope;       // A2
  std::string_view period;      // A4
  std::string_view code_caption, name_caption;  // A6:A9 and B6:B9
  uint32_t body_rows = 0;       // the data rows from row 11
  // The revision's eight newborn columns in E to L in place of col01 to col06, the others
  // two places right: 70 columns to BR.
  bool newborn_columns = false;
};

// Every cell "Ariel" 9: given before the body's rows are written, so that they need no
// restyling, and before the frame.
void set_first_generation_font(workbook::Sheet& sheet);

// Lays out a first-generation sheet, in its font already, around its data rows: rows 1 and
// 2 left-aligned at size 8 (A1, A2); A3 the title merged to the last column, bold, size 10;
// A4 the period merged likewise; rows 3 to 5 centred; the captions of rows 6 to 9, each block
// merged, centred both ways, row 9 bold; the header rows 6 to 9 and the body rows 10 to the
// first after the data framed; printed landscape with rows 1 to 9 repeated, one page wide
// (run_first_generation_form() makes a sheet too wide to read so print at 60% instead, its
// columns A to D on every page). The widths and formats of the columns are the caller's.
void write_first_generation_frame(workbook::Sheet& sheet, const FirstGenerationSheet& texts);

// The last sheet column of a first-generation sheet: BP, or BR with the newborn columns.
uint32_t first_generation_last_column(bool newborn_columns);

// Runs a first-generation form, which builds its workbook itself: a period across two years
// is refused (only the start year's table is read), then "Procesando ...", AbrirBD (a missing
// year ends the run), `count` over ladata, and the new workbook's sheet "Hoja1" filled by
// `fill`, made to print readably (readable_across()) and handed to the spreadsheet application.
void run_first_generation_form(Session& session, const std::function<void()>& count,
                               const std::function<void(workbook::Sheet&)>& fill);

// The table of the 64 counter rules, and its plan; every counter has its rule.
const RuleTable& first_generation_table();
const RulePlan& first_generation_plan();

}  // namespace vok::talvero
