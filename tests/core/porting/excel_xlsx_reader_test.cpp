/*
 * Writes small workbooks through Python scripts, reads them back with ReadWorkbookSheet or
 * ReadXlsxSheet, and checks the cells or the error that comes out. Expected results come from two
 * sources: handwritten XML parts are checked against cell lists stated in the tests, while whole
 * workbooks are checked against what openpyxl sees in the same data, directly or after a trip
 * through LibreOffice. The remaining tests lower the read limits, inflate a huge sheet or break
 * the XML, and require one particular message, with broken XML also required to raise
 * DamagedDataError. Each test rewrites files under a name of its own, so a sheet has to be read
 * before the next write to that name.
 */
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <cmath>

#include "excel_fixture.h"
#include "feedback/import_report.h"
#include "porting/excel_cell.h"
#include "porting/excel_read_limits.h"
#include "porting/excel_sheet.h"
#include "porting/excel_workbook.h"
#include "porting/xlsx_reader.h"
#include "text/damaged_data_error.h"
#include "text/ordal_error.h"

namespace ordal {
namespace {

using excel_test::ExcelTest;
using excel_test::ReadFileBytes;
using excel_test::RunPython;
using Type = ExcelCell::Type;

// Packs a workbook part by part: the sheet's XML (inside <sheetData>), and optionally the
// shared strings (the <si> items), the styles (inside <styleSheet>) and attributes of
// <workbookPr>.
void writeParts(const QString& file, const QString& sheetData, const QString& strings = {},
                const QString& styles = {}, const QString& workbookPr = {},
                const QString& sheetXml = {}) {
  // The list of arguments below must keep the order in which the script unpacks sys.argv[1:7]. A
  // non-empty sheetXml replaces the whole worksheet part, and sheetData is then ignored. The
  // shared strings and styles parts are written even when their arguments are empty, as root
  // elements without content, so the relationships to them still find a part.
  RunPython(QStringLiteral(R"(
import sys, zipfile
out, data, sst, styles, wbpr, whole = sys.argv[1:7]
ns = 'xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"'
rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
rels = '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
parts = {
 "_rels/.rels": rels + '<Relationship Id="a" Type="' + rel + 'officeDocument" Target="xl/workbook.xml"/></Relationships>',
 "xl/workbook.xml": '<workbook ' + ns + '>' + ('<workbookPr ' + wbpr + '/>' if wbpr else '') + '<sheets><sheet name="S" sheetId="1" r:id="w"/></sheets></workbook>',
 "xl/_rels/workbook.xml.rels": rels + '<Relationship Id="w" Type="' + rel + 'worksheet" Target="worksheets/sheet1.xml"/><Relationship Id="s" Type="' + rel + 'sharedStrings" Target="sharedStrings.xml"/><Relationship Id="y" Type="' + rel + 'styles" Target="styles.xml"/></Relationships>',
 "xl/worksheets/sheet1.xml": whole or ('<worksheet ' + ns + '><sheetData>' + data + '</sheetData></worksheet>'),
 "xl/sharedStrings.xml": '<sst ' + ns + '>' + sst + '</sst>',
 "xl/styles.xml": '<styleSheet ' + ns + '>' + styles + '</styleSheet>',
}
with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as z:
    for k, v in parts.items():
        # A sheet given as "utf-16:..." is written in UTF-16 with its byte-order mark.
        z.writestr(k, v[7:].encode("utf-16") if v.startswith("utf-16:") else v.encode("utf-8"))
)"),
            {file, sheetData, strings, styles, workbookPr, sheetXml});
}

// One line of an expectation. An empty QString and nullopt mean different things: a formula
// without a result is a cell whose text is empty, while an empty text leaves no cell behind. With
// nullopt the type is not looked at.
struct Expected {
  const char* ref;
  Type type;
  std::optional<QString> text;  // nullopt: no cell
};

// Returns void because the ASSERT macros need it. A failed ASSERT leaves only this helper, so the
// rest of the list goes unchecked while the calling test carries on.
void expectCells(const ExcelSheet& sheet, std::initializer_list<Expected> expected) {
  for (const Expected& e : expected) {
    // Names the cell in the failure output, since these checks share the same few source lines for
    // each entry.
    SCOPED_TRACE(e.ref);
    int column = 0, row = 0;
    ASSERT_TRUE(ParseCellReference(e.ref, column, row));
    const ExcelCell* cell = sheet.Cell(row, column);
    if (!e.text) {
      EXPECT_EQ(cell, nullptr);
      continue;
    }
    ASSERT_NE(cell, nullptr);
    // Compared as integers so that a failure prints readable values for the two types.
    EXPECT_EQ(int(cell->type), int(e.type));
    EXPECT_EQ(sheet.CellText(row, column), e.text);
  }
}

class XlsxReaderTest : public ExcelTest {};

// Cached formula results take the type the t attribute gives; a formula without a result is
// one; dates come from the cells' number formats, the workbook's own and the built-in ones.
TEST_F(XlsxReaderTest, FormulasDatesAndStrings) {
  const QString file = path("cases.xlsx");
  // A cell's s attribute is an index into cellXfs alone. The single cellStyleXfs entry is a trap:
  // counted in, it would shift each index by one, and s="1" would give numFmtId 0 instead of the
  // date format 164. Formats 165 and 166 contain date letters only inside quotes ("days") and
  // brackets ([Red]), so their cells must stay numbers. Format 14 is a built-in date that the
  // workbook redefines as 0.00.
  const QString styles = QStringLiteral(
      R"(<numFmts count="4"><numFmt numFmtId="164" formatCode="yyyy&quot;年&quot;m&quot;月&quot;d&quot;日&quot;"/>)"
      R"(<numFmt numFmtId="165" formatCode="0.00&quot;days&quot;"/><numFmt numFmtId="166" formatCode="[Red]#,##0.00"/>)"
      R"(<numFmt numFmtId="14" formatCode="0.00"/></numFmts>)"
      R"(<cellStyleXfs count="1"><xf numFmtId="22"/></cellStyleXfs>)"
      R"(<cellXfs count="8"><xf numFmtId="0"/><xf numFmtId="164"/><xf numFmtId="165"/><xf numFmtId="166"/>)"
      R"(<xf numFmtId="22"/><xf numFmtId="14"/><xf numFmtId="57"/><xf numFmtId="49"/></cellXfs>)");
  // The second item is made of two runs, which join to one text with its trailing blank kept. The
  // phonetic run (rPh) is a reading aid and must not end up in the text.
  const QString strings = QStringLiteral(
      R"(<si><t>共享</t></si><si><r><t>富</t></r><r><rPr><b/></rPr><t xml:space="preserve">文本 </t></r>)"
      R"(<rPh sb="0" eb="1"><t>フ</t></rPh><phoneticPr fontId="1"/></si>)");
  // Row 3 separates kinds of missing result: no v element (A3, D3) or an empty one without a type
  // (B3) is a formula without a value, but an empty v with t="str" (C3) is a real, empty text. E3
  // shows that a date style does not turn a missing result into a date. In row 4, H4 points past
  // the eight cellXfs entries and J4 claims to be a date that cannot be parsed, so it falls back
  // to text.
  const QString data = QStringLiteral(
      R"(<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="s"><v>1</v></c>)"
      R"(<c r="C1" t="inlineStr"><is><r><t>内</t></r><r><t>联</t></r><rPh><t>x</t></rPh></is></c>)"
      R"(<c r="D1" t="inlineStr"><is><t></t></is></c></row>)"
      R"(<row r="2"><c r="A2"><f>B9*2</f><v>3000.5</v></c><c r="B2" t="str"><f>A1&amp;"x"</f><v>共享x</v></c>)"
      R"(<c r="C2" t="b"><f>1=1</f><v>1</v></c><c r="D2" t="e"><f>1/0</f><v>#DIV/0!</v></c>)"
      R"(<c r="E2" s="1"><f>TODAY()</f><v>46387</v></c><c r="F2"><f t="shared" ref="F2:F3" si="0"/><v>7</v></c></row>)"
      R"(<row r="3"><c r="A3"><f>B9*2</f></c><c r="B3"><f>B9*2</f><v></v></c><c r="C3" t="str"><f>""</f><v></v></c>)"
      R"(<c r="D3" t="str"><f>A1</f></c><c r="E3" s="4"><f>NOW()</f></c></row>)"
      R"(<row r="4"><c r="A4" s="1"><v>45351</v></c><c r="B4" s="2"><v>5</v></c><c r="C4" s="3"><v>-5</v></c>)"
      R"(<c r="D4" s="4"><v>46387.75</v></c><c r="E4" s="5"><v>14</v></c><c r="F4" s="6"><v>46387</v></c>)"
      R"(<c r="G4" s="7"><v>622202100112345</v></c><c r="H4" s="99"><v>3</v></c><c r="I4" t="d"><v>2024-02-29</v></c>)"
      R"(<c r="J4" t="d"><v>not a date</v></c></row>)"
      R"(<row r="5"><c r="A5"><v>6222021001123456789</v></c><c r="B5"><v>330106196409170812</v></c>)"
      R"(<c r="C5"><v>1E+15</v></c><c r="D5" t="b"><v>0</v></c><c r="E5" t="n"><v>-0.5</v></c></row>)");
  writeParts(file, data, strings, styles);
  const ExcelSheet sheet = ReadWorkbookSheet(file);
  // A5 and B5 show what a double keeps of a long number. Near 6.2e18 neighbouring doubles are 1024
  // apart, so 6222021001123456789 becomes 6222021001123457024; near 3.3e17 they are 64 apart, so a
  // final 812 becomes 816. CellText writes such values out in full, without an exponent, as C5
  // shows for 1E+15.
  expectCells(
      sheet, {
                 {"A1", Type::Text, QStringLiteral("共享")},
                 {"B1", Type::Text, QStringLiteral("富文本 ")},
                 {"C1", Type::Text, QStringLiteral("内联")},
                 {"D1", Type::Text, std::nullopt},
                 {"A2", Type::Number, QStringLiteral("3000.5")},
                 {"B2", Type::Text, QStringLiteral("共享x")},
                 {"C2", Type::Boolean, QStringLiteral("TRUE")},
                 {"D2", Type::Error, QStringLiteral("#DIV/0!")},
                 {"E2", Type::Date, QStringLiteral("46387")},
                 {"F2", Type::Number, QStringLiteral("7")},
                 {"A3", Type::FormulaWithoutValue, QString()},
                 {"B3", Type::FormulaWithoutValue, QString()},
                 {"C3", Type::Text, std::nullopt},  // a formula showing an empty text
                 {"D3", Type::FormulaWithoutValue, QString()},
                 {"E3", Type::FormulaWithoutValue, QString()},
                 {"A4", Type::Date, QStringLiteral("45351")},
                 {"B4", Type::Number, QStringLiteral("5")},
                 {"C4", Type::Number, QStringLiteral("-5")},
                 {"D4", Type::Date, QStringLiteral("46387.75")},
                 {"E4", Type::Number, QStringLiteral("14")},  // the workbook redefines format 14
                 {"F4", Type::Date, QStringLiteral("46387")},  // 57: yyyy"年"m"月" in Chinese Excel
                 {"G4", Type::Number, QStringLiteral("622202100112345")},
                 {"H4", Type::Number, QStringLiteral("3")},  // a format beyond the list: general
                 {"I4", Type::Date, QStringLiteral("45351")},
                 {"J4", Type::Text, QStringLiteral("not a date")},
                 {"A5", Type::Number, QStringLiteral("6222021001123457024")},
                 {"B5", Type::Number, QStringLiteral("330106196409170816")},
                 {"C5", Type::Number, QStringLiteral("1000000000000000")},
                 {"D5", Type::Boolean, QStringLiteral("FALSE")},
                 {"E5", Type::Number, QStringLiteral("-0.5")},
             });
}

// XML as any writer may put it: declarations, comments, processing instructions, CDATA,
// character references, single quotes, '>' inside attribute values, prefixes, blanks inside
// tags, CR LF line ends; and a part in UTF-16.
TEST_F(XlsxReaderTest, XmlForms) {
  const QString file = path("forms.xlsx");
  // The B1 cell stands inside an XML comment and F1 is an empty element, so neither may yield a
  // cell. In D1 both CR LF and the lone CR must become a single LF, as XML's line-end rule asks.
  // The references in A1 cover the named, hexadecimal and decimal forms.
  const QString sheet = QStringLiteral(
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n<!-- made by hand -->"
      "<x:worksheet xmlns:x=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
      "<x:sheetData><?pi whatever?><x:row r='1' ><x:c r = 'A1' t='inlineStr' "
      "><x:is><x:t>a&lt;b&gt;&amp;&quot;&apos;"
      "&#x4E2D;&#25991;&#x1F600;</x:t></x:is></x:c><!-- <x:c r=\"B1\"><x:v>9</x:v></x:c> -->"
      "<x:c r=\"C1\" t=\"inlineStr\" "
      "x:extra=\"a>b\"><x:is><x:t><![CDATA[<row>&amp;]]></x:t></x:is></x:c>"
      "<x:c r=\"D1\" t=\"inlineStr\"><x:is><x:t "
      "xml:space=\"preserve\">line1\r\nline2\rline3</x:t></x:is></x:c>"
      "<x:c r=\"E1\"><x:v>\n 12 \n</x:v></x:c><x:c r=\"F1\" "
      "/></x:row></x:sheetData></x:worksheet>\r\n");
  writeParts(file, {}, {}, {}, {}, sheet);
  const ExcelSheet read = ReadWorkbookSheet(file);
  // The character lies beyond U+FFFF and takes two UTF-16 units in a QString, so the reader has to
  // turn &#x1F600; into a surrogate pair.
  const QString emoji = QString::fromUcs4(U"\U0001F600", 1);
  expectCells(read, {{"A1", Type::Text, QStringLiteral("a<b>&\"'中文") + emoji},
                     {"B1", Type::Text, std::nullopt},
                     {"C1", Type::Text, QStringLiteral("<row>&amp;")},
                     {"D1", Type::Text, QStringLiteral("line1\nline2\nline3")},
                     {"E1", Type::Number, QStringLiteral("12")},  // blanks around it are none of it
                     {"F1", Type::Number, std::nullopt}});
  // Overwrites the same file, which is fine because the first sheet has been read already. This
  // XML has no declaration, leaving the byte-order mark as the only sign of the encoding. Its row
  // and cells carry no r attribute either, so their positions follow from their order: the first
  // cell is A1, the second B1.
  writeParts(file, {}, {}, {}, {},
             QStringLiteral("utf-16:<worksheet xmlns=\"http://schemas.openxmlformats.org/"
                            "spreadsheetml/2006/main\"><sheetData><row><c t=\"inlineStr\"><is><t>"
                            "双字节</t></is></c><c><v>7</v></c></row></sheetData></worksheet>"));
  expectCells(ReadWorkbookSheet(file), {{"A1", Type::Text, QStringLiteral("双字节")},
                                        {"B1", Type::Number, QStringLiteral("7")}});
}

TEST_F(XlsxReaderTest, DateSystem1904) {
  const QString file = path("1904.xlsx");
  // Serial 0 in the 1904 system is 1 January 1904, which is 1462 in the 1900 system, and dates are
  // expected on that 1900 scale. Only A1 is shifted: B1 has no date format and stays 0, and the
  // ISO date in C1 converts straight to 1462 and must not have the offset added again.
  writeParts(file,
             QStringLiteral(R"(<row r="1"><c r="A1" s="1"><v>0</v></c><c r="B1"><v>0</v></c>)"
                            R"(<c r="C1" t="d"><v>1904-01-01</v></c></row>)"),
             {}, QStringLiteral(R"(<cellXfs><xf numFmtId="0"/><xf numFmtId="14"/></cellXfs>)"),
             QStringLiteral(R"(date1904="1")"));
  expectCells(ReadWorkbookSheet(file), {{"A1", Type::Date, QStringLiteral("1462")},
                                        {"B1", Type::Number, QStringLiteral("0")},
                                        {"C1", Type::Date, QStringLiteral("1462")}});
}

// openpyxl's view of a workbook's first sheet: [row, column, kind, value] for each cell that
// holds something; formulas as they stand (argv[2] "formulas") or as their cached results
// ("cached").
const QString kOpenpyxlView = QStringLiteral(R"(
import sys, json, openpyxl
from openpyxl.utils.datetime import to_excel
out = []
ws = openpyxl.load_workbook(sys.argv[1], data_only=sys.argv[2] == "cached").worksheets[0]
for row in ws.iter_rows():
    for c in row:
        v = c.value
        if v is None:
            continue
        if c.data_type == "f":
            kind, value = "formula", ""
        elif c.data_type == "e":
            kind, value = "error", v
        elif c.is_date:
            kind, value = "date", repr(float(to_excel(v)))
        elif isinstance(v, bool):
            kind, value = "bool", "TRUE" if v else "FALSE"
        elif isinstance(v, (int, float)):
            kind, value = "number", repr(float(v))
        else:
            kind, value = "text", v
        out.append([c.row, c.column, kind, value])
print(json.dumps(out, ensure_ascii=False))
)");

// Our sheet against openpyxl's view, cell by cell; numbers exact, or to `relative` of
// themselves where a writer keeps 15 significant digits only.
void expectOpenpyxlView(const ExcelSheet& sheet, const QJsonArray& cells, double relative = 0) {
  // Together with the lookup of each listed cell below, equal counts show that the sheet holds no
  // cell that openpyxl does not see.
  EXPECT_EQ(sheet.CellCount(), cells.size());
  for (const QJsonValue v : cells) {
    const QJsonArray c = v.toArray();
    const int row = c[0].toInt(), column = c[1].toInt();
    const QString kind = c[2].toString(), value = c[3].toString();
    SCOPED_TRACE((ExcelCellName(row, column) + QLatin1Char(' ') + kind).toStdString());
    const ExcelCell* cell = sheet.Cell(row, column);
    ASSERT_NE(cell, nullptr);
    if (kind == QLatin1String("formula")) {
      EXPECT_EQ(cell->type, Type::FormulaWithoutValue);
    } else if (kind == QLatin1String("date")) {
      EXPECT_EQ(cell->type, Type::Date);
      // Dates get a fixed tolerance because openpyxl has turned the serial into a datetime and
      // back. 1e-9 of a day is less than a tenth of a millisecond.
      EXPECT_NEAR(cell->number, value.toDouble(), 1e-9);
    } else if (kind == QLatin1String("number")) {
      EXPECT_EQ(cell->type, Type::Number);
      if (relative == 0)
        EXPECT_EQ(cell->number, value.toDouble());
      else
        EXPECT_NEAR(cell->number, value.toDouble(), std::abs(value.toDouble()) * relative);
    } else {
      const Type type = kind == QLatin1String("bool")    ? Type::Boolean
                        : kind == QLatin1String("error") ? Type::Error
                                                         : Type::Text;
      EXPECT_EQ(cell->type, type);
      EXPECT_EQ(sheet.CellText(row, column), value);
    }
  }
}

// A workbook as openpyxl writes one for the tests: long account numbers as numbers, dates
// and times, own number formats, formulas (without cached results), booleans.
const QString kOpenpyxlBook = QStringLiteral(R"py(
import sys, datetime, openpyxl
wb = openpyxl.Workbook()
ws = wb.active
rows = [
  ["户名", "账号", "金额", "日期"],
  ["张三", 622202100112345, 1234.56, datetime.date(2026, 12, 31)],
  ["李四", 6222021001123456789, 0.1 + 0.2, datetime.datetime(2024, 2, 29, 13, 30)],
  ["王五", 330106196409170812, -7, datetime.time(6, 0)],
  ["赵六", 1234567890123456, 1e-7, "=C2+C3"],
  ["", "  两端  ", True, False],
  ["x" * 300, "中" * 100, 2 ** 53, '=A2&"工资"'],
  ["=1/0", "=LEN(A2)", "=D2+1", "=SUM(C2:C4)"],
]
for r in rows:
    ws.append(r)
ws["D8"].number_format = "yyyy-mm-dd"
ws["E2"] = 45351
ws["E2"].number_format = 'yyyy"年"m"月"d"日"'
ws["E3"] = 5
ws["E3"].number_format = '0.00"d"'
ws["E4"] = 0.75
ws["E4"].number_format = "h:mm AM/PM"
wb.save(sys.argv[1])
)py");

// What openpyxl writes, read by us and by openpyxl itself: each cell's kind and value agree.
TEST_F(XlsxReaderTest, AgreesWithOpenpyxl) {
  const QString file = path("openpyxl.xlsx");
  RunPython(kOpenpyxlBook, {file});
  // The formulas have to be requested as they stand. openpyxl stores no results, so in "cached"
  // mode these cells would be None and drop out of the view.
  const QJsonArray cells =
      QJsonDocument::fromJson(RunPython(kOpenpyxlView, {file, QStringLiteral("formulas")})).array();
  // Guards against an empty or cut-off view, which would leave little to compare. Eight rows of
  // four values plus E2 to E4 make 35, and 34 leaves room for the empty string in A6.
  ASSERT_GE(cells.size(), 34);
  expectOpenpyxlView(ReadWorkbookSheet(file), cells);
}

// The same workbook through LibreOffice, the independent spreadsheet: saved as .xls and from
// that as .xlsx again, with the formulas calculated. Our .xls and .xlsx readers agree with
// openpyxl's view of LibreOffice's .xlsx (LibreOffice keeps 15 digits of a number there).
TEST_F(XlsxReaderTest, AgreesWithLibreOffice) {
  // A machine without LibreOffice skips this test instead of failing it.
  if (excel_test::FindLibreOffice().isEmpty()) GTEST_SKIP() << "LibreOffice is not installed";
  const QString file = path("book.xlsx");
  RunPython(kOpenpyxlBook, {file});
  // The .xlsx is made from the .xls and not from the original book, so both files carry what
  // LibreOffice kept in the .xls. openpyxl cannot read .xls, hence its view of the .xlsx serves as
  // the reference for both.
  const QString xls = excel_test::ConvertWithLibreOffice(file, QStringLiteral("xls"), dir.path());
  ASSERT_FALSE(xls.isEmpty());
  const QString xlsx = excel_test::ConvertWithLibreOffice(xls, QStringLiteral("xlsx"), dir.path());
  ASSERT_FALSE(xlsx.isEmpty());
  const QJsonArray cells =
      QJsonDocument::fromJson(RunPython(kOpenpyxlView, {xlsx, QStringLiteral("cached")})).array();
  ASSERT_GE(cells.size(), 34);
  int results = 0;
  for (const QJsonValue v : cells) {
    const QJsonArray c = v.toArray();
    if (c[0].toInt() == 8) ++results;  // the formula row has its results now
  }
  // A formula without a cached result would be None and missing from the view, so four cells in
  // row 8 prove that LibreOffice calculated all of them.
  EXPECT_EQ(results, 4);
  {
    SCOPED_TRACE("xls");
    // The reference was rounded to 15 digits in the .xlsx, whereas the .xls holds the full double.
    // That rounding changes a value by at most 5e-15 of itself, which 1e-14 covers:
    // 9007199254740992 may come as 9007199254740990, off by 2 where about 90 is allowed.
    expectOpenpyxlView(ReadWorkbookSheet(xls), cells, 1e-14);
  }
  {
    SCOPED_TRACE("xlsx");
    // Here both readers parse the same digits from the same file, so numbers must match exactly.
    expectOpenpyxlView(ReadWorkbookSheet(xlsx), cells);
  }
}

// ---- bounds ----

QString cells(int count) {
  QString out = QStringLiteral("<row r=\"1\">");
  for (int i = 0; i < count; ++i) out += QStringLiteral("<c><v>%1</v></c>").arg(i);
  return out + QStringLiteral("</row>");
}

// Each case exceeds one lowered limit by a sheet that is otherwise valid, which the read with
// default limits confirms first.
TEST_F(XlsxReaderTest, LimitsReachedWithTheirMessage) {
  const QString file = path("limits.xlsx");
  struct Case {
    const char* what;
    QString data, strings;
    ExcelReadLimits limits;
    QString message;
  };
  // Each of these changes only the named fields and keeps the other defaults, so no other limit
  // can be the one that stops the read.
  ExcelReadLimits fewCells, fewTexts, shortTexts, smallParts, steepParts;
  fewCells.maxCells = 5;
  fewTexts.maxTexts = 2;
  shortTexts.maxTextUnits = 10;
  smallParts.maxPartBytes = 1000;
  steepParts.ratioGraceBytes = 1000;
  steepParts.maxInflateRatio = 5;
  const QString threeStrings =
      QStringLiteral("<si><t>a</t></si><si><t>b</t></si><si><t>c</t></si>");
  // The counts lie just past their limits: six cells against 5, three texts against 2, and 6 + 5 =
  // 11 units against 10, which shows that text lengths add up over the workbook. The inline case
  // mixes in a formula's string result, so that has to count as a text too. For the part size, 200
  // cells of at least 15 bytes make over 3000 bytes against 1000. The 20000 blanks deflate to far
  // less than a fifth of their size, and are well past the 1000 bytes of grace.
  const Case cases[] = {
      {"cells", cells(6), {}, fewCells, TooManyCellsMessage(file, 5)},
      {"shared texts", cells(1), threeStrings, fewTexts, TooManyTextsMessage(file, 2)},
      {"inline texts",
       QStringLiteral(
           R"(<row><c t="inlineStr"><is><t>a</t></is></c><c t="str"><f>1</f><v>b</v></c>)"
           R"(<c t="inlineStr"><is><t>c</t></is></c></row>)"),
       {},
       fewTexts,
       TooManyTextsMessage(file, 2)},
      {"text size", cells(1), QStringLiteral("<si><t>abcdef</t></si><si><t>ghijk</t></si>"),
       shortTexts, TextsTooLongMessage(file, 10)},
      {"inline text size",
       QStringLiteral(R"(<row><c t="inlineStr"><is><t>abcdefghijk</t></is></c></row>)"),
       {},
       shortTexts,
       TextsTooLongMessage(file, 10)},
      {"part size", cells(200), {}, smallParts, WorkbookTooLargeMessage(file)},
      {"inflate ratio",
       QString(20000, QLatin1Char(' ')),
       {},
       steepParts,
       WorkbookTooLargeMessage(file)},
  };
  for (const Case& c : cases) {
    writeParts(file, c.data, c.strings);
    const QByteArray bytes = ReadFileBytes(file);
    // Within the default bounds every one of them reads.
    EXPECT_NO_THROW(ReadXlsxSheet(bytes, file)) << c.what;
    // Damage has its own handler ahead of the general one, so a limit reported as damage fails
    // here whatever its message says.
    try {
      ReadXlsxSheet(bytes, file, {}, c.limits);
      ADD_FAILURE() << c.what << ": read";
    } catch (const DamagedDataError& e) {
      ADD_FAILURE() << c.what << ": " << e.message().toStdString();
    } catch (const OrdalError& e) {
      EXPECT_EQ(e.message(), c.message) << c.what;
    }
  }
}

// The sizes of the hostile workbook: a megabyte of zip growing into millions of cells stops
// at the inflate bound, long before the cells would fill the memory.
TEST_F(XlsxReaderTest, CellBombStopsEarly) {
  const QString file = path("bomb.xlsx");
  // The sheet has 1024 rows of 16384 cells, the full width of a sheet, which makes 16777216 cells.
  // At 15 bytes a cell that is about 250 MB of XML, written row by row so that the script holds
  // only one row in memory.
  RunPython(QStringLiteral(R"(
import sys, zipfile
ns = 'xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"'
rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
rels = '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
with zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_DEFLATED) as z:
    z.writestr("_rels/.rels", rels + '<Relationship Id="a" Type="' + rel + 'officeDocument" Target="xl/workbook.xml"/></Relationships>')
    z.writestr("xl/workbook.xml", '<workbook ' + ns + '><sheets><sheet name="S" sheetId="1" r:id="w"/></sheets></workbook>')
    z.writestr("xl/_rels/workbook.xml.rels", rels + '<Relationship Id="w" Type="' + rel + 'worksheet" Target="s.xml"/></Relationships>')
    with z.open("xl/s.xml", "w", force_zip64=True) as f:
        f.write(('<worksheet ' + ns + '><sheetData>').encode())
        row = b"<row>" + b"<c><v>1</v></c>" * 16384 + b"</row>"
        for _ in range(1024):
            f.write(row)
        f.write(b"</sheetData></worksheet>")
)"),
            {file});
  // Checks the workbook itself: the test means something only if the file stays under 2 MiB while
  // its sheet unpacks to more than a hundred times that.
  EXPECT_LT(QFileInfo(file).size(), 2 << 20);
  try {
    ReadWorkbookSheet(file);
    ADD_FAILURE() << "read";
  } catch (const OrdalError& e) {
    EXPECT_EQ(e.message(), WorkbookTooLargeMessage(file));
  }
}

// Document type declarations are refused before any entity grows; malformed XML and cells
// beyond the sheet are damage.
TEST_F(XlsxReaderTest, HostileXmlIsDamage) {
  const QString ns =
      QStringLiteral(R"(xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main")");
  // Each entity repeats the one before it ten times, so &c; stands for a hundred copies of a.
  const QString lol =
      QStringLiteral(
          R"(<?xml version="1.0"?><!DOCTYPE worksheet [<!ENTITY a "aaaaaaaaaaaaaaaaaaaaaaaa">)"
          R"(<!ENTITY b "&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;"><!ENTITY c "&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;">]>)"
          R"(<worksheet %1><sheetData><row><c t="inlineStr"><is><t>&c;</t></is></c></row></sheetData></worksheet>)")
          .arg(ns);
  // After the entity cases come a closing tag that does not match, a column and a row one past the
  // last (XFE is 16385 where XFD, 16384, is the end; 1048577 follows 1048576), an unknown cell
  // type, a missing end tag and a wrong root element. The values inf and NaN are in the list
  // because common number parsers accept them, yet no cell can hold them. The last entry has a
  // second element after the root. A new entry must be wrong in one way only, or it no longer
  // shows which rule refused it.
  const QString sheets[] = {
      lol,
      QStringLiteral(
          R"(<worksheet %1><sheetData><row><c><v>&undefined;</v></c></row></sheetData></worksheet>)")
          .arg(ns),
      QStringLiteral(R"(<worksheet %1><sheetData><row><c><v>1</v></row></sheetData></worksheet>)")
          .arg(ns),
      QStringLiteral(
          R"(<worksheet %1><sheetData><row><c r="XFE1"><v>1</v></c></row></sheetData></worksheet>)")
          .arg(ns),
      QStringLiteral(
          R"(<worksheet %1><sheetData><row r="1048577"><c><v>1</v></c></row></sheetData></worksheet>)")
          .arg(ns),
      QStringLiteral(
          R"(<worksheet %1><sheetData><row><c t="q"><v>1</v></c></row></sheetData></worksheet>)")
          .arg(ns),
      QStringLiteral(R"(<worksheet %1><sheetData><row><c><v>1</v></c></row></sheetData>)").arg(ns),
      QStringLiteral(R"(<sheet %1><sheetData/></sheet>)").arg(ns),
      QStringLiteral(
          R"(<worksheet %1><sheetData><row><c><v>inf</v></c></row></sheetData></worksheet>)")
          .arg(ns),
      QStringLiteral(
          R"(<worksheet %1><sheetData><row><c><v>NaN</v></c></row></sheetData></worksheet>)")
          .arg(ns),
      QStringLiteral(
          R"(<worksheet %1><sheetData><row><c><v>1</v></c></row></sheetData></worksheet><more/>)")
          .arg(ns),
  };
  const QString file = path("hostile.xlsx");
  for (const QString& xml : sheets) {
    writeParts(file, {}, {}, {}, {}, xml);
    // Only DamagedDataError is caught, so an entry refused with any other kind of exception fails
    // the test as well.
    try {
      ReadWorkbookSheet(file);
      ADD_FAILURE() << xml.toStdString();
    } catch (const DamagedDataError& e) {
      EXPECT_EQ(e.message(), DamagedWorkbookMessage(file));
    }
  }
}

}  // namespace
}  // namespace ordal
