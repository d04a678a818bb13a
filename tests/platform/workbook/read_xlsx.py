# Writes what openpyxl reads from a workbook to a text file, one line per item:
#   read_xlsx.py BOOK.xlsx OUT.txt
# Per sheet, in order: "sheet <name>", "page <props>" when the sheet has a page setup (its
# "paper=<code>" when it states one, orientation, "fitToPage fitToWidth=<n> fitToHeight=<n>"
# with the file's default 1 for a
# count it leaves out, else "scale=<percent>" when not 100, "titles=<rows>",
# "titlecolumns=<columns>", "margins=<left>,<right>,<top>,<bottom>" in inches,
# "centered"), "merge <range>" per merge, "columns <A:B> <props>" per
# column record ("hidden" among its props when hidden), "row <n> height=<h>" per row with a
# height, then "<cell> <value> <props>" per cell that holds a value or a format (the hidden
# cells of a merge aside, which openpyxl does not read). Values: s:'text', n:number, b:bool,
# d:YYYY-MM-DD, f:<formula> -> <cached value>, or "blank".
import sys

import openpyxl
from openpyxl.cell.cell import MergedCell
from openpyxl.utils import get_column_letter

DEFAULT_FONT = ("Calibri", 11.0)


def color(c):
    if c is None or c.type != "rgb" or c.rgb is None:
        return None
    return c.rgb[-6:]


def props(styled):
    out = []
    f = styled.font
    if f is not None:
        if f.name and f.name != DEFAULT_FONT[0]:
            out.append(f"font={f.name}")
        if f.sz and float(f.sz) != DEFAULT_FONT[1]:
            out.append(f"size={float(f.sz):g}")
        if f.b:
            out.append("bold")
        if f.i:
            out.append("italic")
        if color(f.color):
            out.append(f"color={color(f.color)}")
    if styled.fill is not None and styled.fill.fill_type == "solid":
        out.append(f"fill={color(styled.fill.fgColor)}")
    b = styled.border
    if b is not None:
        for side in ("left", "right", "top", "bottom"):
            s = getattr(b, side)
            if s is not None and s.style:
                out.append(f"{side}={s.style}" + (f"/{color(s.color)}" if color(s.color) else ""))
    a = styled.alignment
    if a is not None:
        if a.horizontal:
            out.append(f"h={a.horizontal}")
        if a.vertical:
            out.append(f"v={a.vertical}")
        if a.indent:
            out.append(f"indent={a.indent:g}")
        if a.wrap_text:
            out.append("wrap")
    if styled.number_format and styled.number_format != "General":
        out.append(f"fmt={styled.number_format}")
    return out


DEFAULT_MARGINS = (0.7, 0.7, 0.75, 0.75)


def page(ws):
    setup = ws.page_setup
    fit = ws.sheet_properties.pageSetUpPr is not None and ws.sheet_properties.pageSetUpPr.fitToPage
    centered = bool(ws.print_options.horizontalCentered)
    m = ws.page_margins
    margins = (m.left, m.right, m.top, m.bottom)
    if setup.orientation is None and setup.paperSize is None and not fit and not ws.print_title_rows and not ws.print_title_cols and not centered and margins == DEFAULT_MARGINS:
        return None
    out = [f"paper={setup.paperSize}"] if setup.paperSize is not None else []
    out.append(f"orientation={setup.orientation or 'default'}")
    if fit:
        across = 1 if setup.fitToWidth is None else setup.fitToWidth
        down = 1 if setup.fitToHeight is None else setup.fitToHeight
        out.append(f"fitToPage fitToWidth={across} fitToHeight={down}")
    elif setup.scale is not None and int(setup.scale) != 100:
        out.append(f"scale={setup.scale}")
    if ws.print_title_rows:
        out.append(f"titles={ws.print_title_rows}")
    if ws.print_title_cols:
        out.append(f"titlecolumns={ws.print_title_cols}")
    out.append("margins=" + ",".join(f"{v:g}" for v in margins))
    if centered:
        out.append("centered")
    return " ".join(out)


def value(cell, cached):
    v = cell.value
    if v is None:
        return "blank"
    if isinstance(v, str) and cell.data_type == "f":
        return f"f:{v} -> {cached!r}"
    if isinstance(v, bool):
        return f"b:{v}"
    if isinstance(v, (int, float)):
        return f"n:{v!r}"
    if hasattr(v, "date"):
        return f"d:{v.date().isoformat()}"
    return f"s:{v!r}"


book = openpyxl.load_workbook(sys.argv[1])
cached_book = openpyxl.load_workbook(sys.argv[1], data_only=True)
lines = []
for ws in book.worksheets:
    cached = cached_book[ws.title]
    lines.append(f"sheet {ws.title}")
    if page(ws):
        lines.append(f"page {page(ws)}")
    for m in sorted(str(r) for r in ws.merged_cells.ranges):
        lines.append(f"merge {m}")
    for key, dim in sorted(ws.column_dimensions.items(), key=lambda kv: kv[1].min or 0):
        if dim.min is None:
            continue
        width = f"width={dim.width:.2f}" if dim.customWidth else "width=default"
        hidden = ["hidden"] if dim.hidden else []
        lines.append(" ".join([f"columns {get_column_letter(dim.min)}:{get_column_letter(dim.max)}", width] + hidden + props(dim)))
    for n, dim in sorted(ws.row_dimensions.items()):
        if dim.ht is not None:
            lines.append(f"row {n} height={dim.ht:g}")
    for (r, c), cell in sorted(ws._cells.items()):
        if isinstance(cell, MergedCell):
            continue
        lines.append(" ".join([cell.coordinate, value(cell, cached.cell(r, c).value)] + props(cell)))
with open(sys.argv[2], "w", encoding="utf-8") as out:
    out.write("\n".join(lines) + "\n")
