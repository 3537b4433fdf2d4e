/*
 * Reads and answers a file pair, a one-line summary (M.ttl) with its details (M.dat), and compares
 * the stored records, findings and written bytes. summaryRecord and detailRecord fix the byte
 * offsets; pair writes both files and returns only the summary's path, from which the format finds
 * the details. import reads through a staging table, so the fixture's records change only after a
 * successful read. The answer test fills the succeeded and failed tables by hand before it writes.
 */
#include "porting/mobile_format.h"

#include <QDate>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "datafiles/port_file_info.h"
#include "datafiles/port_format.h"
#include "datafiles/staged_import.h"
#include "feedback/import_problem.h"
#include "feedback/import_report.h"
#include "feedback/scripted_progress.h"
#include "format_fixture.h"
#include "named_command.h"
#include "records/code_tables.h"
#include "records/layouts.h"
#include "records/record_table.h"
#include "text/gbk.h"
#include "text_bytes.h"

namespace ordal {
namespace {

// With a one-byte type the count starts at byte 23 (5+5+1+1+11), the amount at 31 and the run of
// 22 zeros at 45, where an answer carries its own count and amount.
QByteArray summaryRecord(const QByteArray& type, const QByteArray& count,
                         const QByteArray& amount) {
  return "00000" + QByteArray("77777") + "0" + type + QByteArray(11, ' ') +
         count.rightJustified(8, '0') + amount.rightJustified(14, '0') + QByteArray(22, '0') +
         "20100228" + QByteArray(16, ' ');
}

// The widths are 11, 2, 21 and 12 bytes, then the flag at byte 46. They count GBK bytes, so 深圳分公司
// fills ten of the eleven bytes for the name.
QByteArray detailRecord(const QByteArray& name, const QByteArray& bank, const QByteArray& account,
                        const QByteArray& amount, char flag = 'X') {
  QByteArray r = name.leftJustified(11, ' ') + bank + account.leftJustified(21, ' ') +
                 amount.rightJustified(12, ' ') + flag;
  // Justifying pads but does not cut, so a value that is too long shows up here as a wrong size
  // instead of shifting the later fields unnoticed.
  EXPECT_EQ(r.size(), 47);
  return r;
}

class SzydFileTest : public FormatFixture {
 protected:
  QString pair(const QByteArray& type, const QByteArray& count, const QByteArray& amount,
               const QList<QByteArray>& details) {
    // The details are joined without a closing line end, so the last record must be readable
    // without one.
    writeBytes(path("M.ttl"), summaryRecord(type, count, amount) + "\r\n");
    writeBytes(path("M.dat"), details.join("\r\n"));
    return path("M.ttl");
  }

  // As the windows import: into a staging table, stored (replacing the records) on success.
  uint8_t import(const QString& file, uint8_t kind) {
    StagedImport staged(data);
    MobileFormat opr;
    opr.FileKind = kind;
    opr.PrimaryTable = &staged.Table();
    opr.FileName = file;
    opr.Read();
    // The reader ends with this call, so its results are copied out first, for a failed read too.
    failMessage = opr.FailMessage;
    header = opr.HeaderValues();
    report = opr.Report;
    // A failed read, or one that took no record, leaves the fixture's records as they were.
    if (opr.Status == kStatusOk && !staged.Table().IsEmpty())
      staged.StoreInto(data, opr.ClearExisting);
    return opr.Status;
  }

  QByteArray text(int row, const char* field) const {
    return data.TextAt(row, data.FieldIndex(field));
  }

  QString failMessage;
  ordal::HeaderValues header;
  ImportReport report;
};

TEST_F(SzydFileTest, ImportTakesTheNameAsTextTooAndTestsWithholdingOnly) {
  // Count and sum agree with the details (10.5 + 20 = 30.5), so the type "0" alone decides: the
  // same file is refused as withholding and read as payroll.
  const QString file = pair("0", "2", "30.5",
                            {detailRecord(g("中国移动"), "09", "100200300", "10.5"),
                             detailRecord(g("深圳分公司"), "03", "400500", "20")});
  EXPECT_EQ(import(file, kWithholdingData), kStatusFailed);
  EXPECT_EQ(failMessage, u("该文件不是深圳移动代扣来盘文件."));
  ASSERT_EQ(import(file, kPayrollData), kStatusOk) << failMessage.toStdString();
  ASSERT_EQ(data.RecordCount(), 2);
  EXPECT_EQ(text(0, "xEacNam"), g("中国移动"));
  EXPECT_EQ(text(0, "xTrxTxt"), g("中国移动"));
  EXPECT_EQ(text(1, "xEacNam"), g("深圳分公司"));
  EXPECT_EQ(text(1, "xEacNbr"), "400500");
  EXPECT_EQ(text(1, "xEacBnk"), g("中国银行"));
  EXPECT_EQ(header.Value("CnvNbr"), "77777");
  EXPECT_EQ(header.Value("Month"), "02");

  const QString withholding = pair("1", "1", "10.5", {detailRecord("A", "09", "1", "10.5")});
  EXPECT_EQ(import(withholding, kWithholdingData), kStatusOk) << failMessage.toStdString();
}

TEST_F(SzydFileTest, DetailsAreCheckedAtTheirOwnOffsets) {
  // The Kovra flag position (45) holds the last amount digit here; the flag is byte 46.
  const QString file = pair(
      "1", "2", "3", {detailRecord("A", "09", "1", "1"), detailRecord("B", "09", "2", "2", 'Y')});
  ASSERT_EQ(import(file, kWithholdingData), kStatusOk) << failMessage.toStdString();
  // The refused record still counts towards the totals: 1 + 2 matches the summary's 3, so the read
  // succeeds although only A is stored.
  ASSERT_EQ(report.Problems().size(), 1u);
  const ImportProblem& flag = report.Problems()[0];
  EXPECT_EQ(flag.severity, ProblemSeverity::Error);
  EXPECT_EQ(flag.message, u("明细文件第2行\"扣款标志\"字段错误: Y"));
  EXPECT_EQ(flag.where.place, u("第2行"));
  EXPECT_EQ(flag.where.source, QStringLiteral("M.dat"));
  ASSERT_EQ(data.RecordCount(), 1);
  EXPECT_EQ(text(0, "xEacNam"), "A");
  EXPECT_EQ(text(0, "xTrxTxt"), "A");
  // A sum that is off by 0.01 fails the whole file instead of giving a finding for one line.
  const QString sums = pair("1", "2", "3.01",
                            {detailRecord("A", "09", "1", "1"), detailRecord("B", "09", "2", "2")});
  EXPECT_EQ(import(sums, kWithholdingData), kStatusFailed);
  EXPECT_EQ(failMessage, u("汇总文件中金额(3.01)与明细文件中总金额(3.00)不符."));
}

TEST_F(SzydFileTest, AnswerWritesTheFlagAtByte46) {
  const QString file =
      pair("1", "2", "30",
           {detailRecord(g("甲"), "09", "11", "10"), detailRecord(g("乙"), "09", "22", "20")});
  // 乙 succeeded and 甲 failed, yet the answer keeps the order of the original file, with 甲 first.
  succeeded.Append();
  succeeded.SetAsText(succeeded.FieldIndex("zEacNam"), g("乙"));
  succeeded.SetAsText(succeeded.FieldIndex("zEacNbr"), "22");
  succeeded.SetAsCurrency(succeeded.FieldIndex("zTrxAmt"), Currency::FromUnits(20));
  succeeded.Post();
  failed.Append();
  failed.SetAsText(failed.FieldIndex("zEacNam"), g("甲"));
  failed.SetAsText(failed.FieldIndex("zEacNbr"), "11");
  failed.SetAsCurrency(failed.FieldIndex("zCprAmt"), Currency::FromUnits(10));
  failed.SetAsText(failed.FieldIndex("zErrTxt"), "(E000005)");
  failed.Post();
  MobileFormat opr;
  opr.FileKind = kPayrollReturn;
  opr.PrimaryTable = &succeeded;
  opr.SecondaryTable = &failed;
  opr.FileName = file;
  opr.Write();
  ASSERT_EQ(opr.Status, kStatusOk) << opr.FailMessage.toStdString();
  EXPECT_EQ(readBytes(path("M_H.dat")), detailRecord(g("甲"), "09", "11", "10", 'E') + "\r\n" +
                                            detailRecord(g("乙"), "09", "22", "20", 'Y') + "\r\n");
  const QByteArray summary = readBytes(path("M_H.ttl"));
  // Eight bytes of count and fourteen of amount hold the succeeded record alone: 乙's 20, without
  // 甲's 10.
  EXPECT_EQ(summary.mid(45, 22), QByteArray("00000001") + "00000000000020");
}

TEST_F(SzydFileTest, DialogsNameTheMobileFiles) {
  QStringList titles;
  for (const char* name : {"miSZYDTo", "miToSZYD"}) {
    const PortCommand& command = NamedCommand(name);
    EXPECT_FALSE(AsksForReturnFiles(command, kPayrollReturn));
    PortFileInfo info = PortFileInfoFor(command);
    titles << info.Title + QLatin1Char(' ') + info.Filter + QLatin1Char(' ') +
                  QString::number(info.Option);
    info.FileName = QStringLiteral("/x/M.ttl");
    // The cast gives null for an operation of another type, so it checks that the command's
    // direction leads to this format both ways.
    const auto op =
        command.Direction == PortDirection::Import
            ? MobileFormat::Port().NewReader(kPayrollData, SettingsFrom(command, info))
            : MobileFormat::Port().NewWriter(kPayrollReturn, SettingsFrom(command, info));
    EXPECT_NE(dynamic_cast<MobileFormat*>(op.get()), nullptr);
    EXPECT_EQ(op->FileName, QStringLiteral("/x/M.ttl"));
  }
  EXPECT_EQ(titles, QStringList({u("读取深圳移动来盘文件 Kovra汇总文件(*.ttl)|*.ttl 999"),
                                 u("选择原始深圳移动来盘文件 Kovra汇总文件(*.ttl)|*.ttl 999")}));
}

}  // namespace
}  // namespace ordal
