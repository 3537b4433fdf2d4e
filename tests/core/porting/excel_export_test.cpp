/*
 * Exports record tables to .xlsx with ExcelFormat and checks the cells, formats and column widths
 * that come out. Records go into a table as GBK text, the fixture runs a writer over one or two
 * tables, and openpyxl then reads the saved file into JSON, so the writer is judged by a reader
 * that shares none of its code. The last test closes the loop with ExcelFormat's own Read(). The
 * progress object is shared by the exports within a test, so a cancel set for one has to be
 * cleared before the next.
 */
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

#include "datafiles/port_file_info.h"
#include "datafiles/port_format.h"
#include "excel_fixture.h"
#include "feedback/import_problem.h"
#include "named_command.h"
#include "porting/excel_format.h"
#include "records/layouts.h"
#include "records/record_table.h"
#include "text/gbk.h"

namespace ordal {
namespace {

using excel_test::ExcelTest;
using excel_test::ReadWorkbookWithOpenpyxl;

// Fields left out of values are never set, and the tests rely on that: such text fields must come
// out as empty cells. The table needs its fields defined beforehand, because values are placed by
// field name.
void addRecord(RecordTable& table, const QList<QPair<const char*, QString>>& values) {
  table.Append();
  for (const auto& [name, value] : values) table.SetAsText(table.FieldIndex(name), ToGbk(value));
  table.Post();
}

class ExcelExportTest : public ExcelTest {
 protected:
  // Each call replaces opr and so destroys the earlier writer. The returned reference is good only
  // until the next call, so check Status and FailMessage before writing again. The tables are
  // passed as bare pointers and stay the caller's; they must live at least through Write().
  ExcelFormat& write(const QString& file, int kind, RecordTable* primary,
                     RecordTable* secondary = nullptr) {
    opr = std::make_unique<ExcelFormat>();
    opr->ProgressDlg = &progress;
    opr->FileName = file;
    opr->FileKind = uint8_t(kind);
    opr->PrimaryTable = primary;
    opr->SecondaryTable = secondary;
    opr->Write();
    return *opr;
  }
  std::unique_ptr<ExcelFormat> opr;
};

// Row 0 is the header, so the first record is at r = 1. The row has to exist, since the index is
// not checked here.
QJsonArray row(const QJsonObject& sheet, int r) { return sheet["rows"].toArray()[r].toArray(); }

TEST_F(ExcelExportTest, PayrollSheet) {
  RecordTable table;
  DefineLaiPanTable(table);
  addRecord(table,
            {{"xEacNam", "张三"}, {"xEacNbr", "6222021234567890123"}, {"xTrxAmt", "1234.5"}});
  addRecord(table,
            {{"xEacNam", "李四"}, {"xEacNbr", "0012"}, {"xTrxAmt", "0.1"}, {"xTrxTxt", "工资"}});
  const QString file = path("out.xlsx");
  ExcelFormat& w = write(file, kPayrollData, &table);
  ASSERT_EQ(w.Status, kStatusOk) << w.FailMessage.toStdString();
  EXPECT_EQ(progress.Title(), QStringLiteral("写入Excel文件"));
  EXPECT_EQ(progress.Caption(), file);
  // Two records were written, and the position ends at 2.
  EXPECT_EQ(progress.Position(), 2);
  // The core asks nobody: the window asks whether to open the workbook.

  const QJsonArray book = ReadWorkbookWithOpenpyxl(file);
  ASSERT_EQ(book.size(), 1);
  const QJsonObject sheet = book[0].toObject();
  EXPECT_EQ(sheet["name"].toString(), QStringLiteral("Sheet1"));
  EXPECT_EQ(row(sheet, 0), (QJsonArray{"户名", "账号", "金额", "参考号", "交易摘要",
                                       "其他行账户开户行", "其他行账户开户地"}));
  // The account has to come back as a string: a cell number is a double, which cannot hold 19
  // digits exactly. The amount is a real number, and the four fields never set are null, not empty
  // strings.
  EXPECT_EQ(row(sheet, 1), (QJsonArray{"张三", "6222021234567890123", 1234.5, QJsonValue(),
                                       QJsonValue(), QJsonValue(), QJsonValue()}));
  // Written as a number, this account would lose its leading zeros and read 12.
  EXPECT_EQ(row(sheet, 2)[1], QJsonValue("0012"));
  EXPECT_EQ(row(sheet, 2)[2], QJsonValue(0.1));
  EXPECT_EQ(row(sheet, 2)[4], QJsonValue("工资"));
  // Index 1 is the first record's row. "@" is Excel's text format, which keeps name and account
  // from being treated as numbers if the cell is edited later.
  const QJsonArray formats = sheet["formats"].toArray()[1].toArray();
  EXPECT_EQ(formats[0], QJsonValue("@"));
  EXPECT_EQ(formats[1], QJsonValue("@"));
  EXPECT_EQ(formats[2], QJsonValue("#,##0.00"));
  for (const auto& b : sheet["bold"].toArray()[0].toArray()) EXPECT_TRUE(b.toBool());
  EXPECT_FALSE(sheet["bold"].toArray()[1].toArray()[0].toBool());
  // The last cell of the last record has no value, yet it still gets its border.
  EXPECT_EQ(sheet["borders"].toArray()[2].toArray()[6], QJsonValue("thin"));
  // Widths fit the contents: the 19-digit account is wider than its title.
  EXPECT_GE(sheet["widths"].toObject()["B"].toDouble(), 19.0);
}

// A column is as wide as its widest value shown, whatever the order of the values: a minus
// sign widens a smaller amount, and a name of two-byte characters counts twice.
TEST_F(ExcelExportTest, WidthsFitTheWidestValueInAnyOrder) {
  // Writes a fresh payroll table to its own file and returns the widths keyed by column letter: A
  // is the name, C the amount.
  auto widthsOf = [&](const QString& file, const QList<QPair<QString, QString>>& rows) {
    RecordTable table;
    DefineLaiPanTable(table);
    for (const auto& [name, amount] : rows)
      addRecord(table, {{"xEacNam", name}, {"xEacNbr", "1"}, {"xTrxAmt", amount}});
    EXPECT_EQ(write(file, kPayrollData, &table).Status, kStatusOk);
    return ReadWorkbookWithOpenpyxl(file)[0].toObject()["widths"].toObject();
  };
  // The widest values sit in the middle, so neither the first nor the last row can decide the
  // width by luck. In A, five two-byte characters count 10 against 8 for "abcdefgh"; in C,
  // "-998.00" takes 7 characters against 6 for "999.00".
  const QJsonObject mixed =
      widthsOf(path("mixed.xlsx"), {{"ab", "999"}, {"王五六七八", "-998"}, {"abcdefgh", "5"}});
  const QJsonObject widest = widthsOf(path("widest.xlsx"), {{"王五六七八", "-998"}});
  // Nine plain letters are more characters than the five Chinese ones but take less room, 9
  // against 10. A width taken from the character count would fail the comparison for A below.
  const QJsonObject narrow = widthsOf(path("narrow.xlsx"), {{"abcdefghi", "999"}});
  EXPECT_EQ(mixed["A"], widest["A"]);
  EXPECT_EQ(mixed["C"], widest["C"]);
  EXPECT_GT(widest["C"].toDouble(), narrow["C"].toDouble());
  EXPECT_GT(widest["A"].toDouble(), narrow["A"].toDouble());
  // "1,000.00" is wider still: the thousands separator counts.
  const QJsonObject thousand =
      widthsOf(path("thousand.xlsx"), {{"a", "-998"}, {"b", "1000"}, {"c", "-10"}});
  // "1,000.00" has 8 characters and "-998.00" has 7, though both come from four typed characters.
  EXPECT_GT(thousand["C"].toDouble(), widest["C"].toDouble());
}

TEST_F(ExcelExportTest, ReturnSheetsSucceededAndFailed) {
  RecordTable succeeded;
  DefineHuiPanTable(succeeded, true);
  addRecord(succeeded, {{"zEacNam", "甲"}, {"zEacNbr", "1"}, {"zTrxAmt", "10"}});
  RecordTable failedReturn;
  DefineHuiPanTable(failedReturn, false);
  const QString file = path("ret.xlsx");
  // Layout C without zCprAmt: the field map carries the amount in 原始金额.
  RecordTable failedNoCpr;
  // Copies the failed layout field by field, so the order and definitions of the remaining fields
  // stay the same.
  for (int i = 0; i < failedReturn.FieldCount(); ++i)
    if (failedReturn.Field(i).name != "zCprAmt") failedNoCpr.AddField(failedReturn.Field(i));
  failedNoCpr.Open();
  addRecord(failedNoCpr,
            {{"zEacNam", "乙"}, {"zEacNbr", "2"}, {"zTrxAmt", "20.25"}, {"zErrTxt", "户名不符"}});
  ExcelFormat& w = write(file, kPayrollReturn, &succeeded, &failedNoCpr);
  ASSERT_EQ(w.Status, kStatusOk) << w.FailMessage.toStdString();

  const QJsonArray book = ReadWorkbookWithOpenpyxl(file);
  ASSERT_EQ(book.size(), 2);
  const QJsonObject s = book[0].toObject(), f = book[1].toObject();
  EXPECT_EQ(s["name"].toString(), QStringLiteral("成功"));
  EXPECT_EQ(f["name"].toString(), QStringLiteral("失败"));
  EXPECT_EQ(row(s, 1)[2], QJsonValue(10));
  EXPECT_EQ(row(f, 0), (QJsonArray{"户名", "账号", "成功金额", "原始金额", "参考号", "错误信息",
                                   "交易摘要", "其他行账户开户行", "其他行账户开户地"}));
  // With no zCprAmt in the table, zTrxAmt's 20.25 moves to the original amount column and the
  // succeeded amount is written as 0. When both fields exist, zTrxAmt fills column 2 and zCprAmt
  // column 3, as AbsentTableLeavesItsSheetEmpty shows.
  EXPECT_EQ(row(f, 1)[2], QJsonValue(0));
  EXPECT_EQ(row(f, 1)[3], QJsonValue(20.25));
  EXPECT_EQ(row(f, 1)[5], QJsonValue("户名不符"));
  EXPECT_EQ(f["formats"].toArray()[1].toArray()[2], QJsonValue("#,##0.00"));
}

TEST_F(ExcelExportTest, BatchAndBatchReturn) {
  RecordTable batch;
  DefineBatchLaiPanTable(batch);
  addRecord(batch, {{"XCNRCOD", "CHN"},
                    {"XCTFIDC", "11010119900307123X"},
                    {"XCLTNAM", "张三"},
                    {"XTRXAMT", "12.3456"},
                    {"XISUDAT", "20200101"},
                    {"XVALDAT", "0"}});
  const QString file = path("batch.xlsx");
  ASSERT_EQ(write(file, kBatchData, &batch).Status, kStatusOk);
  const QJsonObject sheet = ReadWorkbookWithOpenpyxl(file)[0].toObject();
  EXPECT_EQ(row(sheet, 0).size(), 23);
  EXPECT_EQ(row(sheet, 0)[11], QJsonValue("是否为其他国家（地区）税收居民*"));
  EXPECT_EQ(row(sheet, 1)[2], QJsonValue("11010119900307123X"));
  // The two-decimal display used for payroll amounts must not cost digits: here the cell keeps all
  // four decimals.
  EXPECT_EQ(row(sheet, 1)[6], QJsonValue(12.3456));
  // Dates are written as plain numbers in General format, so 20200101 shows without thousands
  // separators. A date of "0" stays 0 and does not become blank.
  EXPECT_EQ(row(sheet, 1)[9], QJsonValue(20200101));
  EXPECT_EQ(row(sheet, 1)[10], QJsonValue(0));
  EXPECT_EQ(sheet["formats"].toArray()[1].toArray()[9], QJsonValue("General"));

  // ok gets its fields but no records, which differs from passing no table: its sheet still has a
  // header row.
  RecordTable ok, bad;
  DefineBatchHuiPanTable(ok, true);
  DefineBatchHuiPanTable(bad, false);
  addRecord(bad, {{"zCltNam", "李四"}, {"zErrTxt", "证件号码错"}});
  const QString ret = path("bret.xlsx");
  ASSERT_EQ(write(ret, kBatchReturn, &ok, &bad).Status, kStatusOk);
  const QJsonArray book = ReadWorkbookWithOpenpyxl(ret);
  ASSERT_EQ(book.size(), 2);
  EXPECT_EQ(book[0].toObject()["rows"].toArray().size(), 1);  // the header alone
  EXPECT_EQ(row(book[1].toObject(), 1)[0], QJsonValue("李四"));
}

// A table left out keeps its sheet, unnamed and empty, as a new workbook has it.
TEST_F(ExcelExportTest, AbsentTableLeavesItsSheetEmpty) {
  RecordTable failed;
  DefineHuiPanTable(failed, false);
  addRecord(failed, {{"zEacNam", "乙"}, {"zTrxAmt", "1"}, {"zCprAmt", "2"}});
  const QString file = path("fail_only.xlsx");
  ASSERT_EQ(write(file, kPayrollReturn, nullptr, &failed).Status, kStatusOk);
  const QJsonArray book = ReadWorkbookWithOpenpyxl(file);
  ASSERT_EQ(book.size(), 2);
  // The failed records stay on the second sheet; they don't move up into the place of the missing
  // table.
  EXPECT_EQ(book[0].toObject()["name"].toString(), QStringLiteral("Sheet1"));
  EXPECT_EQ(book[1].toObject()["name"].toString(), QStringLiteral("失败"));
  EXPECT_EQ(row(book[1].toObject(), 1)[2], QJsonValue(1));
  EXPECT_EQ(row(book[1].toObject(), 1)[3], QJsonValue(2));
}

// A cancelled or failed export leaves the earlier file as it was.
TEST_F(ExcelExportTest, CancelOrFailureKeepsTheOldFile) {
  RecordTable table;
  DefineLaiPanTable(table);
  for (int i = 0; i < 5; ++i) addRecord(table, {{"xEacNam", "A"}, {"xTrxAmt", "1"}});
  const QString file = path("old.xlsx");
  QFile old(file);
  ASSERT_TRUE(old.open(QIODevice::WriteOnly));
  old.write("old content");
  // Closing flushes the buffered bytes to disk before the export runs, and lets the same QFile be
  // reopened for reading below.
  old.close();

  progress.CancelAfterMessages(3);
  ExcelFormat& w = write(file, kPayrollData, &table);
  EXPECT_EQ(w.Status, kStatusCancelled);
  ASSERT_TRUE(old.open(QIODevice::ReadOnly));
  EXPECT_EQ(old.readAll(), QByteArray("old content"));
  old.close();

  // Takes back the cancel set above, so that the next writes can end in a failure of their own and
  // not in kStatusCancelled.
  progress.CancelAfterMessages(-1);
  ExcelFormat& bad = write(path("no/such/folder/x.xlsx"), kPayrollData, &table);
  EXPECT_EQ(bad.Status, kStatusFailed);
  EXPECT_TRUE(bad.FailMessage.startsWith(QStringLiteral("无法写入文件 ")))
      << bad.FailMessage.toStdString();

  // This call destroys the writer that bad refers to, so the checks on bad have to come first.
  ExcelFormat& kind = write(file, int(kKindUndecided), &table);
  EXPECT_EQ(kind.Status, kStatusFailed);
  EXPECT_EQ(kind.FailMessage, QStringLiteral("该文件类型不支持写入Excel文件."));
}

TEST_F(ExcelExportTest, ExportAsksForTheWorkbook) {
  const PortCommand& command = NamedCommand("miToExcel");
  for (uint8_t kind : {uint8_t(kPayrollData), uint8_t(kPayrollReturn), uint8_t(kBatchReturn)})
    EXPECT_FALSE(AsksForReturnFiles(command, kind));
  PortFileInfo asked = PortFileInfoFor(command);
  EXPECT_EQ(asked.Title, QStringLiteral("写入Excel文件"));
  EXPECT_EQ(asked.ForRead, 0);
  EXPECT_EQ(asked.DefaultExt, QStringLiteral(".xls"));
  EXPECT_EQ(asked.Filter, QStringLiteral("Excel文件(*.xlsx)|*.xlsx|Excel文件(*.xls)|*.xls"));
  EXPECT_TRUE(command.OffersToOpen);
  asked.FileName = path("chosen.xlsx");
  // The chosen name must travel from the answered file info through the settings into the new
  // writer. Nothing is written here.
  EXPECT_EQ(ExcelFormat::Port().NewWriter(kPayrollData, SettingsFrom(command, asked))->FileName,
            path("chosen.xlsx"));
}

// There is no .xls writer: an .xls name never gets xlsx content (the window offers .xlsx
// instead), and a writer handed an .xls name refuses it.
TEST_F(ExcelExportTest, XlsNameIsRefused) {
  // Handed an .xls name directly, the export fails and writes nothing.
  RecordTable table;
  DefineLaiPanTable(table);
  addRecord(table, {{"xEacNam", "张三"}, {"xEacNbr", "1"}, {"xTrxAmt", "1"}});
  ExcelFormat& w = write(path("direct.xls"), kPayrollData, &table);
  EXPECT_EQ(w.Status, kStatusFailed);
  EXPECT_EQ(w.FailMessage, QStringLiteral("无法写入文件 %1: 不能写入.xls格式的文件，请改用.xlsx")
                               .arg(path("direct.xls")));
  // The refusal has to come before any file is created, not even an empty one.
  EXPECT_FALSE(QFile::exists(path("direct.xls")));
}

// What we write, we read back as it was.
TEST_F(ExcelExportTest, RoundTrip) {
  RecordTable table;
  DefineLaiPanTable(table);
  addRecord(table,
            {{"xEacNam", "张三"}, {"xEacNbr", "00123"}, {"xTrxAmt", "0.07"}, {"xEacBnk", "某行"}});
  // Characters XML cannot carry travel escaped, and a literal escape stays literal.
  addRecord(table, {{"xEacNam", "王五"},
                    {"xEacNbr", "7"},
                    {"xTrxAmt", "1"},
                    {"xEacBnk", QStringLiteral("a\x01"
                                               "b\tc_x0041_")}});
  addRecord(table, {{"xEacNam", "李四"}, {"xEacNbr", "456"}, {"xTrxAmt", "12345678.9"}});
  const QString file = path("trip.xlsx");
  ASSERT_EQ(write(file, kPayrollData, &table).Status, kStatusOk);
  RecordTable back;
  DefineLaiPanTable(back);
  ExcelFormat reader;
  reader.ProgressDlg = &progress;
  reader.FileName = file;
  reader.FileKind = kPayrollData;
  reader.PrimaryTable = &back;
  // The reader is told which fields hold the account and the amount; the writer needed no such
  // lines.
  reader.PrimaryFields() << "AccField=xEacNbr"
                         << "AmtField=xTrxAmt";
  reader.Read();
  ASSERT_EQ(reader.Status, kStatusOk) << reader.FailMessage.toStdString();
  ASSERT_EQ(back.RecordCount(), 3);
  // A tab inside a value comes back as a blank, and the import says so.
  const int bank = table.FieldIndex("xEacBnk");
  // Compares every field, the unset ones included, as the bytes the tables hold. Only the bank
  // field of the second record may differ, by its tab. A literal "_x0041_" read as an escape would
  // come back as "A". The string is split after \x01 because the hex escape would otherwise take
  // in the b that follows.
  for (int r = 0; r < 3; ++r)
    for (int f = 0; f < table.FieldCount(); ++f)
      EXPECT_EQ(back.TextAt(r, f), r == 1 && f == bank ? QByteArray("a\x01"
                                                                    "b c_x0041_")
                                                       : table.TextAt(r, f))
          << r << " " << f;
  ASSERT_EQ(reader.Report.Problems().size(), 1u);
  EXPECT_EQ(reader.Report.Problems()[0].severity, ProblemSeverity::Warning);
  // F is the sixth column, the bank field, and row 3 is the second record, since sheet rows count
  // from 1 and the header takes the first.
  EXPECT_EQ(reader.Report.Problems()[0].where.place, QStringLiteral("F3"));
  // 0.07 + 1 + 12345678.9 = 12345679.97, to the last cent.
  EXPECT_EQ(reader.AmountTotal, Currency::Parse("12345679.97"));
  ReadWorkbookWithOpenpyxl(file);  // and openpyxl opens it
}

}  // namespace
}  // namespace ordal
