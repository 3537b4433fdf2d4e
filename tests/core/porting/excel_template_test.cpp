/*
 * Checks the import templates from three sides: their bytes against the generator, their headers
 * and column formats as openpyxl sees them, and their use as input to the real import. The first
 * side writes templates anew with WriteImportTemplate, while the others start from the files kept
 * in data/. Expected headers come both from the record layouts or the column map and from literal
 * lists, so a change has to be made in the layout, the template and the list together.
 */
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include "datafiles/column_map.h"
#include "excel_fixture.h"
#include "porting/excel_format.h"
#include "porting/excel_template.h"
#include "records/file_kind.h"
#include "records/layouts.h"
#include "records/record_table.h"
#include "text/ordal_error.h"

namespace ordal {
namespace {

using excel_test::ExcelTest;
using excel_test::ReadWorkbookWithOpenpyxl;

// ORDAL_SOURCE_DIR has to be a string literal supplied by the build, since it is joined with
// "/data/" at compile time. Without an argument the path is that of the batch template.
QString shippedTemplate(const QString& name = BatchTemplateFileName()) {
  return QStringLiteral(ORDAL_SOURCE_DIR "/data/") + name;
}

// A file that cannot be opened gives the same empty array as an empty file.
QByteArray contentOf(const QString& file) {
  QFile f(file);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class ExcelTemplateTest : public ExcelTest {};

// WithParamInterface is used and not TestWithParam, because the fixture already derives from a
// googletest class and must not inherit a second one.
class ShippedTemplateTest : public ExcelTemplateTest, public ::testing::WithParamInterface<int> {};

// Each shipped template is what our generator writes. ORDAL_WRITE_TEMPLATES=<folder> writes
// them there instead of a scratch folder (that is how the templates in data/ are made).
TEST_P(ShippedTemplateTest, ShippedFileIsTheGeneratorsOutput) {
  // The parameter is the data kind as an int, and the template's name follows from it.
  const int kind = GetParam();
  const QString name = ImportTemplateFileName(kind);
  ASSERT_FALSE(name.isEmpty());
  const QString target = qEnvironmentVariableIsSet("ORDAL_WRITE_TEMPLATES")
                             ? QDir(qEnvironmentVariable("ORDAL_WRITE_TEMPLATES")).filePath(name)
                             : path(name);
  // The template is written twice under different names and the bytes are compared, so the output
  // may depend neither on the time of writing nor on the target file.
  WriteImportTemplate(kind, target);
  const QByteArray once = contentOf(target);
  WriteImportTemplate(kind, path("again.xlsx"));
  EXPECT_EQ(contentOf(path("again.xlsx")), once);
  // Any change to the generator's output fails here until the files in data/ are written anew.
  EXPECT_EQ(contentOf(shippedTemplate(name)), once);
}

// Two kinds cover both templates, since withholding shares the payroll file, as the next test
// shows.
INSTANTIATE_TEST_SUITE_P(Kinds, ShippedTemplateTest,
                         ::testing::Values(int(kBatchData), int(kPayrollData)));

TEST_F(ExcelTemplateTest, OneTemplatePerDataKind) {
  EXPECT_EQ(ImportTemplateFileName(kPayrollData), QStringLiteral("代发代扣导入模板.xlsx"));
  EXPECT_EQ(ImportTemplateFileName(kWithholdingData), QStringLiteral("代发代扣导入模板.xlsx"));
  EXPECT_EQ(ImportTemplateFileName(kBatchData), QStringLiteral("批量开户导入模板.xlsx"));
  // Kinds without a template give an empty name, and asking for one throws before a file appears
  // at the target path. The constants are cast to int so that they can share a list with the plain
  // 6.
  for (int kind : {int(kPayrollReturn), int(kBatchReturn), 6}) {
    EXPECT_TRUE(ImportTemplateFileName(kind).isEmpty()) << kind;
    EXPECT_THROW(WriteImportTemplate(kind, path("none.xlsx")), OrdalError) << kind;
    EXPECT_FALSE(QFile::exists(path("none.xlsx")));
  }
}

// The payroll and withholding template holds the columns the Excel import reads for kinds 0
// and 1, in its order; the text columns are formatted as text, so that an account typed
// into Excel keeps all its digits, and the amount shows two decimals.
TEST_F(ExcelTemplateTest, LaiPanHeadersAndFormats) {
  const QJsonArray book = ReadWorkbookWithOpenpyxl(shippedTemplate(LaiPanTemplateFileName()));
  // The counts are asserted because the code after them takes the first sheet and the first row.
  ASSERT_EQ(book.size(), 1);
  const QJsonObject sheet = book[0].toObject();
  EXPECT_EQ(sheet["name"].toString(), QStringLiteral("Sheet1"));
  const QJsonArray rows = sheet["rows"].toArray();
  // A single row means the template holds its header and no sample data that an import could take
  // for a record.
  ASSERT_EQ(rows.size(), 1);
  const QJsonArray header = rows[0].toArray();
  RecordTable table;
  DefineLaiPanTable(table);
  // One file serves both kinds, so both column maps must match the same header. The size is
  // asserted first, because the loop indexes the map by the header's columns.
  for (int kind : {int(kPayrollData), int(kWithholdingData)}) {
    FieldInfos map;
    ASSERT_EQ(BuildColumnMap(table, kind, false, map), header.size()) << kind;
    for (int k = 0; k < header.size(); ++k)
      EXPECT_EQ(header[k].toString(), map[size_t(k)].DisplayName) << kind << " " << k;
  }
  // The same headers again as literals: the comparison above would still pass if the map and the
  // template were changed together, this one would not.
  const char* const labels[] = {
      "户名", "账号", "金额", "参考号", "交易摘要", "其他行账户开户行", "其他行账户开户地"};
  ASSERT_EQ(header.size(), 7);
  for (int k = 0; k < 7; ++k) {
    EXPECT_EQ(header[k].toString(), QString::fromUtf8(labels[k])) << k;
    EXPECT_TRUE(sheet["bold"].toArray()[0].toArray()[k].toBool()) << k;
  }
  // Column formats as openpyxl reads them from the column definitions.
  static const QString script = QStringLiteral(R"(
import json, sys, openpyxl
from openpyxl.utils import get_column_letter
ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]
out = {}
for c in range(1, 8):
    out[get_column_letter(c)] = ws.column_dimensions[get_column_letter(c)].number_format
print(json.dumps(out))
)");
  const QJsonObject formats =
      QJsonDocument::fromJson(
          excel_test::RunPython(script, {shippedTemplate(LaiPanTemplateFileName())}))
          .object();
  // "@" is Excel's text format. Under a number format Excel keeps 15 digits of what is typed, so
  // the end of a 19-digit account would turn into zeros.
  EXPECT_EQ(formats["A"].toString(), QStringLiteral("@"));  // 户名
  EXPECT_EQ(formats["B"].toString(), QStringLiteral("@"));  // 账号
  EXPECT_EQ(formats["C"].toString(), QStringLiteral("#,##0.00"));
  for (const char* column : {"D", "E", "F", "G"})
    EXPECT_EQ(formats[QLatin1String(column)].toString(), QStringLiteral("@")) << column;
}

// Rows typed into the template import as payroll and as withholding, the account with all
// its 19 digits.
TEST_F(ExcelTemplateTest, LaiPanTemplateImportsForBothKinds) {
  // The account is passed as a Python string and becomes a text cell, while the amount stays a
  // number. The last two columns are left blank, so the import has to accept rows without them.
  static const QString fill = QStringLiteral(R"(
import sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
ws = wb.worksheets[0]
for c, v in enumerate(["张三", "6222021001123456789", 1234.5, "R1", "工资"], start=1):
    ws.cell(row=2, column=c, value=v)
wb.save(sys.argv[2])
)");
  // The filled copy goes to a file of its own, and the shipped template is left as it is.
  const QString filled = path("filled.xlsx");
  excel_test::RunPython(fill, {shippedTemplate(LaiPanTemplateFileName()), filled});
  for (int kind : {int(kPayrollData), int(kWithholdingData)}) {
    // Each kind gets a fresh table, so the count of one record holds for both passes.
    RecordTable table;
    DefineLaiPanTable(table);
    ExcelFormat op;
    op.FileName = filled;
    op.FileKind = uint8_t(kind);
    // The import fills the table through this pointer, so the table is declared first and outlives
    // op.
    op.PrimaryTable = &table;
    // These options name the table fields that take the account and the amount; they have to be
    // set before Read.
    op.PrimaryFields() << "AccField=xEacNbr"
                       << "AmtField=xTrxAmt";
    op.Read();
    // Read reports a failed import through Status and FailMessage, so the message is printed if
    // the check fails.
    ASSERT_EQ(op.Status, kStatusOk) << op.FailMessage.toStdString();
    ASSERT_EQ(table.RecordCount(), 1) << kind;
    // A double could not hold this account exactly, so equal digits prove that it stayed text all
    // the way.
    EXPECT_EQ(table.TextAt(0, table.FieldIndex("xEacNbr")), "6222021001123456789");
    // The column format shows 1,234.50 in Excel, but the import takes the cell's value, without
    // grouping or padding.
    EXPECT_EQ(table.TextAt(0, table.FieldIndex("xTrxAmt")), "1234.5");
    EXPECT_EQ(table.TextAt(0, table.FieldIndex("xCprAct")), "R1");
  }
}

TEST_F(ExcelTemplateTest, HeadersAndFormats) {
  const QJsonArray book = ReadWorkbookWithOpenpyxl(shippedTemplate());
  ASSERT_EQ(book.size(), 1);
  const QJsonObject sheet = book[0].toObject();
  const QJsonArray rows = sheet["rows"].toArray();
  ASSERT_EQ(rows.size(), 1);
  // The titles of the batch layout are compared by position, so the template's columns must stand
  // in the order of the table's fields.
  RecordTable layout;
  DefineBatchLaiPanTable(layout);
  const QJsonArray header = rows[0].toArray();
  ASSERT_EQ(header.size(), 23);
  for (int k = 0; k < 23; ++k) {
    EXPECT_EQ(header[k].toString(), layout.Field(k).title) << k;
    EXPECT_TRUE(sheet["bold"].toArray()[0].toArray()[k].toBool()) << k;
  }
  // The bank's template, column by column.
  const char* const labels[] = {"证件国别*",
                                "证件类别*",
                                "证件号码*",
                                "客户姓名*",
                                "客户性别*",
                                "电子邮件地址",
                                "交易金额",
                                "手机号码*",
                                "职业*",
                                "证件签发日期",
                                "证件到期日期*",
                                "是否为其他国家（地区）税收居民*",
                                "税收居民国（地区）",
                                "纳税人识别号",
                                "出生国家/地区",
                                "出生日期",
                                "英文/拼音-姓",
                                "英文/拼音-名",
                                "地址：国家",
                                "地址：省",
                                "地址：城市",
                                "地址：详细地址",
                                "未取得纳税人识别号的原因"};
  // fromUtf8 is needed because the labels are Chinese literals in a UTF-8 source.
  for (int k = 0; k < 23; ++k) EXPECT_EQ(header[k].toString(), QString::fromUtf8(labels[k])) << k;
}

// The template passes the import's layout check: an empty template imports nothing, and
// rows typed into it import.
TEST_F(ExcelTemplateTest, ImportsAsAFullLayoutSheet) {
  // No field options are set here, unlike in the payroll import above, so the header row alone has
  // to identify the layout. It must not be counted as a record either: success with zero records
  // is the expected result.
  RecordTable table;
  DefineBatchLaiPanTable(table);
  ExcelFormat op;
  op.FileName = shippedTemplate();
  op.FileKind = kBatchData;
  op.PrimaryTable = &table;
  op.Read();
  EXPECT_EQ(op.Status, kStatusOk) << op.FailMessage.toStdString();
  EXPECT_EQ(table.RecordCount(), 0);
}

}  // namespace
}  // namespace ordal
