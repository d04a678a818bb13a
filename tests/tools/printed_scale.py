# The scale at which each sheet of the workbooks given prints its used area, as its own page
# setup lays it out, read with openpyxl. Writes one line per sheet:
#   "<file> | <sheet> | <percent>"
# where percent is what fitting to pages leaves of the full size (the fixed print scale when
# the sheet fits to none; 100 with no page setup), whole, rounded down.
import os
import sys

import openpyxl
from openpyxl.utils import get_column_letter

# Width and height of the paper codes, in inches; none stated is Letter.
PAPER = {None: (8.5, 11), 1: (8.5, 11), 5: (8.5, 14), 8: (11.69, 16.54), 9: (8.27, 11.69)}
DEFAULT_WIDTH = 8.43  # characters, the default font's column
DEFAULT_HEIGHT = 15   # points
DIGIT_PIXELS = 7      # the widest digit of the default font at 96 dots an inch


def column_points(ws, column):
    dim = None
    for d in ws.column_dimensions.values():
        if d.min is not None and d.min <= column <= d.max:
            dim = d
    if dim is not None and dim.hidden:
        return 0
    width = dim.width if dim is not None and dim.width else (ws.sheet_format.defaultColWidth or DEFAULT_WIDTH)
    pixels = int(width * DIGIT_PIXELS + 5) if width > 0 else 0
    return pixels * 0.75


def used_area(ws):
    last_row, last_column = 0, 0
    for row in ws.iter_rows():
        for cell in row:
            b = cell.border
            if cell.value is not None or (cell.has_style and (b.left.style or b.right.style or b.top.style or b.bottom.style)):
                last_row, last_column = max(last_row, cell.row), max(last_column, cell.column)
    for merge in ws.merged_cells.ranges:
        last_row, last_column = max(last_row, merge.max_row), max(last_column, merge.max_col)
    width = sum(column_points(ws, c) for c in range(1, last_column + 1))
    height = sum((ws.row_dimensions[r].height or DEFAULT_HEIGHT) for r in range(1, last_row + 1))
    return width, height


def printed_percent(ws):
    setup = ws.page_setup
    width, height = used_area(ws)
    paper_width, paper_height = PAPER.get(setup.paperSize and int(setup.paperSize), PAPER[None])
    if setup.orientation == "landscape":
        paper_width, paper_height = paper_height, paper_width
    m = ws.page_margins
    across = (paper_width - (m.left or 0) - (m.right or 0)) * 72
    down = (paper_height - (m.top or 0) - (m.bottom or 0)) * 72
    fit = ws.sheet_properties.pageSetUpPr is not None and ws.sheet_properties.pageSetUpPr.fitToPage
    if fit:
        scale = 1.0
        pages_across = 1 if setup.fitToWidth is None else int(setup.fitToWidth)
        pages_down = 1 if setup.fitToHeight is None else int(setup.fitToHeight)
        if pages_across and width:
            scale = min(scale, pages_across * across / width)
        if pages_down and height:
            scale = min(scale, pages_down * down / height)
        return int(max(scale, 0.10) * 100)
    return int(setup.scale) if setup.scale else 100


paths = []
for given in sys.argv[1:]:
    if os.path.isdir(given):
        paths += sorted(os.path.join(given, name) for name in os.listdir(given))
    else:
        paths.append(given)
for path in paths:
    with open(path, "rb") as f:  # a file object: openpyxl refuses the .XLT and .XLS names
        book = openpyxl.load_workbook(f)
    for ws in book.worksheets:
        print(f"{os.path.basename(path)} | {ws.title} | {printed_percent(ws)}")
