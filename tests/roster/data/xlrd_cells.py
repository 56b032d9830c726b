#!/usr/bin/python3
"""The cells of .xls workbooks as python3-xlrd reads them, in the form the roster tests compare
with their own reading (workbook_reader's cells, saved_roster_test.cpp):

    sheet<TAB>name
    row<TAB>column<TAB>text:...|number:%.17g|bool:0|1|error:code

Blank cells are left out; in a text, backslash, TAB, CR and LF are written \\\\, \\t, \\r, \\n.

    xlrd_cells.py FILE.xls            prints the cells
    xlrd_cells.py --check FILE.xls... compares each with FILE.xlrd.txt beside it (exit 1 if any
                                      differs)
"""
import sys

import xlrd


def escaped(text):
    return (text.replace("\\", "\\\\").replace("\t", "\\t").replace("\r", "\\r")
            .replace("\n", "\\n"))


def cells(path):
    book = xlrd.open_workbook(path)
    lines = []
    for sheet in book.sheets():
        lines.append("sheet\t" + escaped(sheet.name))
        for row in range(sheet.nrows):
            for column in range(sheet.ncols):
                cell = sheet.cell(row, column)
                if cell.ctype == xlrd.XL_CELL_TEXT:
                    value = "text:" + escaped(cell.value)
                elif cell.ctype in (xlrd.XL_CELL_NUMBER, xlrd.XL_CELL_DATE):
                    value = "number:%.17g" % cell.value
                elif cell.ctype == xlrd.XL_CELL_BOOLEAN:
                    value = "bool:%d" % cell.value
                elif cell.ctype == xlrd.XL_CELL_ERROR:
                    value = "error:%d" % cell.value
                else:
                    continue
                lines.append("%d\t%d\t%s" % (row, column, value))
    return "\n".join(lines) + "\n"


def main():
    if len(sys.argv) == 2:
        sys.stdout.write(cells(sys.argv[1]))
        return 0
    if len(sys.argv) > 2 and sys.argv[1] == "--check":
        failed = 0
        for path in sys.argv[2:]:
            with open(path[:-len(".xls")] + ".xlrd.txt", encoding="utf-8") as f:
                if f.read() != cells(path):
                    print("%s: xlrd reads it otherwise than its .xlrd.txt says" % path)
                    failed = 1
        return failed
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main())
