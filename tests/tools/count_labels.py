# The labels of the counts of report workbooks, read with openpyxl. A count is a cell that
# holds a number or a formula. Its row label is the texts to its left on its row (the counts
# beside it passed over, then the texts read until the next count or column A), under the
# nearest heading above them: a text that stands further left, or a bold one in their column. Its column
# caption is every text above it in its column, top to bottom, so that a caption of several
# rows (an age group over its sexes) and the blocks above it tell it apart. A merged text
# counts for every cell it covers. Writes, per sheet of each workbook given:
#   "shared | <file> | <sheet> | <cells> | <row label> / <caption>"  two counts or more, one pair of labels
#   "unlabelled | <file> | <sheet> | <cell> | <row label> / <own caption>"  a count without a row label, or
#       without a caption of its own block: a text above it, passing the rows of its block (rows
#       that hold counts) and at most NEAR_ROWS rows without counts, or one in the rows the sheet
#       prints at the top of every page
#   "counts | <file> | <sheet> | <counts> | <labelled>"
import os
import sys

import openpyxl
from openpyxl.utils import get_column_letter


NEAR_ROWS = 3  # a block's own caption stands at most this many rows without counts above them


def is_count(value):
    if isinstance(value, bool):
        return False
    if isinstance(value, (int, float)):
        return True
    return isinstance(value, str) and value.startswith("=")


def sheet_labels(ws):
    values, bold = {}, set()
    for row in ws.iter_rows():
        for cell in row:
            if cell.value is not None:
                values[(cell.row, cell.column)] = cell.value
                if cell.font is not None and cell.font.b:
                    bold.add((cell.row, cell.column))
    for merge in ws.merged_cells.ranges:
        top = values.get((merge.min_row, merge.min_col))
        for r in range(merge.min_row, merge.max_row + 1):
            for c in range(merge.min_col, merge.max_col + 1):
                if top is not None:
                    values[(r, c)] = top

    def text(r, c):
        v = values.get((r, c))
        return v.strip() if isinstance(v, str) and not v.startswith("=") and v.strip() else None

    counts = sorted(k for k, v in values.items() if is_count(v) and not (
        any(m.min_row <= k[0] <= m.max_row and m.min_col <= k[1] <= m.max_col and (m.min_row, m.min_col) != k
            for m in ws.merged_cells.ranges)))
    def row_label(r, c):
        texts, first = [], c
        for x in range(c - 1, 0, -1):
            if is_count(values.get((r, x))):
                if texts:
                    break
                continue
            t = text(r, x)
            if t and t not in texts:
                texts.append(t)
                first = x
        if not texts:
            return None
        # A label is read under the nearest heading above it: a text further left (a group over its
        # sexes or sessions) or a bold text in its own column (a block's title).
        for y in range(r - 1, 0, -1):
            heading = text(y, first) if (y, first) in bold else None
            parent = heading or next((t for x in range(first - 1, 0, -1) if (t := text(y, x))), None)
            if parent:
                texts.append(parent)
                break
        return " - ".join(reversed(texts))

    def caption(r, c):
        texts = [t for y in range(1, r) if (t := text(y, c))]
        return " - ".join(texts) if texts else None

    counted_rows = {r for r, _ in counts}
    # The caption rows a sheet prints on every page caption every count below them.
    title_rows = []
    if ws.print_title_rows:
        first, last = (int(part.strip("$")) for part in ws.print_title_rows.split(":"))
        title_rows = range(first, last + 1)

    def own_caption(r, c):
        gap = 0
        for y in range(r - 1, 0, -1):
            if is_count(values.get((y, c))):
                gap = 0
            elif t := text(y, c):
                return t
            elif y in counted_rows:
                gap = 0
            elif (gap := gap + 1) > NEAR_ROWS:
                break
        return next((t for y in title_rows if y < r and (t := text(y, c))), None)

    return {(r, c): (row_label(r, c), caption(r, c), own_caption(r, c)) for r, c in counts}


def name(cell):
    return f"{get_column_letter(cell[1])}{cell[0]}"


for path in sys.argv[1:]:
    with open(path, "rb") as f:  # a file object: openpyxl refuses the .XLT and .XLS names
        book = openpyxl.load_workbook(f)
    file = os.path.basename(path)
    for ws in book.worksheets:
        labels = sheet_labels(ws)
        by_pair = {}
        labelled = 0
        for cell, (row_label, caption, own_caption) in labels.items():
            by_pair.setdefault((row_label, caption), []).append(cell)
            if row_label and own_caption:
                labelled += 1
            else:
                print(f"unlabelled | {file} | {ws.title} | {name(cell)} | {row_label} / {own_caption}")
        for pair, cells in sorted(by_pair.items(), key=lambda item: str(item[0])):
            if len(cells) > 1:
                print(f"shared | {file} | {ws.title} | {','.join(name(c) for c in cells)} | {pair[0]} / {pair[1]}")
        print(f"counts | {file} | {ws.title} | {len(labels)} | {labelled}")
