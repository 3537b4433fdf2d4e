#include <QFile>
#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

#include "excel_fixture.h"
#include "porting/excel_file.h"
#include "porting/excel_template.h"
#include "records/layouts.h"
#include "records/record_table.h"

namespace ordal {
namespace {

using excel_test::ExcelTest;
using excel_test::ReadWorkbookWithOpenpyxl;

QString shippedTemplate() {
  return QStringLiteral(ORDAL_SOURCE_DIR "/data/") + BatchTemplateFileName();
}

QByteArray contentOf(const QString& file) {
  QFile f(file);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class ExcelTemplateTest : public ExcelTest {};

// The shipped template is what our generator writes. ORDAL_WRITE_TEMPLATE=<file> writes it
// there instead of a scratch file (that is how data/批量开户导入模板.xlsx is made).
TEST_F(ExcelTemplateTest, ShippedFileIsTheGeneratorsOutput) {
  const QString target = qEnvironmentVariableIsSet("ORDAL_WRITE_TEMPLATE")
                             ? qEnvironmentVariable("ORDAL_WRITE_TEMPLATE")
                             : path(BatchTemplateFileName());
  WriteBatchTemplate(target);
  const QByteArray once = contentOf(target);
  WriteBatchTemplate(path("again.xlsx"));
  EXPECT_EQ(contentOf(path("again.xlsx")), once);
  EXPECT_EQ(contentOf(shippedTemplate()), once);
}

TEST_F(ExcelTemplateTest, HeadersAndFormats) {
  const QJsonArray book = ReadWorkbookWithOpenpyxl(shippedTemplate());
  ASSERT_EQ(book.size(), 1);
  const QJsonObject sheet = book[0].toObject();
  const QJsonArray rows = sheet["rows"].toArray();
  ASSERT_EQ(rows.size(), 1);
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
  for (int k = 0; k < 23; ++k) EXPECT_EQ(header[k].toString(), QString::fromUtf8(labels[k])) << k;
}

// The template passes the import's layout check: an empty template imports nothing, and
// rows typed into it import.
TEST_F(ExcelTemplateTest, ImportsAsAFullLayoutSheet) {
  RecordTable table;
  DefineBatchLaiPanTable(table);
  TExcelFileOpr op;
  op.FileName = shippedTemplate();
  op.FileKind = kBatchData;
  op.PrimaryTable = &table;
  op.Read();
  EXPECT_EQ(op.Status, kStatusOk) << op.FailMessage.toStdString();
  EXPECT_EQ(table.RecordCount(), 0);
  EXPECT_TRUE(prompter.ShownTexts().isEmpty());
}

}  // namespace
}  // namespace ordal
