"""Checks written .xls files against what the tests expect of them, with readers that owe nothing
to the writer: xlrd, and LibreOffice or Gnumeric where one is installed.

Usage: check_xls.py WORKBOOK EXPECTATIONS
       check_xls.py --folder FOLDER      every NAME.expect there with its NAME.xls

The expectations are lines of the test helpers (tests/export/xls_check.h):
  book sheets|name|rows|columns|warnings VALUE
  cell R C type|text|align|valign|wrap|borders VALUE
  column C width VALUE
  row R height|custom VALUE
  shown rows N / shown R cells N / shown R C VALUE    (the CSV a spreadsheet program writes)
Texts are "x:" and their UTF-16LE bytes in hexadecimal. Rows and columns count from 0.

Prints what did not hold. Exit status: 0 everything held, 1 something did not, 77 xlrd is missing.
"""
import csv
import io
import os
import shutil
import subprocess
import sys
import tempfile

try:
    import xlrd
except ImportError:
    print("python3-xlrd is not installed")
    sys.exit(77)

TYPES = {
    xlrd.XL_CELL_EMPTY: "empty",
    xlrd.XL_CELL_TEXT: "text",
    xlrd.XL_CELL_NUMBER: "number",
    xlrd.XL_CELL_DATE: "date",
    xlrd.XL_CELL_BOOLEAN: "boolean",
    xlrd.XL_CELL_ERROR: "error",
    xlrd.XL_CELL_BLANK: "blank",
}


def decode(value):
    if value.startswith("x:"):
        return bytes.fromhex(value[2:]).decode("utf-16-le", "surrogatepass")
    return value


def shorten(value):
    shown = repr(value)
    if len(shown) <= 80:
        return shown
    return "%s… (%d characters)" % (shown[:60], len(value))


def find_program(name):
    for folder in ("/usr/bin", "/usr/local/bin", "/bin"):
        candidate = os.path.join(folder, name)
        if os.access(candidate, os.X_OK):
            return candidate
    return None


def convert_to_csv(path, work):
    """(converter, rows) where a spreadsheet program is installed; rows is None when it failed."""
    target = os.path.join(work, "converted.csv")
    soffice = find_program("soffice")
    ssconvert = find_program("ssconvert")
    if soffice:
        copy = os.path.join(work, "converted.xls")
        shutil.copyfile(path, copy)
        # A profile of its own keeps the conversion away from any user's settings.
        run = subprocess.run([soffice, "-env:UserInstallation=file://" + work + "/profile",
                              "--headless", "--convert-to",
                              "csv:Text - txt - csv (StarCalc):44,34,76", "--outdir", work, copy],
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)
        converter = "LibreOffice"
    elif ssconvert:
        run = subprocess.run([ssconvert, path, target], stdout=subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL, check=False)
        converter = "Gnumeric"
    else:
        return None, None
    if run.returncode != 0 or not os.path.exists(target):
        return converter, None
    with open(target, encoding="utf-8", newline="") as text:
        return converter, list(csv.reader(text))


class Workbook:
    def __init__(self, path):
        self.path = path
        self.log = io.StringIO()
        self.book = xlrd.open_workbook(path, formatting_info=True, logfile=self.log)
        self.sheet = self.book.sheet_by_index(0)
        self.shown = None

    def cell(self, row, column):
        if row < self.sheet.nrows and column < self.sheet.ncols:
            return self.sheet.cell(row, column)
        return None

    def actual(self, fields):
        """What the readers found for the check named by `fields` (without its value)."""
        kind = fields[0]
        if kind == "book":
            return {
                "sheets": lambda: str(self.book.nsheets),
                "name": lambda: self.sheet.name,
                "rows": lambda: str(self.sheet.nrows),
                "columns": lambda: str(self.sheet.ncols),
                "warnings": self.log.getvalue,
            }[fields[1]]()
        if kind == "cell":
            cell = self.cell(int(fields[1]), int(fields[2]))
            what = fields[3]
            if cell is None:
                return {"type": "empty", "text": ""}.get(what, "(no cell)")
            if what == "type":
                return TYPES.get(cell.ctype, str(cell.ctype))
            if what == "text":
                return cell.value if cell.ctype == xlrd.XL_CELL_TEXT else ""
            xf = self.book.xf_list[cell.xf_index]
            if what == "align":
                return str(xf.alignment.hor_align)
            if what == "valign":
                return str(xf.alignment.vert_align)
            if what == "wrap":
                return str(xf.alignment.text_wrapped)
            if what == "borders":
                border = xf.border
                return "%d,%d,%d,%d" % (border.left_line_style, border.right_line_style,
                                        border.top_line_style, border.bottom_line_style)
        if kind == "column":
            info = self.sheet.colinfo_map.get(int(fields[1]))
            return str(info.width) if info else "(no width)"
        if kind == "row":
            info = self.sheet.rowinfo_map.get(int(fields[1]))
            if info is None:
                return "(no height)"
            return str(info.height) if fields[2] == "height" else str(int(bool(info.height_mismatch)))
        raise ValueError("unknown check: " + " ".join(fields))

    def actual_shown(self, fields, work):
        if self.shown is None:
            self.shown = convert_to_csv(self.path, work)
        converter, rows = self.shown
        if converter is None:
            return None
        if rows is None:
            return converter + " could not convert the file"
        if fields[1] == "rows":
            return str(len(rows))
        row = int(fields[1])
        cells = rows[row] if row < len(rows) else []
        if fields[2] == "cells":
            return str(len(cells))
        column = int(fields[2])
        return cells[column] if column < len(cells) else "(no cell)"


def check(path, expectations):
    """The lines of what did not hold (empty when everything did) and notes."""
    try:
        book = Workbook(path)
    except Exception as error:  # xlrd raises many kinds for a broken file
        return ["xlrd cannot read %s: %s" % (path, error)], []
    problems, notes = [], []
    work = tempfile.mkdtemp(prefix="check-xls-")
    try:
        for line in expectations.splitlines():
            if not line:
                continue
            fields = line.split(" ")
            key, expected = fields[:-1], decode(fields[-1])
            if key[0] == "shown":
                actual = book.actual_shown(key, work)
                if actual is None:
                    if not notes:
                        notes.append("note: neither LibreOffice nor Gnumeric is installed")
                    continue
                actual, expected = actual.replace("\r\n", "\n"), expected.replace("\r\n", "\n")
                key = key + ["(" + book.shown[0] + ")"]
            else:
                actual = book.actual(key)
            if actual != expected:
                problems.append("%s: expected %s, found %s"
                                % (" ".join(key), shorten(expected), shorten(actual)))
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return problems, notes


def read_text(path):
    with open(path, encoding="utf-8") as text:
        return text.read()


def main():
    if len(sys.argv) == 3 and sys.argv[1] == "--folder":
        folder = sys.argv[2]
        names = sorted(n[:-len(".expect")] for n in os.listdir(folder) if n.endswith(".expect")) \
            if os.path.isdir(folder) else []
        if not names:
            print("nothing was handed over in %s: did the Windows tests run?" % folder)
            return 1
        failed = 0
        for name in names:
            workbook = os.path.join(folder, name + ".xls")
            if not os.path.exists(workbook):
                problems, notes = ["the workbook is missing"], []
            else:
                problems, notes = check(workbook, read_text(os.path.join(folder, name + ".expect")))
            failed += bool(problems)
            print("%s: %s" % (name, "FAILED" if problems else "ok"))
            for line in problems + notes:
                print("    " + line)
        print("%d of %d workbooks as expected" % (len(names) - failed, len(names)))
        return 1 if failed else 0
    if len(sys.argv) != 3:
        print(__doc__)
        return 2
    problems, notes = check(sys.argv[1], read_text(sys.argv[2]))
    for line in problems + notes:
        print(line)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
