#!/usr/bin/python3
"""Prints a table as dbfread reads it, one line per header item, field and row.

usage: read_dbf.py TABLE

The interop test compares this text with what it wrote through the engine.
"""
import datetime
import sys

import dbfread


def show(value):
    if value is None:
        return 'null'
    if isinstance(value, bool):
        return 'T' if value else 'F'
    if isinstance(value, str):
        return "'" + value + "'"
    if isinstance(value, bytes):
        return '0x' + value.hex()
    if isinstance(value, datetime.date):
        return value.isoformat()
    return repr(value)


def describe(record):
    return ' '.join('{}={}'.format(name, show(value)) for name, value in record.items())


def main():
    table = dbfread.DBF(sys.argv[1], load=True, char_decode_errors='strict')
    lines = ['version 0x{:02x}'.format(table.header.dbversion),
             'encoding {}'.format(table.encoding),
             'records {}'.format(table.header.numrecords)]
    lines += ['field {} {} {} {}'.format(f.name, f.type, f.length, f.decimal_count) for f in table.fields]
    lines += ['row ' + describe(r) for r in table.records]
    lines += ['deleted ' + describe(r) for r in table.deleted]
    sys.stdout.buffer.write(('\n'.join(lines) + '\n').encode('utf-8'))


if __name__ == '__main__':
    main()
