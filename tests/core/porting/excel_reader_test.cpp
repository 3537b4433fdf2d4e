/*
 * Checks how the contents of .xlsx workbooks become cell texts, from the single conversion
 * functions up to whole files. The first tests call the number, amount, cell reference, date and
 * escape functions directly with fixed inputs, and one fills a sheet in memory. The later tests
 * have Python write a workbook, through openpyxl or part by part as a zip, then read it with
 * ReadWorkbookSheet and compare texts, types and the last row. Python acts as a writer independent
 * of the reader, so a shared misunderstanding of the format cannot hide. Refusals are expected as
 * OrdalError.
 */
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

#include "excel_fixture.h"
#include "porting/excel_cell.h"
#include "porting/excel_sheet.h"
#include "porting/excel_workbook.h"
#include "porting/xlsx_reader.h"
#include "records/currency.h"
#include "text/ordal_error.h"

namespace ordal {
namespace {

using excel_test::ExcelTest;
using excel_test::RunPython;
using excel_test::WriteWorkbookWithOpenpyxl;

TEST(ExcelNumberText, ShortestExactDecimal) {
  struct Case {
    double value;
    const char* text;
  };
  // Large and small values are written out in full, never with an exponent: 1e16 gives 17 digits
  // and 1e-7 gives seven decimals. Negative zero loses its sign. The 16-digit number is below
  // 2^53, so the double holds it exactly and no digit may change.
  const Case cases[] = {
      {0.1 + 0.2, "0.30000000000000004"},
      {1234.5, "1234.5"},
      {-3.25, "-3.25"},
      {100, "100"},
      {0, "0"},
      {-0.0, "0"},
      {1e16, "10000000000000000"},
      {6222021234567890.0, "6222021234567890"},
      {1e-7, "0.0000001"},
      {0.01, "0.01"},
      {20261231, "20261231"},
  };
  for (const Case& c : cases) EXPECT_EQ(NumberText(c.value), QString::fromLatin1(c.text)) << c.text;
}

// Amounts from cell numbers: the exact value of the double to the nearest ten-thousandth,
// ties to even; never its shortest text rounded a second time (-0.00015 is
// -0.000149999..., so -0.0001, where the text "-0.00015" would give -0.0002).
TEST(ExcelAmountText, NearestTenThousandthOfTheDouble) {
  struct Amount {
    double value;
    const char* amount;
  };
  // 0.03125 (1/32) and 0.09375 (3/32) are held exactly by a double, so they are true ties: one
  // goes down to 0.0312, the other up to 0.0938, both ending in an even digit. 0.00025 and 0.01495
  // only look like ties; their doubles lie just above and just below, which gives 0.0003 and
  // 0.0149. An amount that rounds to zero drops its minus sign, and trailing zeros are not
  // written.
  const Amount amounts[] = {{0.1 + 0.2, "0.3"},    {1.005, "1.005"},    {1234567.89, "1234567.89"},
                            {-0.00015, "-0.0001"}, {0.01495, "0.0149"}, {0.00025, "0.0003"},
                            {0.03125, "0.0312"},   {0.09375, "0.0938"}, {-0.00001, "0"},
                            {2.675, "2.675"},      {100, "100"},        {1e15, "1000000000000000"}};
  for (const Amount& a : amounts)
    EXPECT_EQ(AmountText(a.value), QString::fromLatin1(a.amount)) << a.amount;
}

// A sheet's cells as a reader adds them, out of order and one place written twice: a row's
// cells come back in column order, texts as written (the empty one too), the later cell of
// one place winning.
TEST(ExcelSheetCells, RowsInColumnOrderWithTheirTexts) {
  // Texts are added first because AddText returns the index a text cell must carry. Finish comes
  // after the last cell and before the first lookup.
  ExcelSheet sheet;
  const int32_t empty = sheet.AddText(QString());
  const int32_t name = sheet.AddText(QStringLiteral("张三"));
  // The text looks like an escape sequence on purpose: the sheet must hand it back unchanged,
  // since decoding is the business of whoever adds the text.
  const int32_t later = sheet.AddText(QStringLiteral("李四_x0041_"));
  auto text = [](int row, int column, int32_t index) {
    ExcelCell c;
    c.row = row;
    c.column = column;
    c.type = ExcelCell::Type::Text;
    c.textIndex = index;
    return c;
  };
  // The number cell sets no type and relies on the default of ExcelCell, and its text is made from
  // the number when asked for.
  ExcelCell number;
  number.row = 3;
  number.column = 2;
  number.number = 1234.5;
  sheet.AddCell(text(3, 5, name));
  sheet.AddCell(number);
  sheet.AddCell(text(1, 1, name));
  sheet.AddCell(text(3, 1, empty));
  sheet.AddCell(text(3, 5, later));
  sheet.Finish();

  // A row without cells gives an empty span, whether it lies between filled rows (2) or past the
  // last one (4).
  EXPECT_TRUE(sheet.RowCells(2).empty());
  EXPECT_TRUE(sheet.RowCells(4).empty());
  ASSERT_EQ(sheet.RowCells(1).size(), 1u);
  // The span is a view into the sheet and is used again after SetTexts below, so replacing the
  // texts must not move the cells.
  const std::span<const ExcelCell> row = sheet.RowCells(3);
  ASSERT_EQ(row.size(), 3u);
  EXPECT_EQ(row[0].column, 1);
  EXPECT_EQ(row[1].column, 2);
  EXPECT_EQ(row[2].column, 5);
  EXPECT_EQ(sheet.TextOf(row[0]), QString());
  EXPECT_EQ(sheet.TextOf(row[1]), QStringLiteral("1234.5"));
  EXPECT_EQ(sheet.TextOf(row[2]), QStringLiteral("李四_x0041_"));
  EXPECT_EQ(sheet.TextOf(sheet.RowCells(1)[0]), QStringLiteral("张三"));
  EXPECT_EQ(sheet.CellText(3, 5), QStringLiteral("李四_x0041_"));
  // A place without a cell gives nullopt, which callers can tell from the empty text stored at row
  // 3, column 1.
  EXPECT_EQ(sheet.CellText(3, 3), std::nullopt);

  // Texts given at once replace the texts.
  sheet.SetTexts({QStringLiteral("甲"), QStringLiteral("乙乙"), QStringLiteral("丙")});
  EXPECT_EQ(sheet.TextCount(), 3);
  // Cells keep their indices when the texts are replaced. The empty text was added first, so its
  // cell now shows the first new text, and the cell of the third text shows the third.
  EXPECT_EQ(sheet.TextOf(row[0]), QStringLiteral("甲"));
  EXPECT_EQ(sheet.TextOf(row[2]), QStringLiteral("丙"));
}

TEST(ExcelCellReference, Parses) {
  struct Case {
    const char* ref;
    bool ok;
    int column, row;
  };
  // Letters count in base 26 with A as 1, so AB is 1*26 + 2 = 28 and XFD is 24*676 + 6*26 + 4 =
  // 16384, the last column of an .xlsx sheet; XFE is one too far, as is row 1048577. Dollar signs
  // and lower case are accepted, while a row of zero, a missing part or a trailing space is
  // refused.
  const Case cases[] = {{"A1", true, 1, 1},    {"AB12", true, 28, 12},
                        {"$C$7", true, 3, 7},  {"XFD1048576", true, 16384, 1048576},
                        {"XFE1", false, 0, 0}, {"A1048577", false, 0, 0},
                        {"A0", false, 0, 0},   {"1A", false, 0, 0},
                        {"", false, 0, 0},     {"AAAA1", false, 0, 0},
                        {"A1 ", false, 0, 0},  {"b3", true, 2, 3}};
  for (const Case& c : cases) {
    int column = 0, row = 0;
    EXPECT_EQ(ParseCellReference(c.ref, column, row), c.ok) << c.ref;
    // After a refusal the two outputs are not checked, so callers should not rely on what they
    // hold then.
    if (c.ok) {
      EXPECT_EQ(column, c.column) << c.ref;
      EXPECT_EQ(row, c.row) << c.ref;
    }
  }
}

// Serials count days from 30 December 1899, which makes 1 January 1900 day 2. Excel itself shows
// that day as 1, because it counts a 29 February 1900 that never was; from March 1900 on both
// agree. The time is the fraction of a day: 12:00 adds 0.5 and 06:00 adds 0.25. A day that does
// not exist, such as 30 February, is refused and not rolled over into March.
TEST(ExcelDates, SerialNumbers) {
  EXPECT_EQ(DateTextToSerial(QStringLiteral("2026-12-31")), 46387.0);
  EXPECT_EQ(DateTextToSerial(QStringLiteral("1900-01-01")), 2.0);
  EXPECT_EQ(DateTextToSerial(QStringLiteral("2026-12-31 12:00:00")), 46387.5);
  EXPECT_EQ(DateTextToSerial(QStringLiteral("2026-12-31T06:00")), 46387.25);
  EXPECT_EQ(DateTextToSerial(QStringLiteral("2026-02-30")), std::nullopt);
  EXPECT_EQ(DateTextToSerial(QStringLiteral("tomorrow")), std::nullopt);
}

// Decoding is a single pass. In the second case _x005F_ becomes an underscore, and the _x000D_
// that this completes must stay as text and not turn into a carriage return. A sequence whose four
// characters are not hexadecimal is left alone.
TEST(ExcelEscapes, Decoded) {
  EXPECT_EQ(DecodeXlsxEscapes(QStringLiteral("a_x000D_b")), QStringLiteral("a\rb"));
  EXPECT_EQ(DecodeXlsxEscapes(QStringLiteral("_x005F_x000D_")), QStringLiteral("_x000D_"));
  EXPECT_EQ(DecodeXlsxEscapes(QStringLiteral("_xZZZZ_")), QStringLiteral("_xZZZZ_"));
}

// Adds nothing to the shared fixture; it gives the tests that read files a suite name of their
// own.
class ExcelReaderTest : public ExcelTest {};

// Values openpyxl writes, read back through our reader: texts, numbers, booleans, dates
// (as serial numbers) and formulas (openpyxl writes no cached result).
TEST_F(ExcelReaderTest, OpenpyxlValues) {
  const QString file = path("values.xlsx");
  RunPython(QStringLiteral(R"(
import sys, datetime, openpyxl
wb = openpyxl.Workbook()
ws = wb.active
ws.title = "数据"
ws["A1"] = "户名"
ws["B1"] = 0.1 + 0.2
ws["C1"] = True
ws["D1"] = datetime.date(2026, 12, 31)
ws["E1"] = "=B1*2"
ws["F1"] = "  两端  "
ws["AB12"] = -7
ws2 = wb.create_sheet("第二")
ws2["A1"] = "second"
wb.save(sys.argv[1])
)"),
            {file});
  // Without a sheet name the first worksheet is read.
  const ExcelSheet sheet = ReadWorkbookSheet(file);
  EXPECT_EQ(sheet.Name, QStringLiteral("数据"));
  EXPECT_EQ(sheet.CellText(1, 1), QStringLiteral("户名"));
  EXPECT_EQ(sheet.CellText(1, 2), QStringLiteral("0.3"));  // openpyxl keeps 16 digits
  EXPECT_EQ(sheet.CellText(1, 3), QStringLiteral("TRUE"));
  // The text of a date cell is its serial number; that it is a date shows only in the cell's type,
  // checked next.
  EXPECT_EQ(sheet.CellText(1, 4), QStringLiteral("46387"));
  // ASSERT and not EXPECT, because the next line follows the pointer.
  ASSERT_NE(sheet.Cell(1, 4), nullptr);
  EXPECT_EQ(sheet.Cell(1, 4)->type, ExcelCell::Type::Date);
  ASSERT_NE(sheet.Cell(1, 5), nullptr);
  EXPECT_EQ(sheet.Cell(1, 5)->type, ExcelCell::Type::FormulaWithoutValue);
  EXPECT_EQ(sheet.CellText(1, 6), QStringLiteral("  两端  "));
  // CellText takes the row first, so AB12 is row 12, column 28.
  EXPECT_EQ(sheet.CellText(12, 28), QStringLiteral("-7"));
  EXPECT_EQ(sheet.CellText(2, 1), std::nullopt);
  // Rows 2 to 11 hold nothing; the last row is the one of the farthest cell, not a count of filled
  // rows.
  EXPECT_EQ(sheet.LastRow(), 12);
  const ExcelSheet second = ReadWorkbookSheet(file, QStringLiteral("第二"));
  EXPECT_EQ(second.CellText(1, 1), QStringLiteral("second"));
  EXPECT_THROW(ReadWorkbookSheet(file, QStringLiteral("none")), OrdalError);
}

// A workbook written part by part: prefixed elements, rows and cells without references,
// inline and rich shared strings, escapes, cached formula texts, ISO dates, error values,
// cells out of order, and a chart sheet before the first worksheet.
TEST_F(ExcelReaderTest, HandWrittenParts) {
  const QString file = path("hand.xlsx");
  // Nothing sits at the usual paths, so the reader has to follow the relationships. The workbook
  // is named by an absolute target, and the sheet by "../book/sheets/./s.xml", which taken from
  // book/ resolves to book/sheets/s.xml. The hyperlink is external and names no part of the zip.
  RunPython(QStringLiteral(R"(
import sys, zipfile
ns = 'xmlns:x="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"'
rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
parts = {
 "_rels/.rels": '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="a" Type="' + rel + 'officeDocument" Target="/book/wb.xml"/></Relationships>',
 "book/wb.xml": '<x:workbook ' + ns + '><x:sheets><x:sheet name="图" sheetId="1" r:id="c"/><x:sheet name="S" sheetId="2" r:id="w"/></x:sheets></x:workbook>',
 "book/_rels/wb.xml.rels": '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="c" Type="' + rel + 'chartsheet" Target="charts/c.xml"/><Relationship Id="w" Type="' + rel + 'worksheet" Target="../book/sheets/./s.xml"/><Relationship Id="s" Type="' + rel + 'sharedStrings" Target="strings.xml"/><Relationship Id="l" Type="' + rel + 'hyperlink" Target="http://example.com" TargetMode="External"/></Relationships>',
 "book/strings.xml": '<x:sst ' + ns + '><x:si><x:t>plain</x:t></x:si><x:si><x:r><x:t>ri</x:t></x:r><x:r><x:t xml:space="preserve">ch </x:t></x:r><x:rPh><x:t>phon</x:t></x:rPh></x:si><x:si><x:t>a_x000D_b</x:t></x:si></x:sst>',
 "book/sheets/s.xml": '<x:worksheet ' + ns + '><x:sheetData>'
   '<x:row><x:c t="s"><x:v>0</x:v></x:c><x:c t="s"><x:v>1</x:v></x:c><x:c t="inlineStr"><x:is><x:t>内联</x:t></x:is></x:c></x:row>'
   '<x:row><x:c t="str"><x:f>A1</x:f><x:v>plain</x:v></x:c><x:c t="d"><x:v>2026-12-31</x:v></x:c><x:c t="e"><x:v>#N/A</x:v></x:c><x:c t="b"><x:v>0</x:v></x:c></x:row>'
   '<x:row r="5"><x:c r="C5"><x:v> 1.5E3 </x:v></x:c><x:c r="A5" t="s"><x:v>2</x:v></x:c><x:c r="B5" s="1"/><x:c r="D5"><x:v>0.30000000000000004</x:v></x:c></x:row>'
   '<x:row r="2"><x:c r="D2"><x:v>9</x:v></x:c></x:row>'
   '</x:sheetData></x:worksheet>',
}
with zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_DEFLATED) as z:
    for k, v in parts.items():
        z.writestr(k, v.encode("utf-8"))
)"),
            {file});
  const ExcelSheet sheet = ReadWorkbookSheet(file);
  // Both entries look alike in the workbook part; the type of the relationship behind the first
  // marks it as a chart sheet.
  EXPECT_EQ(sheet.Name, QStringLiteral("S"));
  // Rows and cells without a reference take the next place: the first row is 1, the second 2, and
  // their cells start in column 1.
  EXPECT_EQ(sheet.CellText(1, 1), QStringLiteral("plain"));
  // The runs "ri" and "ch " are joined with the final space kept, and the phonetic text "phon" is
  // left out.
  EXPECT_EQ(sheet.CellText(1, 2), QStringLiteral("rich "));
  EXPECT_EQ(sheet.CellText(1, 3), QStringLiteral("内联"));
  EXPECT_EQ(sheet.CellText(2, 1), QStringLiteral("plain"));
  EXPECT_EQ(sheet.CellText(2, 2), QStringLiteral("46387"));
  EXPECT_EQ(sheet.CellText(2, 3), QStringLiteral("#N/A"));
  EXPECT_EQ(sheet.CellText(2, 4), QStringLiteral("9"));  // the later row 2 wins
  // Row 1 has three cells, so nothing may spill into its fourth column.
  EXPECT_EQ(sheet.CellText(1, 4), std::nullopt);
  EXPECT_EQ(sheet.CellText(5, 1), QStringLiteral("a\rb"));
  // B5 carries a style but no value, and counts as no cell.
  EXPECT_EQ(sheet.CellText(5, 2), std::nullopt);
  // Spaces around the number are ignored and the exponent is worked out: " 1.5E3 " gives 1500.
  EXPECT_EQ(sheet.CellText(5, 3), QStringLiteral("1500"));
  // Excel keeps up to 17 digits; the amount they make is exact to the ten-thousandth.
  EXPECT_EQ(sheet.CellText(5, 4), QStringLiteral("0.30000000000000004"));
  EXPECT_EQ(Currency::Parse(sheet.CellText(5, 4)->toLatin1()), Currency::Parse("0.3"));
  // Row 2 stands last in the part, yet the last row is the highest one, 5.
  EXPECT_EQ(sheet.LastRow(), 5);
}

TEST_F(ExcelReaderTest, MissingFileAndSizes) {
  EXPECT_THROW(ReadWorkbookSheet(path("none.xlsx")), OrdalError);
  // A part announcing more than it holds, or a bomb, never gets past the cap: a huge but
  // highly compressible sheet is refused as too large, not read.
  const QString file = path("bomb.xlsx");
  // The sheet unpacks to 260 blocks of 1 MiB, a little over 272 million bytes, yet takes little
  // room in the zip because it is nearly all spaces. Python writes it block by block, so it never
  // holds the whole text.
  RunPython(QStringLiteral(R"(
import sys, zipfile
rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
with zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_DEFLATED) as z:
    z.writestr("_rels/.rels", '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="a" Type="' + rel + 'officeDocument" Target="xl/workbook.xml"/></Relationships>')
    z.writestr("xl/workbook.xml", '<workbook xmlns:r="r"><sheets><sheet name="S" sheetId="1" r:id="w"/></sheets></workbook>')
    z.writestr("xl/_rels/workbook.xml.rels", '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="w" Type="' + rel + 'worksheet" Target="s.xml"/></Relationships>')
    with z.open("xl/s.xml", "w", force_zip64=True) as f:
        f.write(b"<worksheet><sheetData>")
        block = b" " * (1 << 20)
        for _ in range(260):
            f.write(block)
        f.write(b"</sheetData></worksheet>")
)"),
            {file});
  // The message is compared because other failures, such as the missing file above, throw
  // OrdalError as well; the type alone would not show that the size was the reason.
  try {
    ReadWorkbookSheet(file);
    ADD_FAILURE() << "no error";
  } catch (const OrdalError& e) {
    EXPECT_EQ(e.message(), WorkbookTooLargeMessage(file));
  }
}

}  // namespace
}  // namespace ordal
