/*
 * Checks what ExcelFormat makes of real workbooks: the records it adds to a RecordTable, the
 * totals it keeps and the findings it puts in its Report. A test describes a sheet as a JSON
 * array, has Python write it into a temporary folder and passes the path to read(), which sets up
 * a new ExcelFormat and runs it into the table the test then inspects. Payroll and batch account
 * sheets share this path but differ in table layout and file kind. Records stay in the table
 * between reads, so a test that reads repeatedly clears it or counts on what is there.
 */
#include <QDir>
#include <QFile>
#include <QJsonArray>

#include <limits>
#include <random>

#include <gtest/gtest.h>

#include "datafiles/port_file_info.h"
#include "datafiles/port_format.h"
#include "datafiles/staged_import.h"
#include "excel_fixture.h"
#include "feedback/import_problem.h"
#include "named_command.h"
#include "porting/excel_format.h"
#include "porting/excel_workbook.h"
#include "records/layouts.h"
#include "records/record_table.h"
#include "records/round_amount.h"
#include "text/gbk.h"

namespace ordal {
namespace {

using excel_test::ExcelTest;
using excel_test::OneSheet;
using excel_test::WriteWorkbookWithOpenpyxl;

QJsonArray payrollHeader() {
  return {"户名", "账号", "金额", "参考号", "交易摘要", "其他行账户开户行", "其他行账户开户地"};
}

// Sheet rows 2 to 6 hold five payments, of which rows 2, 5 and 6 are imported: 1234.50 + 0.30 +
// 1.01 = 1235.81. Several tests expect this total and name cells such as B2 or C6, so a change
// here moves their expectations too. A row shorter than the header leaves its remaining cells
// empty.
QJsonArray payrollRows() {
  return {payrollHeader(),
          QJsonArray{"张三", "6225-0000 1111", 1234.5, "R1"},
          QJsonArray{"李四", "62250002"},                         // no amount: filtered
          QJsonArray{"王五", "62250003", 0},                      // zero: filtered
          QJsonArray{"赵六，钱", 62250004, 0.30000000000000004},  // account and amount as numbers
          QJsonArray{"A", "6225A", "1.005", QJsonValue(), "工资"}};  // amount as text
}

class ExcelImportTest : public ExcelTest {
 protected:
  // The base comes first: it points the configuration at the temporary folder, copies the settings
  // and code tables there and resets what was loaded before, so that nothing of the previous
  // test's configuration is used.
  void SetUp() override {
    ExcelTest::SetUp();
    DefineLaiPanTable(table);
  }

  // Reads `file` into `table` as a document of `kind` would.
  ExcelFormat& read(const QString& file, int kind = kPayrollData, int startRow = 2,
                    int startCol = 1) {
    // A new reader keeps the status, totals and findings of an earlier read out of this one. It
    // also destroys the earlier reader, so a reference returned by a previous call, or a pointer
    // from findingAt(), must not be used after the next read.
    opr = std::make_unique<ExcelFormat>();
    opr->ProgressDlg = &progress;
    opr->FileName = file;
    opr->FileKind = uint8_t(kind);
    opr->PrimaryTable = &table;
    opr->StartRow = startRow;
    opr->StartCol = startCol;
    // A batch sheet binds the amount field alone, a payroll sheet the account as well. The kinds
    // that the reader refuses take the payroll branch, so their refusal comes from the kind and
    // not from a lacking field.
    if (kind == kBatchData) {
      opr->PrimaryFields() << "AmtField=xTrxAmt";
    } else {
      opr->PrimaryFields() << "AccField=xEacNbr"
                           << "AmtField=xTrxAmt";
    }
    // The outcome is left in Status and FailMessage and is not checked here, because several tests
    // expect a refusal or a cancel.
    opr->Read();
    return *opr;
  }

  // Gives the bytes as the table stores them. Chinese text is in GBK, so tests compare ASCII
  // values directly and pass the rest through FromGbk().
  QByteArray text(int row, const char* field) const {
    return table.TextAt(row, table.FieldIndex(field));
  }

  // "place severity" of every finding, in the order found.
  QStringList findings() const {
    QStringList list;
    for (const ImportProblem& p : opr->Report.Problems())
      list << p.where.place + u' ' + SeverityName(p.severity);
    return list;
  }
  // The first finding at that cell, or null when there is none.
  const ImportProblem* findingAt(const QString& place) const {
    for (const ImportProblem& p : opr->Report.Problems())
      if (p.where.place == place) return &p;
    return nullptr;
  }

  // Declared before the reader, which holds a pointer to it: members are destroyed in reverse
  // order, so the reader goes first.
  RecordTable table;
  std::unique_ptr<ExcelFormat> opr;
};

TEST_F(ExcelImportTest, PayrollSheetWithDefaults) {
  const QString file = path("pay.xlsx");
  WriteWorkbookWithOpenpyxl(file, OneSheet(payrollRows()));
  ExcelFormat& r = read(file);
  ASSERT_EQ(r.Status, kStatusOk) << r.FailMessage.toStdString();
  ASSERT_EQ(table.RecordCount(), 3);
  EXPECT_EQ(FromGbk(text(0, "xEacNam")), QStringLiteral("张三"));
  EXPECT_EQ(text(0, "xEacNbr"), "622500001111");
  EXPECT_EQ(text(0, "xTrxAmt"), "1234.5");
  EXPECT_EQ(text(0, "xCprAct"), "R1");
  // Record 1 is sheet row 5, because rows 3 and 4 were left out. The full-width comma in the name
  // becomes a full stop, which is the A5 warning.
  EXPECT_EQ(FromGbk(text(1, "xEacNam")), QStringLiteral("赵六.钱"));
  EXPECT_EQ(text(1, "xEacNbr"), "62250004");
  EXPECT_EQ(text(1, "xTrxAmt"), "0.3");
  // The text "1.005" is rounded half up to 1.01 and reported at C6. The number cell
  // 0.30000000000000004 of row 5 becomes 0.3 without a finding, since those digits lie beyond what
  // the workbook shows.
  EXPECT_EQ(text(2, "xTrxAmt"), "1.01");
  EXPECT_EQ(FromGbk(text(2, "xTrxTxt")), QStringLiteral("工资"));
  EXPECT_TRUE(table.IsNullAt(2, table.FieldIndex("xCprAct")));
  EXPECT_EQ(r.AmountTotal, Currency::Parse("1235.81"));
  // Counts the five rows below the header, taken or not; the report splits them into three taken
  // and two left out.
  EXPECT_EQ(r.RecordTotal, 5);
  EXPECT_EQ(progress.Title(), QStringLiteral("从Excel文件读取"));
  EXPECT_EQ(progress.Caption(), file);
  // Nobody is asked anything: every change and every row left out is a finding.
  EXPECT_EQ(findings(), QStringList({"B2 warning", "C3 left-out", "C4 left-out", "A5 warning",
                                     "B6 warning", "C6 warning"}));
  EXPECT_EQ(findingAt("B2")->value, QStringLiteral("6225-0000 1111"));
  EXPECT_EQ(findingAt("B2")->after, QStringLiteral("622500001111"));
  EXPECT_EQ(findingAt("A5")->after, QStringLiteral("赵六.钱"));
  EXPECT_EQ(findingAt("C6")->after, QStringLiteral("1.01"));
  EXPECT_EQ(findingAt("C3")->where.column, QStringLiteral("金额"));
  EXPECT_EQ(r.Report.TakenRecords(), 3);
  EXPECT_EQ(r.Report.TakenAmount(), Currency::Parse("1235.81"));
  EXPECT_EQ(r.Report.LeftOutRows(), 2);
}

// A number cell holds a double: its amount is the number as the workbook shows it (15
// significant digits), rounded once to two decimals, halves away from zero. 0.01495 and
// 2.34499999 are 0.01 and 2.34 as the clerk reads them, never a cent more through a second
// rounding; 1.055 is 1.06. The expected amounts come from Python's decimal module.
TEST_F(ExcelImportTest, AmountsFromNumberCellsAreTheCellsValue) {
  std::vector<double> values = {
      0.01495, 1234.28495, -0.04495, 17.17495, 1.00495, 2.34499999,  0.12345,         12345.67895,
      0.03125, 1.005,      2.675,    1.055,    0.00615, 99999.99995, 1234567.8912345, 0.1 + 0.2};
  // The fixed seed repeats the same values on each run, so a failure can be reproduced.
  std::mt19937_64 gen(20261231);
  // Divided by 100000 below, this gives amounts from 0.00001 to 999999.99999. Their five decimals
  // leave three digits past the cent for the rounding to decide on.
  std::uniform_int_distribution<int64_t> dist(1, 99999999999);
  for (int i = 0; i < 200; ++i) values.push_back(double(dist(gen)) / 100000.0);
  QJsonArray rows{payrollHeader()};
  for (double v : values) rows.append(QJsonArray{"A", "1", v});
  const QString file = path("amounts.xlsx");
  WriteWorkbookWithOpenpyxl(file, OneSheet(rows));
  ExcelFormat& r = read(file);
  ASSERT_EQ(r.Status, kStatusOk) << r.FailMessage.toStdString();
  QJsonArray asDoubles;
  for (double v : values) asDoubles.append(v);
  // The expected amounts take the same two steps: 15 significant digits first, then a decimal
  // rounding. The double 1.005 lies slightly below that number and would round to 1.00 by its
  // binary value, but '%.15g' gives "1.005" and so 1.01.
  const QJsonArray rounded =
      QJsonDocument::fromJson(
          excel_test::RunPython(
              QStringLiteral("import json, sys\n"
                             "from decimal import Decimal, ROUND_HALF_UP\n"
                             "print(json.dumps([str(Decimal('%.15g' % v).quantize(Decimal('0.01'), "
                             "ROUND_HALF_UP)) for v in json.loads(sys.argv[1])]))"),
              {QString::fromUtf8(QJsonDocument(asDoubles).toJson(QJsonDocument::Compact))}))
          .array();
  // If Python failed, the array is empty and the test stops here, before the lookups below go past
  // its end.
  ASSERT_EQ(rounded.size(), qsizetype(values.size()));
  auto oracle = [&](size_t i) {
    return Currency::Parse(rounded[qsizetype(i)].toString().toLatin1());
  };
  // Maps a record's row to the index of its value. The third value, -0.04495, is not imported, so
  // record 2 belongs to values[3], and from there on the two numberings differ.
  std::vector<int> kept;
  Currency total;
  for (size_t i = 0; i < values.size(); ++i) {
    const Currency expected = oracle(i);
    if (expected.raw() <= 0) continue;  // nothing or a negative amount pays nobody
    kept.push_back(int(i));
    total += expected;
  }
  ASSERT_EQ(table.RecordCount(), int(kept.size()));
  const int amount = table.FieldIndex("xTrxAmt");
  for (int row = 0; row < int(kept.size()); ++row)
    EXPECT_EQ(table.CurrencyAt(row, amount).ToText(), oracle(size_t(kept[size_t(row)])).ToText())
        << QString::number(values[size_t(kept[size_t(row)])], 'g', 17).toStdString();
  // The total is the sum of the rounded amounts, not the rounded sum of the cells; the two can
  // differ by cents.
  EXPECT_EQ(r.AmountTotal.ToText(), total.ToText());
}

// The older binary workbooks, and workbooks whose name does not tell their format.
TEST_F(ExcelImportTest, XlsWorkbooksAndMisnamedFiles) {
  // Two contents under three names: a true .xls, an .xlsx named .xls and an .xls named .xlsx. The
  // reader has to tell the format from the content, as the extension is wrong for two of them.
  const QString xls = path("pay.xls");
  excel_test::WriteXlsWorkbook(xls, QStringLiteral("工资"), payrollRows());
  const QString xlsxNamedXls = path("really_xlsx.xls");
  WriteWorkbookWithOpenpyxl(xlsxNamedXls, OneSheet(payrollRows()));
  const QString xlsNamedXlsx = path("really_xls.xlsx");
  ASSERT_TRUE(QFile::copy(xls, xlsNamedXlsx));
  for (const QString& file : {xls, xlsxNamedXls, xlsNamedXlsx}) {
    // A read adds to what the table holds; without this the second file would end with six
    // records.
    table.Clear();
    ExcelFormat& r = read(file);
    ASSERT_EQ(r.Status, kStatusOk) << file.toStdString() << ": " << r.FailMessage.toStdString();
    ASSERT_EQ(table.RecordCount(), 3) << file.toStdString();
    EXPECT_EQ(FromGbk(text(0, "xEacNam")), QStringLiteral("张三"));
    EXPECT_EQ(text(0, "xEacNbr"), "622500001111");
    EXPECT_EQ(text(1, "xEacNbr"), "62250004");
    EXPECT_EQ(text(1, "xTrxAmt"), "0.3");
    EXPECT_EQ(r.AmountTotal, Currency::Parse("1235.81"));
    EXPECT_EQ(r.Report.LeftOutRows(), 2) << file.toStdString();
  }
}

TEST_F(ExcelImportTest, ChosenRowAndColumn) {
  const QString file = path("pay.xlsx");
  // The header starts in C1, so names are in column C, accounts in D and amounts in E, and the
  // import must start at column 3.
  WriteWorkbookWithOpenpyxl(file, OneSheet(payrollRows(), 1, 3));
  // Through the dialog: row 2, column 3, existing data cleared.
  table.Append();
  // An old record that must outlast the choice of clearing and the read itself, and go when the
  // new ones are stored.
  table.SetAsText(0, "old");
  table.SetAsText(2, "5");
  table.Post();
  const PortCommand& command = NamedCommand("miExcelTo");
  PortFileInfo info = PortFileInfoFor(command);
  EXPECT_EQ(info.Title, QStringLiteral("读取Excel文件"));
  EXPECT_EQ(info.Filter, QStringLiteral("Excel文件(*.xlsx)|*.xlsx|Excel文件(*.xls)|*.xls"));
  EXPECT_EQ(info.DefaultExt, QStringLiteral(".xls"));
  EXPECT_EQ(info.ForRead, 1);
  EXPECT_TRUE(IsRowColumnMode(info));
  info.FileName = file;
  info.StartRow = 2;
  info.StartCol = 3;
  info.ClearData = true;
  const std::unique_ptr<FileFormat> reader =
      ExcelFormat::Port().NewReader(kPayrollData, SettingsFrom(command, info));
  // The port hands out the base type. The cast to a reference throws if it made another kind of
  // reader, which fails the test.
  auto& op = dynamic_cast<ExcelFormat&>(*reader);
  EXPECT_EQ(op.FileName, file);
  EXPECT_EQ(op.StartRow, 2);
  EXPECT_EQ(op.StartCol, 3);
  // Choosing to clear changes nothing yet: the records go when the new ones are stored.
  EXPECT_TRUE(op.ClearExisting);
  EXPECT_EQ(table.RecordCount(), 1);
  // The read fills a staged table instead of the real one. The real table therefore still has its
  // one record after Read().
  StagedImport staged(table);
  op.PrimaryTable = &staged.Table();
  op.Read();
  ASSERT_EQ(op.Status, kStatusOk) << op.FailMessage.toStdString();
  EXPECT_EQ(table.RecordCount(), 1);
  // With ClearExisting set, the old record is replaced: the count goes from 1 to 3, where adding
  // would give 4.
  staged.StoreInto(table, op.ClearExisting);
  ASSERT_EQ(table.RecordCount(), 3);
  EXPECT_EQ(text(0, "xEacNbr"), "622500001111");
  EXPECT_EQ(op.AmountTotal, Currency::Parse("1235.81"));
}

// An undecided kind is refused by Read(), as OtherKindsAreRefused shows, so a caller has to set
// FileKind first. The start row and column already suit a sheet with its header in row 1.
TEST_F(ExcelImportTest, ConstructionDefaults) {
  ExcelFormat op;
  op.ProgressDlg = &progress;
  EXPECT_EQ(op.StartRow, 2);
  EXPECT_EQ(op.StartCol, 1);
  EXPECT_EQ(op.FileKind, kKindUndecided);
}

// A bad value is an error finding at its cell: the row stays out, every other row is read.
TEST_F(ExcelImportTest, BadValuesAreErrorsAtTheirCellAndTheRestIsRead) {
  struct Case {
    QJsonArray row;
    const char* place;
    QString messagePart;
  };
  // In turn: a character outside GBK, a text that is no number, a negative amount, a name of 32
  // two-byte characters (64 bytes) and an account in a number cell. The last has 16 digits, one
  // more than the 15 a workbook keeps of a number, so its message asks for text format. A negative
  // amount is an error, unlike zero, which is merely left out.
  const Case cases[] = {
      {QJsonArray{"\U0001F600张", "1", 1}, "A3", QStringLiteral("U+1F600")},
      {QJsonArray{"B", "1", "abc"}, "C3", QStringLiteral("\"abc\"")},
      {QJsonArray{"B", "1", -3}, "C3", QStringLiteral("金额必须大于0")},
      {QJsonArray{QStringLiteral("名").repeated(32), "1", 1}, "A3", QStringLiteral("不能截断")},
      {QJsonArray{"B", 1234567890123456.0, 1}, "B3", QStringLiteral("文本格式")},
  };
  for (const Case& c : cases) {
    const QString file = path("bad.xlsx");
    // If writing the new workbook fails, the previous case's file must not be read in its place.
    QFile::remove(file);
    WriteWorkbookWithOpenpyxl(
        file, OneSheet({payrollHeader(), QJsonArray{"A", "1", 2}, c.row, QJsonArray{"C", "2", 3}}));
    table.Clear();
    ExcelFormat& r = read(file);
    ASSERT_EQ(r.Status, kStatusOk) << c.place << r.FailMessage.toStdString();
    EXPECT_EQ(table.RecordCount(), 2) << c.place;
    // The bad row is sheet row 3, between two good ones. Record 1 being "C" shows that reading
    // went on after it and that no half-filled record was left between them.
    EXPECT_EQ(text(1, "xEacNam"), "C");
    EXPECT_EQ(findings(), QStringList(QLatin1String(c.place) + QStringLiteral(" error")));
    ASSERT_NE(findingAt(QLatin1String(c.place)), nullptr);
    EXPECT_TRUE(findingAt(QLatin1String(c.place))->message.contains(c.messagePart))
        << findingAt(QLatin1String(c.place))->message.toStdString();
    EXPECT_EQ(r.Report.ErrorRows(), 1);
    EXPECT_EQ(r.Report.TakenRecords(), 2);
  }
}

// Eight bad rows are eight findings of one read, not eight rounds.
TEST_F(ExcelImportTest, EveryBadRowOfASheetAtOnce) {
  // Appended, not braced: a braced list of one array is that array's copy to some compilers.
  QJsonArray rows;
  rows.append(payrollHeader());
  // Sheet rows 2 to 9 have amounts from "x0" to "x7", none of them a number; the good row is row
  // 10.
  for (int i = 0; i < 8; ++i) rows.append(QJsonArray{"A", "1", QStringLiteral("x%1").arg(i)});
  rows.append(QJsonArray{"B", "2", 5});
  const QString file = path("eight.xlsx");
  WriteWorkbookWithOpenpyxl(file, OneSheet(rows));
  ExcelFormat& r = read(file);
  ASSERT_EQ(r.Status, kStatusOk);
  EXPECT_EQ(r.Report.ErrorRows(), 8);
  EXPECT_EQ(table.RecordCount(), 1);
  // Rows with errors have their own count and are not among the rows left out, which stays at 0.
  EXPECT_EQ(r.Report.Summary(),
            QStringLiteral("可导入 1 笔，合计 5.00；错误 8 笔；警告 0 笔；未导入 0 行"));
}

TEST_F(ExcelImportTest, WorkbookOpenElsewhereIsRefused) {
  const QString file = path("book.xlsx");
  WriteWorkbookWithOpenpyxl(file, OneSheet(payrollRows()));
  // The names of the lock files that Excel and LibreOffice put beside a workbook while it is open.
  // An empty file is enough, so it is the presence of the name that counts.
  for (const QString& lock : {QStringLiteral("~$book.xlsx"), QStringLiteral(".~lock.book.xlsx#")}) {
    QFile f(path(lock));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    ExcelFormat& r = read(file);
    EXPECT_EQ(r.Status, kStatusFailed);
    EXPECT_EQ(progress.Status(), QStringLiteral("该文件已经打开，请先关闭."));
    EXPECT_EQ(table.RecordCount(), 0);
    QFile::remove(path(lock));
  }
  // With both lock files gone the same workbook reads well, so the refusals came from the locks
  // and not from its content.
  EXPECT_EQ(read(file).Status, kStatusOk);
}

TEST_F(ExcelImportTest, OtherKindsAreRefused) {
  const QString file = path("book.xlsx");
  WriteWorkbookWithOpenpyxl(file, OneSheet(payrollRows()));
  // The workbook is a valid payroll sheet throughout, so nothing but the kind can cause the
  // refusal.
  for (int kind : {int(kPayrollReturn), int(kBatchReturn), int(kKindUndecided)}) {
    ExcelFormat& r = read(file, kind);
    EXPECT_EQ(r.Status, kStatusFailed);
    EXPECT_EQ(r.FailMessage, QStringLiteral("该文件类型不支持从Excel文件读取."));
  }
}

TEST_F(ExcelImportTest, CancelLeavesTheTable) {
  const QString file = path("pay.xlsx");
  WriteWorkbookWithOpenpyxl(file, OneSheet(payrollRows()));
  // The scripted dialog cancels during the read. No StagedImport stands between reader and table
  // here, so the reader itself must leave no partial records.
  progress.CancelAfterMessages(2);
  ExcelFormat& r = read(file);
  EXPECT_EQ(r.Status, kStatusCancelled);
  EXPECT_EQ(table.RecordCount(), 0);
}

// Damaged or foreign files are refused with the workbook's message and change nothing.
TEST_F(ExcelImportTest, DamagedWorkbooksAreRefused) {
  const QString good = path("good.xlsx");
  WriteWorkbookWithOpenpyxl(good, OneSheet(payrollRows()));
  QFile goodFile(good);
  ASSERT_TRUE(goodFile.open(QIODevice::ReadOnly));
  const QByteArray bytes = goodFile.readAll();
  goodFile.close();

  QByteArray flipped = bytes;
  // Inside the compressed data of an early part: the checksum or the inflater objects.
  for (int i = 200; i < 260; ++i) flipped[i] = char(flipped[i] ^ 0x5A);
  // Starts with the signature of a compound file, the container of .xls workbooks, but the rest of
  // its header is filler. Recognising the signature must not be taken for a readable workbook.
  const QByteArray compound =
      QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + QByteArray(600, 'x');
  const QString xls = path("good.xls");
  excel_test::WriteXlsWorkbook(xls, QStringLiteral("S"), payrollRows());
  QFile xlsFile(xls);
  ASSERT_TRUE(xlsFile.open(QIODevice::ReadOnly));
  const QByteArray xlsBytes = xlsFile.readAll();
  xlsFile.close();
  // A compound file's header keeps the number of its first directory sector here, low byte first.
  QByteArray badSector = xlsBytes;
  badSector[0x30] = char(0x7F);  // the directory's sector lies beyond the file
  const QList<QPair<QString, QByteArray>> made = {
      {"truncated.xls", xlsBytes.left(1000)},
      {"bad_directory.xls", badSector},
      {"truncated.xlsx", bytes.left(bytes.size() / 2)},
      {"flipped.xlsx", flipped},
      {"empty.xlsx", QByteArray()},
      {"compound.xls", compound},
  };
  QStringList files;
  for (const auto& [name, content] : made) {
    QFile f(path(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
    f.close();
    files << path(name);
  }
  for (const QString& name :
       QDir(QStringLiteral(ORDAL_TEST_ERRORS_DIR "/excel"))
           .entryList({QStringLiteral("*.xlsx"), QStringLiteral("*.xls")}, QDir::Files))
    files << QStringLiteral(ORDAL_TEST_ERRORS_DIR "/excel/") + name;
  // Six files are made above, so at least ten must come from the folder. A missing or empty folder
  // gives an empty list without an error, and the test would otherwise pass without reading those
  // files.
  ASSERT_GE(files.size(), 16);
  for (const QString& file : files) {
    table.Clear();
    ExcelFormat& r = read(file);
    EXPECT_EQ(r.Status, kStatusFailed) << file.toStdString();
    // One message serves whatever is damaged, and it depends on the file's path.
    EXPECT_EQ(r.FailMessage, DamagedWorkbookMessage(file)) << file.toStdString();
    EXPECT_EQ(table.RecordCount(), 0);
  }
}

// A large sheet, its rows taken while the rest of it is read: rows written out of order, a
// cell written twice, or damage far down give exactly what the whole sheet gives, and a
// damaged sheet leaves no finding and no record behind.
TEST_F(ExcelImportTest, RowsTakenWhileTheSheetIsReadAreTheWholeSheets) {
  // Writes the parts of a small .xlsx by hand, so that the XML can hold what a workbook library
  // would not write. "row 5 last" moves one row behind all others; "a cell again" ends with a
  // second row 7 that gives A7 a new name; "in place" has that name in row 7 from the start;
  // "damaged" adds row 12001 with the unknown cell type "zz". Any other variant gives the plain
  // sheet. Rows whose number ends in 5 have no amount, and each 97th account has a hyphen.
  const QString script = QStringLiteral(R"(
import sys, zipfile
out, variant = sys.argv[1:3]
ns = 'xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"'
rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
rels = '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
def cell(ref, text):
    return '<c r="%s" t="inlineStr"><is><t>%s</t></is></c>' % (ref, text)
rows = {1: ''.join(cell(c + '1', t) for c, t in zip('ABC', ['户名', '账号', '金额']))}
for r in range(2, 12001):
    name = '后来的' if variant == 'in place' and r == 7 else '名%d' % r
    amount = '' if r % 10 == 5 else '<c r="C%d"><v>%d.%02d</v></c>' % (r, r, r % 100)
    account = ('6225-%08d' if r % 97 == 0 else '6225%08d') % r
    rows[r] = cell('A%d' % r, name) + cell('B%d' % r, account) + amount
order = sorted(rows)
if variant == 'row 5 last':
    order = [r for r in order if r != 5] + [5]
data = ''.join('<row r="%d">%s</row>' % (r, rows[r]) for r in order)
if variant == 'a cell again':
    data += '<row r="7">' + cell('A7', '后来的') + '</row>'
if variant == 'damaged':
    data += '<row r="12001"><c r="A12001" t="zz"><v>1</v></c></row>'
parts = {
 "_rels/.rels": rels + '<Relationship Id="a" Type="' + rel + 'officeDocument" Target="xl/workbook.xml"/></Relationships>',
 "xl/workbook.xml": '<workbook ' + ns + '><sheets><sheet name="S" sheetId="1" r:id="w"/></sheets></workbook>',
 "xl/_rels/workbook.xml.rels": rels + '<Relationship Id="w" Type="' + rel + 'worksheet" Target="worksheets/sheet1.xml"/></Relationships>',
 "xl/worksheets/sheet1.xml": '<worksheet ' + ns + '><sheetData>' + data + '</sheetData></worksheet>',
}
with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as z:
    for k, v in parts.items():
        z.writestr(k, v.encode("utf-8"))
)");
  // Every record's name, account and amount, and every finding with its message.
  auto outcome = [&](const char* variant) {
    // The variant names both the file and the script's choice, so the message expected for the
    // damaged workbook must use the path damaged.xlsx.
    const QString file = path(QStringLiteral("%1.xlsx").arg(QLatin1String(variant)));
    excel_test::RunPython(script, {file, QLatin1String(variant)});
    table.Clear();
    ExcelFormat& r = read(file);
    QStringList lines{QString::number(r.Status) + u' ' + r.FailMessage};
    for (int i = 0; i < table.RecordCount(); ++i)
      lines << FromGbk(text(i, "xEacNam")) + u' ' + QString::fromLatin1(text(i, "xEacNbr")) + u' ' +
                   QString::fromLatin1(text(i, "xTrxAmt"));
    for (const ImportProblem& p : r.Report.Problems())
      lines << p.where.place + u' ' + SeverityName(p.severity) + u' ' + p.message;
    return lines;
  };
  // Rows 2 to 12000 are 11999, of which 1200 end in 5 and have no amount, leaving 10799 records.
  // Of the 123 rows divisible by 97, 12 also end in 5; these give no account warning because they
  // are left out, hence 111. The first line is the status.
  const QStringList inOrder = outcome("in order");
  // The rows but those without an amount, which are left out; a warning for each account
  // written with a hyphen.
  ASSERT_EQ(inOrder.size(), 1 + 10799 + 1200 + 111);
  EXPECT_EQ(inOrder[0], QString::number(kStatusOk) + u' ');
  EXPECT_EQ(inOrder[1], QStringLiteral("名2 622500000002 2.02"));
  EXPECT_TRUE(inOrder.contains(QStringLiteral("C5 left-out 第5行金额为空，未导入.")));
  // Lists are compared with their order. Row 5 has no amount and comes last in the file, yet its
  // finding must still stand before those of the later rows.
  EXPECT_EQ(outcome("row 5 last"), inOrder);
  const QStringList inPlace = outcome("in place");
  EXPECT_EQ(inPlace[5], QStringLiteral("后来的 622500000007 7.07"));
  EXPECT_EQ(outcome("a cell again"), inPlace);
  const QString damaged = path("damaged.xlsx");
  // The damage comes after 11999 readable rows, yet the status line is all that remains.
  EXPECT_EQ(outcome("damaged"),
            QStringList{QString::number(kStatusFailed) + u' ' + DamagedWorkbookMessage(damaged)});
}

// ---- batch account opening ----

QJsonArray batchHeader() {
  // The headings are taken from the layout's first 23 titles, so the sheets follow the layout when
  // a title changes.
  RecordTable layout;
  DefineBatchLaiPanTable(layout);
  QJsonArray header;
  for (int i = 0; i < 23; ++i) header.append(layout.Field(i).title);
  return header;
}

// A complete row of someone who is no tax resident elsewhere.
QJsonArray batchRow(const QString& id = QStringLiteral("11010119900307123X"),
                    const QString& gender = QStringLiteral("M")) {
  // Tests change items by index from 0: 2 is the identity number, 4 the gender, 7 the mobile
  // number, 10 the expiry date and 11 the tax resident flag. With the flag "N", the items from 12
  // on stay empty.
  QJsonArray row{"CHN",        "P01",         id,     "张三",   gender,   "zs@example.com",
                 QJsonValue(), "13800000000", "1-01", 20200101, 20300101, "N"};
  while (row.size() < 23) row.append(QJsonValue());
  return row;
}

// The same person as a tax resident of the United States, every dependent item given.
QJsonArray residentRow() {
  QJsonArray row = batchRow();
  // Replaces items 11 to 22. The last one, the reason for having no taxpayer number, stays empty
  // because item 13 gives the number; having both is an error.
  const QJsonValue tail[] = {"Y",   "USA", "123456", "USA", 19900307,  "ZHANG",
                             "SAN", "USA", "NY",     "NYC", "5th Ave", QJsonValue()};
  for (int i = 0; i < 12; ++i) row[11 + i] = tail[i];
  return row;
}

class ExcelBatchImportTest : public ExcelImportTest {
 protected:
  void SetUp() override {
    // The base's own SetUp, not the payroll one: this table is the batch layout.
    ExcelTest::SetUp();  // NOLINT(bugprone-parent-virtual-call)
    DefineBatchLaiPanTable(table);
  }
  // Like read(), this replaces the reader, so the returned reference holds until the next call.
  ExcelFormat& readBatch(const QJsonArray& rows) {
    const QString file = path("batch.xlsx");
    QFile::remove(file);
    WriteWorkbookWithOpenpyxl(file, OneSheet(rows));
    return read(file, kBatchData);
  }
  // The error findings, for a failing expectation to show.
  std::string errors() const {
    QStringList list;
    for (const ImportProblem& p : opr->Report.Problems())
      if (p.severity == ProblemSeverity::Error) list << p.where.place + u' ' + p.message;
    return list.join(u'\n').toStdString();
  }
};

TEST_F(ExcelBatchImportTest, TemplateSheetImports) {
  QJsonArray header = batchHeader();
  header[0] = "证件国别";  // without its asterisk
  QJsonArray row = batchRow();
  row[12] = QJsonValue();
  QJsonArray resident = residentRow();
  resident[12] = "美国";
  // Without a taxpayer number the reason becomes required, and "A" in the last column supplies it.
  resident[13] = QJsonValue();
  resident[22] = "A";
  ExcelFormat& r = readBatch({header, row, resident});
  ASSERT_EQ(r.Status, kStatusOk) << r.FailMessage.toStdString();
  ASSERT_EQ(table.RecordCount(), 2) << errors();
  EXPECT_EQ(text(0, "XCTFIDC"), "11010119900307123X");
  EXPECT_EQ(text(0, "XISUDAT"), "20200101");
  EXPECT_EQ(text(0, "XOTCFLG"), "N");
  // A batch row without an amount is still imported, whereas a payroll row without one is left
  // out.
  EXPECT_TRUE(table.IsNullAt(0, table.FieldIndex("XTRXAMT")));
  // The sheet says 美国, and the code of that country is stored.
  EXPECT_EQ(text(1, "XFTCCNR"), "USA");
  EXPECT_EQ(text(1, "XBTHDAT"), "19900307");
  EXPECT_EQ(text(1, "XNIDRSN"), "A");
}

TEST_F(ExcelBatchImportTest, ShortLayoutSheet) {
  // The template without the tax resident column, ending at 出生日期.
  QJsonArray header = batchHeader();
  // Taking out the flag moves the later columns one to the left, so the birth date goes from index
  // 15 to 14 and is the last of the 15 columns kept.
  header.removeAt(11);
  while (header.size() > 15) header.removeLast();
  QJsonArray row = batchRow();
  row.removeAt(11);
  row[11] = "美国";
  while (row.size() > 15) row.removeLast();
  row[14] = 19900307;
  ExcelFormat& r = readBatch({header, row});
  ASSERT_EQ(r.Status, kStatusOk) << r.FailMessage.toStdString();
  ASSERT_EQ(table.RecordCount(), 1) << errors();
  // Without the column the flag stays empty, and the rules that depend on "Y" or "N" raise no
  // error although a tax country and a birth date are given.
  EXPECT_EQ(text(0, "XOTCFLG"), "");
  EXPECT_EQ(text(0, "XFTCCNR"), "USA");
  EXPECT_EQ(text(0, "XBTHDAT"), "19900307");
  EXPECT_EQ(text(0, "XLSTNAM"), "");
}

TEST_F(ExcelBatchImportTest, HeaderMismatchImportsNothing) {
  QJsonArray header = batchHeader();
  // One blank heading in the middle fits neither the full nor the short template. The whole file
  // is then refused, instead of giving findings for its rows.
  header[14] = QJsonValue();
  ExcelFormat& r = readBatch({header, batchRow()});
  EXPECT_EQ(r.Status, kStatusFailed);
  EXPECT_EQ(table.RecordCount(), 0);
  EXPECT_EQ(r.FailMessage,
            QStringLiteral("导入文件的格式与指定模板格式不一致，请通过\"下载导入文件模板\"栏位下载"
                           "最新的导入文件格式进行编辑。"));
}

TEST_F(ExcelBatchImportTest, RuleViolationsFailTheImport) {
  struct Case {
    const char* what;
    // Edits a complete non-resident row, or replaces it with the resident one first.
    std::function<void(QJsonArray&)> change;
    QString message;  // empty: the row imports
  };
  // The flag decides which items are required and which are forbidden. For a non-resident a city
  // is an error, but a province is accepted. An expiry date of 0 and a mobile number of blanks
  // count as empty.
  const Case cases[] = {
      {"resident without birth date",
       [](QJsonArray& r) {
         r = residentRow();
         r[15] = QJsonValue();
       },
       QStringLiteral("第3行\"是否为其他国家（地区）税收居民\"为\"是\"时须填写出生日期；请同时检查"
                      "所有带*号的必填项是否已填写。")},
      {"non-resident with a city", [](QJsonArray& r) { r[20] = "NY"; },
       QStringLiteral("第3行\"是否为其他国家（地区）税收居民\"为\"否\"时无须填写地址：城市。")},
      {"non-resident with a province", [](QJsonArray& r) { r[19] = "CA"; }, QString()},
      {"flag written Y:是",
       [](QJsonArray& r) {
         r = residentRow();
         r[11] = "Y:是";
       },
       QString()},
      // The flag as the grid shows it, or its code in lower case, is the same flag.
      {"flag written 是 without birth date",
       [](QJsonArray& r) {
         r = residentRow();
         r[11] = "是";
         r[15] = QJsonValue();
       },
       QStringLiteral("第3行\"是否为其他国家（地区）税收居民\"为\"是\"时须填写出生日期；请同时检查"
                      "所有带*号的必填项是否已填写。")},
      {"flag written y without number or reason",
       [](QJsonArray& r) {
         r = residentRow();
         r[11] = "y";
         r[13] = QJsonValue();
       },
       QStringLiteral("第3行\"纳税人识别号\"为空时须填写未取得纳税人识别号的原因；请同时检查所有带*"
                      "号的必填项是否已填写。")},
      {"flag written Y：是 without birth date",
       [](QJsonArray& r) {
         r = residentRow();
         r[11] = "Y：是";
         r[15] = QJsonValue();
       },
       QStringLiteral("第3行\"是否为其他国家（地区）税收居民\"为\"是\"时须填写出生日期；请同时检查"
                      "所有带*号的必填项是否已填写。")},
      {"flag written 是 with everything",
       [](QJsonArray& r) {
         r = residentRow();
         r[11] = "是";
       },
       QString()},
      {"flag written 否 with a city",
       [](QJsonArray& r) {
         r[11] = "否";
         r[20] = "NY";
       },
       QStringLiteral("第3行\"是否为其他国家（地区）税收居民\"为\"否\"时无须填写地址：城市。")},
      {"resident without number or reason",
       [](QJsonArray& r) {
         r = residentRow();
         r[13] = QJsonValue();
       },
       QStringLiteral("第3行\"纳税人识别号\"为空时须填写未取得纳税人识别号的原因；请同时检查所有带*"
                      "号的必填项是否已填写。")},
      {"resident with number and reason",
       [](QJsonArray& r) {
         r = residentRow();
         r[22] = "A";
       },
       QStringLiteral("第3行\"纳税人识别号\"已填写时，无须填写未取得纳税人识别号的原因。")},
      {"expiry date 0", [](QJsonArray& r) { r[10] = 0; },
       QStringLiteral(
           "第3行的必填项'证件到期日期*'为空，请补充，并检查所有带*号的必填项是否已填写。")},
      {"missing mobile", [](QJsonArray& r) { r[7] = "  "; },
       QStringLiteral("第3行的必填项'手机号码*'为空，请补充，并检查所有带*号的必填项是否已填写。")},
      {"placeholder e-mail", [](QJsonArray& r) { r[5] = "TEST@test.com"; },
       QStringLiteral("第3行\"电子邮件地址\"内容非法，请修正。")},
  };
  for (const Case& c : cases) {
    QJsonArray row = batchRow();
    c.change(row);
    table.Clear();
    // A record from before the import, which must survive in either case: 1 + 2 rows gives 3 when
    // the changed row is accepted, 1 + 1 gives 2 when it is not.
    table.Append();
    table.SetAsText(0, "CHN");
    table.Post();
    ExcelFormat& r = readBatch({batchHeader(), batchRow(), row});
    EXPECT_EQ(r.Status, kStatusOk) << c.what << ": " << r.FailMessage.toStdString();
    if (c.message.isEmpty()) {
      EXPECT_EQ(table.RecordCount(), 3) << c.what;
      for (const ImportProblem& p : r.Report.Problems())
        EXPECT_NE(p.severity, ProblemSeverity::Error) << c.what << ": " << p.message.toStdString();
      continue;
    }
    EXPECT_EQ(table.RecordCount(), 2) << c.what;  // the record from before and row 2
    QStringList errors;
    for (const ImportProblem& p : r.Report.Problems())
      if (p.severity == ProblemSeverity::Error) errors << p.message;
    // Compares the whole list, so a broken rule must give exactly one error and not set off others
    // for the same row.
    EXPECT_EQ(errors, QStringList(c.message)) << c.what;
  }
}

TEST_F(ExcelBatchImportTest, EmptyRowInsideTheSheetIsAMissingItem) {
  QJsonArray header = batchHeader();
  header[0] = "证件国别";
  // The empty array writes no cells, but the row after it still goes to row 4, so row 3 is a gap
  // inside the data. In a batch sheet that is an error, not the end of the data.
  ExcelFormat& r = readBatch({header, batchRow(), QJsonArray{}, batchRow()});
  EXPECT_EQ(r.Status, kStatusOk);
  EXPECT_EQ(table.RecordCount(), 2);
  ASSERT_TRUE(r.Report.HasErrors());
  // Counts rows, not findings: an empty row may lack several required items and is still one.
  EXPECT_EQ(r.Report.ErrorRows(), 1);
  std::vector<ImportProblem> errors;
  for (const ImportProblem& p : r.Report.Problems())
    if (p.severity == ProblemSeverity::Error) errors.push_back(p);
  ASSERT_FALSE(errors.empty());
  // The message quotes the heading as this sheet writes it, here without the asterisk.
  EXPECT_EQ(
      errors[0].message,
      QStringLiteral("第3行的必填项'证件国别'为空，请补充，并检查所有带*号的必填项是否已填写。"));
  EXPECT_EQ(errors[0].where.place, QStringLiteral("A3"));
}

TEST_F(ExcelBatchImportTest, IdentityWarningsKeepTheRow) {
  // The gender follows from the 17th digit of an 18-digit number or the last of a 15-digit one,
  // odd for male. Row 2 has 3 there but says F, a mismatch; row 3 ends in 1 and says M; row 4 has
  // just 10 digits; row 5 has 4 and says f in lower case.
  ExcelFormat& r = readBatch({batchHeader(), batchRow(QStringLiteral("11010119900307123X"), "F"),
                              batchRow(QStringLiteral("110101900307121"), "M"),
                              batchRow(QStringLiteral("1101019003"), "M"),
                              batchRow(QStringLiteral("110101199003071240"), "f")});
  ASSERT_EQ(r.Status, kStatusOk) << r.FailMessage.toStdString();
  EXPECT_EQ(table.RecordCount(), 4);
  QStringList warnings;
  for (const ImportProblem& p : r.Report.Problems())
    if (p.severity == ProblemSeverity::Warning) warnings << p.message;
  EXPECT_TRUE(warnings.contains(QStringLiteral("第2行身份证号码与客户性别不符！")))
      << warnings.join('\n').toStdString();
  EXPECT_TRUE(
      warnings.contains(QStringLiteral("第4行证件号码位数不正确，身份证号码位数为15或18位！")))
      << warnings.join('\n').toStdString();
  // Doubts about an identity number are warnings, so all four rows are imported.
  EXPECT_FALSE(r.Report.HasErrors());
}

}  // namespace
}  // namespace ordal
