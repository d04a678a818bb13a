#!/usr/bin/python3
"""Prints, for each table, its header's record count and the rows dbfread reads to the end
of the file (deleted ones included), as "<count> <rows>".

usage: count_dbf_rows.py TABLE...
"""
import sys

import dbfread


def main():
    for path in sys.argv[1:]:
        table = dbfread.DBF(path, raw=True)
        rows = sum(1 for _ in table) + sum(1 for _ in table.deleted)
        print(table.header.numrecords, rows)


if __name__ == '__main__':
    main()
