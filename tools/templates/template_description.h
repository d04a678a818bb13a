#pragma once
// The text description of a template workbook: one UTF-8 file per template in data/templates/,
// one instruction per line, applied in order, so that a change to a layout reads as a diff.
//
//   # a comment line; blank lines are skipped
//   file    Gral40b_Reporte_Actividades_Personal_Salud.XLT   the file in Plantillas\ (once)
//   also    401_Zoonosis_Fto2014_Rabia.XLT   the same workbook written under another name too
//   sheet   Hoja1                    a new sheet; the lines below it apply to it
//   font    Arial 8                  the sheet-wide font: name, size in points
//   width   E:P 7.29                 column widths in characters
//   height  11 45                    row heights in points
//   text    A3 REPORTE DE ...        a text cell (the rest of the line)
//   number  B4 12.5                  a number cell
//   formula C4 7 =SUM(A4:B4)         a formula with the value it shows until recomputed
//   merge   A3:P3                    cells shown as one
//   bold    A11:P12                  also: italic, wrap
//   color   B9 3                     font colour; fill A11:P12 #D9E1F2 fills the block
//   align   A3 center                horizontal; valign A11:P12 center for vertical
//   numfmt  E13:P13 #,##0            number format (the rest of the line)
//   border  A11:P12 all thin [16]    edges and inside lines, a style, an optional colour
//   include formb_2018.inc          the lines of that file beside the description, in place
//   page    landscape paper a4 fit 1 0 titles 11:12 margins 0.4 0.4 0.6 0.6 center
//           how the sheet prints (once per sheet): orientation, then in any order the paper
//           (a4, letter, legal, a3), scaled to fit pages across and down (0: as many as it
//           takes), rows repeated on every page, margins left right top bottom in inches,
//           centred across the page
//
// A range is a cell ("O1") or a block ("A11:P12"); a colour a palette index from 1 to 56 or
// "#RRGGBB". Words are separated by blanks; a text, number format, file or sheet name is the
// rest of the line, trimmed, and keeps blanks at its ends when written inside double quotes.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/workbook/workbook.h"

namespace vok::templates {

// A template as its description gives it.
struct TemplateBook {
  std::string file_name;  // its file in Plantillas\, extension included
  std::vector<std::string> also_names;  // the same workbook's other files ("also" lines)
  workbook::Workbook book;
};

// The template that the description `text` gives; `path` names it in messages.
// Throws datagen::SourceError naming `path` and the line of a mistake (line 0 when the
// description lacks its "file" line or its sheets).
TemplateBook parse_description(std::string_view text, const std::filesystem::path& path);

// The same for the description file at `path`. Throws SourceError also when it can't be read.
TemplateBook read_description(const std::filesystem::path& path);

}  // namespace vok::templates
