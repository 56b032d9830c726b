#!/usr/bin/env bash
# Makes the workbooks of this folder, which the roster tests read without any spreadsheet
# program installed:
#
#   tavolin.xls                the workbook Tavolin saves for the fixture roster
#                              (tests/roster/fixture_roster.cpp, written by make_fixture_workbook)
#   tavolin-libreoffice.xls    that workbook opened and saved again as .xls by LibreOffice
#   tavolin-gnumeric.xls       ... and by Gnumeric
#   edited-libreoffice.xls     a "成员名单" sheet as a user edits it (a title row above the
#                              header, a column put first, 班级 moved to the end, rows gone, an
#                              empty line, spaces around and inside names, numbers, booleans and
#                              formulas of every result), saved as .xls by LibreOffice
#   edited-gnumeric.xls        that workbook saved again by Gnumeric
#   *.xlrd.txt                 the cells of each as python3-xlrd reads them (xlrd_cells.py)
#
#   bash tests/roster/data/make_fixtures.sh [BUILD-DIR]   (default build/test, a configured
#                                                          Linux test build)
# Needs soffice (Debian libreoffice-calc-nogui), ssconvert (gnumeric) and python3-xlrd.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-build/test}

cmake --build "$build" --target make_fixture_workbook >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
libreoffice() {  # <input> <output>: converted to .xls by LibreOffice
  soffice -env:UserInstallation="file://$work/profile" --headless --convert-to xls \
    --outdir "$work/out" "$1" >/dev/null
  mv "$work/out/$(basename "${1%.*}").xls" "$2"
}
gnumeric() {  # <input> <output>
  ssconvert --export-type=Gnumeric_Excel:excel_biff8 "$1" "$2" 2>/dev/null
}

"$build/tests/roster/make_fixture_workbook" "$here/tavolin.xls"
libreoffice "$here/tavolin.xls" "$here/tavolin-libreoffice.xls"
gnumeric "$here/tavolin.xls" "$here/tavolin-gnumeric.xls"

string() { printf '<table:table-cell office:value-type="string"><text:p>%s</text:p></table:table-cell>' "$1"; }
number() { printf '<table:table-cell office:value-type="float" office:value="%s"><text:p>%s</text:p></table:table-cell>' "$1" "$1"; }
empty() { printf '<table:table-cell/>'; }
row() { printf '<table:table-row>%s</table:table-row>\n' "$*"; }
term=2017-2018学年第一学期
{
  cat <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
  xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"
  xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
  xmlns:of="urn:oasis:names:tc:opendocument:xmlns:of:1.2"
  office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.spreadsheet">
<office:body><office:spreadsheet>
<table:table table:name="Sheet1">
XML
  row "$(string 项目)$(string 第1、2节)" "$(string 一)$(string 张三)"
  echo '</table:table><table:table table:name="成员名单">'
  row "$(string '2017 秋 社团成员')"
  row "$(string 序号)$(string 姓名)$(string 学期)$(string 状态)$(string 空闲时段数)$(string 调整)$(string 班级)"
  row "$(number 1)$(string 成员2)$(string $term)$(string 已填入)$(number 1)$(string '周二第7、8节 忙')$(string 计算机1701班)"
  row "$(number 2)$(string '<text:s/>王 五<text:s/>')$(string $term)$(string 已填入)$(number 3)$(string '周一晚上 闲 ; 周三 第1、2节 忙')$(string '英语 口译1702班')"
  row "$(empty)"
  row "$(number 3)$(string '　李四　')$(string $term)$(string 已填入)$(number 0)$(empty)$(number 12)"
  row "$(number 4)$(number 2023)$(string $term)" \
      '<table:table-cell office:value-type="boolean" office:boolean-value="true"><text:p>TRUE</text:p></table:table-cell>' \
      '<table:table-cell table:formula="of:=1/0"><text:p>#DIV/0!</text:p></table:table-cell>' \
      "$(empty)$(string 计算机1701班)"
  row "$(number 5)" \
      '<table:table-cell table:formula="of:=CONCATENATE(&quot;欧阳&quot;;&quot;明&quot;)" office:value-type="string"><text:p>欧阳明</text:p></table:table-cell>' \
      '<table:table-cell table:formula="of:=&quot;&quot;" office:value-type="string"><text:p></text:p></table:table-cell>' \
      '<table:table-cell table:formula="of:=1&gt;0" office:value-type="boolean" office:boolean-value="true"><text:p>TRUE</text:p></table:table-cell>' \
      "$(number 7)" \
      '<table:table-cell table:formula="of:=CONCATENATE(&quot;周五晚上 &quot;;&quot;闲&quot;)" office:value-type="string"><text:p>周五晚上 闲</text:p></table:table-cell>' \
      '<table:table-cell table:formula="of:=10+2" office:value-type="float" office:value="12"><text:p>12</text:p></table:table-cell>'
  row "$(empty)$(empty)$(empty)$(string '备注：两人已退出')"
  row "$(number 6)$(string '成员<text:s/>9')$(string $term)$(string 已填入)$(number 2)$(empty)$(string '<text:s text:c="2"/>计算机1702班<text:s text:c="2"/>')"
  echo '</table:table></office:spreadsheet></office:body></office:document>'
} >"$work/edited.fods"
libreoffice "$work/edited.fods" "$here/edited-libreoffice.xls"
gnumeric "$here/edited-libreoffice.xls" "$here/edited-gnumeric.xls"

for file in "$here"/*.xls; do
  /usr/bin/python3 "$here/xlrd_cells.py" "$file" >"${file%.xls}.xlrd.txt"
done
ls -l "$here"
