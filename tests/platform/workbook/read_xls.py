# Writes what xlrd reads from a workbook to a text file, one line per row:
#   read_xls.py BOOK.xls OUT.txt
# Header lines: "biff <version> codepage <n>", then "sheet <name> <rows>x<columns>" per sheet,
# and "width <column> <n>" per column whose width the file sets, n in 256ths of a digit of the
# default font (the column's padding included). Cells are joined by tabs: "" empty,
# "s:<text>" text, "n:<repr>" number; warnings come first.
import io
import sys

import xlrd

log = io.StringIO()
book = xlrd.open_workbook(sys.argv[1], logfile=log, ragged_rows=True, formatting_info=True)
lines = [line for line in log.getvalue().splitlines() if line]
lines.append(f"biff {book.biff_version} codepage {book.codepage}")
for sheet in book.sheets():
    lines.append(f"sheet {sheet.name} {sheet.nrows}x{sheet.ncols}")
    for c, info in sorted(sheet.colinfo_map.items()):
        lines.append(f"width {xlrd.colname(c)} {info.width}" + (" hidden" if info.hidden else ""))
    for r in range(sheet.nrows):
        cells = []
        for c in range(sheet.row_len(r)):
            cell = sheet.cell(r, c)
            if cell.ctype == xlrd.XL_CELL_EMPTY:
                cells.append("")
            elif cell.ctype == xlrd.XL_CELL_TEXT:
                cells.append("s:" + cell.value)
            elif cell.ctype == xlrd.XL_CELL_NUMBER:
                cells.append("n:" + repr(cell.value))
            else:
                cells.append(f"?{cell.ctype}:{cell.value!r}")
        lines.append("\t".join(cells))
with open(sys.argv[2], "w", encoding="utf-8") as out:
    out.write("\n".join(lines) + "\n")
