"""Checks written .xls files against what the tests expect of them, with readers that owe nothing
to the writer: xlrd, and Gnumeric and LibreOffice where they are installed.

Usage: check_xls.py WORKBOOK EXPECTATIONS
       check_xls.py --folder FOLDER      every NAME.expect there with its NAME.xls

The expectations are lines of the test helpers (tests/export/xls_check.h):
  sheet S                                  the lines that follow are of sheet S (at first 0)
  book sheets|name|rows|columns|warnings VALUE
  cell R C type|text|number|align|valign|wrap|borders|fill|fontcolour VALUE
  styled R C fill|fontcolour VALUE         (the cell's colours as Gnumeric reads them)
  column C width VALUE
  row R height|custom VALUE
  shown rows N / shown R cells N / shown R C VALUE    (the CSV each spreadsheet program writes)
Texts are "x:" and their UTF-16LE bytes in hexadecimal. Sheets, rows and columns count from 0.
Colours are RRGGBB in hexadecimal, looked up in the workbook's own palette (never compared as
palette numbers, which programs renumber when they save); a fill is "none" for an unfilled cell,
a text colour "auto" for the automatic one.

Prints what did not hold. Exit status: 0 everything held, 1 something did not, 77 xlrd is missing.
"""
import csv
import gzip
import io
import os
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ElementTree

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


def read_csv(path):
    with open(path, encoding="utf-8", newline="") as text:
        return list(csv.reader(text))


def gnumeric_sheets(ssconvert, path, work, names):
    """The rows of every sheet as Gnumeric shows them; None when it could not convert the file."""
    folder = os.path.join(work, "gnumeric")
    os.makedirs(folder)
    # One CSV file per sheet, named by the sheet's number.
    run = subprocess.run([ssconvert, "-S", path, os.path.join(folder, "%n.csv")],
                         stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)
    files = [os.path.join(folder, "%d.csv" % index) for index in range(len(names))]
    if run.returncode != 0 or not all(os.path.exists(f) for f in files):
        return None
    return [read_csv(f) for f in files]


def libreoffice_sheets(soffice, path, work, names):
    """The rows of every sheet as LibreOffice shows them; None when it could not convert the file."""
    folder = os.path.join(work, "libreoffice")
    os.makedirs(folder)
    copy = os.path.join(folder, "converted.xls")
    shutil.copyfile(path, copy)
    sheets = []
    for index, name in enumerate(names):
        out = os.path.join(folder, "sheet%d" % index)
        # The twelfth option is the number of the sheet to write, from 1 (LibreOffice 7.2 on).
        options = "44,34,76,1,,0,false,true,false,false,false,%d" % (index + 1)
        # A profile of its own keeps the conversion away from any user's settings.
        run = subprocess.run([soffice, "-env:UserInstallation=file://" + work + "/profile",
                              "--headless", "--convert-to",
                              "csv:Text - txt - csv (StarCalc):" + options, "--outdir", out, copy],
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)
        candidates = [os.path.join(out, "converted.csv"),
                      os.path.join(out, "converted-%s.csv" % name)]
        found = [c for c in candidates if os.path.exists(c)]
        if run.returncode != 0 or not found:
            return None
        sheets.append(read_csv(found[0]))
    return sheets


def gnumeric_styles(ssconvert, path, work):
    """Per sheet, the style regions Gnumeric reads: [(first row, first column, last row,
    last column, Style element)]; None when it could not convert the file."""
    converted = os.path.join(work, "styles.gnumeric")
    run = subprocess.run([ssconvert, path, converted],
                         stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)
    if run.returncode != 0 or not os.path.exists(converted):
        return None
    with open(converted, "rb") as packed:
        data = packed.read()
    if data[:2] == b"\x1f\x8b":
        data = gzip.decompress(data)
    root = ElementTree.fromstring(data)
    sheets = []
    for sheet in root.iter("{http://www.gnumeric.org/v10.dtd}Sheet"):
        regions = []
        for region in sheet.iter("{http://www.gnumeric.org/v10.dtd}StyleRegion"):
            style = region.find("{http://www.gnumeric.org/v10.dtd}Style")
            regions.append((int(region.get("startRow")), int(region.get("startCol")),
                            int(region.get("endRow")), int(region.get("endCol")), style))
        sheets.append(regions)
    return sheets


def gnumeric_colour(value):
    """RRGGBB of Gnumeric's 16-bit "RRRR:GGGG:BBBB"."""
    return "".join("%02X" % (int(part, 16) >> 8) for part in value.split(":"))


def convert_to_csv(path, work, names):
    """[(converter, sheets)] for each spreadsheet program installed, where sheets holds the rows
    of every sheet, or is None when the program could not convert the file."""
    converted = []
    ssconvert = find_program("ssconvert")
    if ssconvert:
        converted.append(("Gnumeric", gnumeric_sheets(ssconvert, path, work, names)))
    soffice = find_program("soffice")
    if soffice:
        converted.append(("LibreOffice", libreoffice_sheets(soffice, path, work, names)))
    return converted


class Workbook:
    def __init__(self, path):
        self.path = path
        self.log = io.StringIO()
        self.book = xlrd.open_workbook(path, formatting_info=True, logfile=self.log)
        self.index = 0
        self.sheet = self.book.sheet_by_index(0)
        self.shown = None
        self.styles = None

    def select(self, index):
        """False when the book has no such sheet."""
        if not 0 <= index < self.book.nsheets:
            return False
        self.index = index
        self.sheet = self.book.sheet_by_index(index)
        return True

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
            if what == "number":
                if cell.ctype != xlrd.XL_CELL_NUMBER:
                    return "(a cell of type %s)" % TYPES.get(cell.ctype, str(cell.ctype))
                return repr(cell.value)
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
            if what == "fill":
                background = xf.background
                if background.fill_pattern == 0:
                    return "none"
                if background.fill_pattern != 1:
                    return "(pattern %d)" % background.fill_pattern
                return self.rgb(background.pattern_colour_index)
            if what == "fontcolour":
                return self.rgb(self.book.font_list[xf.font_index].colour_index)
        if kind == "column":
            info = self.sheet.colinfo_map.get(int(fields[1]))
            return str(info.width) if info else "(no width)"
        if kind == "row":
            info = self.sheet.rowinfo_map.get(int(fields[1]))
            if info is None:
                return "(no height)"
            return str(info.height) if fields[2] == "height" else str(int(bool(info.height_mismatch)))
        raise ValueError("unknown check: " + " ".join(fields))

    def rgb(self, index):
        if index not in self.book.colour_map:
            return "(colour %d is not in the palette)" % index
        colour = self.book.colour_map[index]
        return "auto" if colour is None else "%02X%02X%02X" % colour

    def actual_styled(self, fields, work):
        """The cell's colour as Gnumeric reads it; None without Gnumeric."""
        ssconvert = find_program("ssconvert")
        if not ssconvert:
            return None
        if self.styles is None:
            self.styles = gnumeric_styles(ssconvert, self.path, work)
        if self.styles is None:
            return "Gnumeric could not convert the file"
        row, column, what = int(fields[1]), int(fields[2]), fields[3]
        for first_row, first_column, last_row, last_column, style in self.styles[self.index]:
            if first_row <= row <= last_row and first_column <= column <= last_column:
                if what == "fill":
                    if style.get("Shade") == "0":
                        return "none"
                    if style.get("Shade") != "1":
                        return "(pattern %s)" % style.get("Shade")
                    return gnumeric_colour(style.get("Back"))
                return gnumeric_colour(style.get("Fore"))
        return "(no style)"

    def actual_shown(self, fields, work):
        """[(converter, what it shows)] for each spreadsheet program installed."""
        if self.shown is None:
            self.shown = convert_to_csv(self.path, work, self.book.sheet_names())
        found = []
        for converter, sheets in self.shown:
            if sheets is None:
                found.append((converter, converter + " could not convert the file"))
                continue
            rows = sheets[self.index]
            if fields[1] == "rows":
                found.append((converter, str(len(rows))))
                continue
            row = int(fields[1])
            cells = rows[row] if row < len(rows) else []
            if fields[2] == "cells":
                found.append((converter, str(len(cells))))
                continue
            column = int(fields[2])
            found.append((converter, cells[column] if column < len(cells) else "(no cell)"))
        return found


def check(path, expectations):
    """The lines of what did not hold (empty when everything did) and notes."""
    try:
        book = Workbook(path)
    except Exception as error:  # xlrd raises many kinds for a broken file
        return ["xlrd cannot read %s: %s" % (path, error)], []
    problems, notes = [], []
    work = tempfile.mkdtemp(prefix="check-xls-")
    on_sheet = True
    try:
        for line in expectations.splitlines():
            if not line:
                continue
            fields = line.split(" ")
            key, expected = fields[:-1], decode(fields[-1])
            if key == ["sheet"]:
                on_sheet = book.select(int(expected))
                if not on_sheet:
                    problems.append("sheet %s: the book has only %d sheets"
                                    % (expected, book.book.nsheets))
                continue
            if not on_sheet and key[:2] not in (["book", "sheets"], ["book", "warnings"]):
                continue  # reported once, at the "sheet" line
            where = [] if book.index == 0 else ["(sheet %d)" % book.index]
            if key[0] == "styled":
                actual = book.actual_styled(key, work)
                if actual is None:
                    if not notes:
                        notes.append("note: Gnumeric is not installed")
                elif actual != expected:
                    problems.append("%s: expected %s, found %s"
                                    % (" ".join(key + where + ["(Gnumeric)"]), expected, actual))
                continue
            if key[0] == "shown":
                found = book.actual_shown(key, work)
                if not found and not notes:
                    notes.append("note: neither Gnumeric nor LibreOffice is installed")
                expected = expected.replace("\r\n", "\n")
                for converter, actual in found:
                    actual = actual.replace("\r\n", "\n")
                    if actual != expected:
                        problems.append("%s: expected %s, found %s"
                                        % (" ".join(key + where + ["(" + converter + ")"]),
                                           shorten(expected), shorten(actual)))
                continue
            actual = book.actual(key)
            if key[0] == "cell" and key[3] == "number" and actual == repr(float(expected)):
                actual = expected
            if actual != expected:
                problems.append("%s: expected %s, found %s"
                                % (" ".join(key + where), shorten(expected), shorten(actual)))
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
