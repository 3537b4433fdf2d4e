// Kovra pairs saved by old editors end with the end-of-file byte 0x1A: it is no line, no
// record and no value.
#include <QDate>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "porting/kovra_file.h"
#include "records/code_tables.h"
#include "records/layouts.h"
#include "records/record_table.h"
#include "text/gbk.h"
#include "ui/scripted_progress.h"
#include "ui/scripted_prompter.h"

namespace ordal {
namespace {

// The literals are UTF-8 while the tables and files hold GBK, so text is converted before it is
// written or compared. 张三 becomes four bytes, and the fixed columns count bytes.
QByteArray g(const char* s) { return ToGbk(QString::fromUtf8(s)); }

const QByteArray kEof(1, '\x1A');

// A file that cannot be opened gives a text that no test expects, so an answer that was never
// written cannot pass for an empty one.
QByteArray readBytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// A failed ASSERT leaves this helper but not the test that called it.
void writeBytes(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  ASSERT_EQ(f.write(bytes), bytes.size());
}

QByteArray detailRecord(const QByteArray& name, const QByteArray& account, const QByteArray& amount,
                        char flag = 'X') {
  // 10 + 2 + 21 + 12 + 1 = 46 bytes with the flag last. Justifying pads but does not cut, so a
  // value wider than its column would shift what follows.
  return name.leftJustified(10, ' ') + "09" + account.leftJustified(21, ' ') +
         amount.rightJustified(12, ' ') + flag;
}

class KovraEndOfFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetProgressDialog(&progress);
    SetPrompter(&prompter);
    LoadCodeTablesFrom(QStringLiteral(ORDAL_SOURCE_DIR "/data/Param.ini"));
    ASSERT_TRUE(dir.isValid());
    DefineLaiPanTable(data);
    DefineHuiPanTable(succeeded, true);
    DefineHuiPanTable(failed, false);
  }
  // The dialogs set in SetUp are members of this fixture, so they are unset before those members
  // are destroyed.
  void TearDown() override {
    SetProgressDialog(nullptr);
    SetPrompter(nullptr);
    ResetCodeTables();
  }

  QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
  QString folder() const { return dir.path() + QLatin1Char('/'); }

  // Reading fills `data`; writing takes the bank's records from `succeeded` and `failed` and the
  // source pair from `fileName`, so the source files must still be there when the answer is made.
  uint8_t run(uint8_t form, const QString& fileName, bool reading) {
    TKovraTextFileOpr opr;
    opr.KovraForm = form;
    opr.FileKind = reading ? kPayrollData : kPayrollReturn;
    opr.PrimaryTable = reading ? &data : &succeeded;
    opr.SecondaryTable = reading ? nullptr : &failed;
    opr.FileName = fileName;
    if (reading)
      opr.Read();
    else
      opr.Write();
    failMessage = opr.FailMessage;
    return opr.Status;
  }

  void addSucceeded(const QByteArray& name, const QByteArray& account, const char* amount) {
    succeeded.Append();
    succeeded.SetAsText(succeeded.FieldIndex("zEacNam"), name);
    succeeded.SetAsText(succeeded.FieldIndex("zEacNbr"), account);
    succeeded.SetAsCurrency(succeeded.FieldIndex("zTrxAmt"), Currency::Parse(amount));
    succeeded.Post();
  }

  ScriptedProgress progress;
  ScriptedPrompter prompter;
  QTemporaryDir dir;
  RecordTable data, succeeded, failed;
  QString failMessage;
};

TEST_F(KovraEndOfFileTest, FixedPairImportsAndAnswers) {
  // The count of 2 lies at offset 23, the amount at 31, the answer's count at 45 and its amount at
  // 53; 10.5 + 20 gives the 30.5 stated here.
  const QByteArray summary =
      "00000543210"
      "0" +
      QByteArray(11, ' ') + "00000002" + QByteArray("30.5").rightJustified(14, '0') +
      QByteArray(22, '0') + "20090315" + QByteArray(16, ' ');
  ASSERT_EQ(summary.size(), 91);
  writeBytes(path("PAY.ttl"), summary + "\r\n" + kEof);
  writeBytes(path("PAY.dat"), detailRecord(g("张三"), "1001", "10.5") + "\r\n" +
                                  detailRecord(g("李四"), "1002", "20") + "\r\n" + kEof);
  ASSERT_EQ(run(kKovraFixed, path("PAY.ttl"), true), kStatusOk) << failMessage.toStdString();
  ASSERT_EQ(data.RecordCount(), 2);
  EXPECT_EQ(data.TextAt(1, 0), g("李四"));

  addSucceeded(g("张三"), "1001", "10.5");
  addSucceeded(g("李四"), "1002", "20");
  ASSERT_EQ(run(kKovraFixed, path("PAY.ttl"), false), kStatusOk) << failMessage.toStdString();
  // Each record comes back with its flag turned from X to Y, and the 0x1A is not copied as a third
  // line.
  EXPECT_EQ(readBytes(path("PAY_H.dat")), detailRecord(g("张三"), "1001", "10.5", 'Y') + "\r\n" +
                                              detailRecord(g("李四"), "1002", "20", 'Y') + "\r\n");
  EXPECT_EQ(readBytes(path("PAY_H.ttl")).mid(45, 8), "00000002");
}

TEST_F(KovraEndOfFileTest, VariablePairImportsAndAnswers) {
  // The text ends with a separator, so the 0x1A stands exactly where a twelfth value would be, the
  // place where the answer puts its date.
  const QByteArray head = "0001|SZ|12345|X|ACR|Y|2|30.5|0|0|2009-03-15|";
  writeBytes(path("Head.txt"), head + kEof);
  writeBytes(path("Data.txt"), g("张三|09|1001|10.5|0|X\r\n李四|09|1002|20|0|X\r\n") + kEof);
  ASSERT_EQ(run(kKovraVariable, folder(), true), kStatusOk) << failMessage.toStdString();
  ASSERT_EQ(data.RecordCount(), 2);

  addSucceeded(g("张三"), "1001", "10.5");
  addSucceeded(g("李四"), "1002", "20");
  ASSERT_EQ(run(kKovraVariable, folder(), false), kStatusOk) << failMessage.toStdString();
  EXPECT_EQ(readBytes(path("Data_H.txt")), g("张三|09|1001|10.5|10.5|Y\r\n李四|09|1002|20|20|Y"));
  EXPECT_EQ(readBytes(path("Head_H.txt")),
            "0001|SZ|12345|X|ACR|Y|2|30.5|2|30.5|2009-03-15|" +
                QDate::currentDate().toString("yyyy-MM-dd").toLatin1() + "\r\n");
}

}  // namespace
}  // namespace ordal
