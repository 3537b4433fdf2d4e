/*
 * Tests the DBF reader and writer against tables built byte by byte, stored fixtures and the
 * Python package dbfread, so that an error made alike in reading and writing still shows. Imports
 * go through a staging table and reach the document only after a successful read, while findings
 * are collected in a report by record number. Exports are compared as decoded values, raw field
 * bytes and whole files. The last part covers the pair STK1 and STK2, which is opened into two
 * tables and written from them, and the dialog settings from which readers and writers are made.
 * Failure and cancel cases check that the old records or files survive.
 */
#include "porting/dbf_format.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <vector>

#include "datafiles/port_file_info.h"
#include "datafiles/port_format.h"
#include "datafiles/staged_import.h"
#include "dbf_bytes.h"
#include "feedback/import_report.h"
#include "feedback/scripted_progress.h"
#include "import_findings.h"
#include "named_command.h"
#include "porting/dbf_return.h"
#include "records/layouts.h"
#include "records/record_table.h"
#include "text/gbk.h"
#include "text/ordal_error.h"
#include "text_bytes.h"

namespace ordal {
namespace {

// --- tables of an independent writer (dbf_bytes.h) -------------------------------------

using Field = testing::DbfFieldBytes;
using Table = testing::DbfTableBytes;
using testing::DbfBytes;

// The widths fix the sizes checked further down: a record is 1 + 8 + 25 + 13 + 1 = 48 bytes, the
// first being the deletion mark, and the header is 32 + 4 * 32 + 1 = 161 bytes. Changing a width
// here changes those numbers too.
const std::vector<Field> kLayout = {{"CO_NO", 'C', 8, 0},
                                    {"CO_ACNO", 'C', 25, 0},
                                    {"CO_FMAUNT", 'F', 13, 2},
                                    {"CO_CKST", 'C', 1, 0}};

// The assertions need a function returning void, and they leave this helper alone. A failed write
// is reported, but the calling test goes on.
void writeFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  ASSERT_EQ(f.write(bytes), bytes.size());
}

// --- dbfread, the independent reader ---------------------------------------------------

const char kDbfReadScript[] = R"(
import json, sys, dbfread
t = dbfread.DBF(sys.argv[1], encoding='gbk', char_decode_errors='strict')
raw = dbfread.DBF(sys.argv[1], raw=True)
h = t.header
print(json.dumps({
  'header': {'dbversion': h.dbversion, 'year': h.year, 'month': h.month, 'day': h.day,
             'numrecords': h.numrecords, 'headerlen': h.headerlen, 'recordlen': h.recordlen,
             'language_driver': h.language_driver},
  'fields': [[f.name, f.type, f.length, f.decimal_count] for f in t.fields],
  'records': [[r[f.name] for f in t.fields] for r in t],
  'raw': [[r[f.name].hex() for f in t.fields] for r in raw],
}, ensure_ascii=True))
)";

// Runs the script above on one file and returns its JSON output. Strict decoding makes a character
// split in the GBK text raise an exception in Python, which shows here as a nonzero exit code. As
// the function returns a value it can't use ASSERT; after a failure the object is empty and the
// caller's own checks fail as well.
QJsonObject dbfread(const QString& path) {
  QProcess python;
  // With -c the first argument after the script becomes sys.argv[1], so the path needs no quoting,
  // even with blanks or Chinese characters in it.
  python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), u(kDbfReadScript), path});
  const bool finished = python.waitForFinished(60000);
  EXPECT_TRUE(finished) << "python3 did not finish";
  EXPECT_EQ(python.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
  return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
}

// The index counts records that are not marked deleted, since dbfread leaves the deleted ones out
// when it iterates. Values stand in the order of the field descriptors.
QJsonArray row(const QJsonObject& table, int r) {
  return table[QStringLiteral("records")].toArray()[r].toArray();
}

// Undoes the hex form of the script's raw list. Unlike the decoded value it keeps the padding, so
// alignment and fill bytes of a field can be checked.
QByteArray rawValue(const QJsonObject& table, int r, int field) {
  return QByteArray::fromHex(
      table[QStringLiteral("raw")].toArray()[r].toArray()[field].toString().toLatin1());
}

// --- the fixture -----------------------------------------------------------------------

class DbfFileTest : public ::testing::Test {
 protected:
  // The three tables get their fields here, before a test looks up a field by name. The flag of
  // the second call tells the table of succeeded records from that of failed ones.
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    DefineLaiPanTable(data);
    DefineHuiPanTable(succeeded, true);
    DefineHuiPanTable(failed, false);
  }

  QString path(const QString& name) const { return dir.filePath(name); }

  // Appends one payroll record. The amount is given as text and turned into the field's own type
  // by the table, so a test can write it the way a user would.
  void addData(const QByteArray& name, const QByteArray& account, const QByteArray& amount) {
    data.Append();
    data.SetAsText(data.FieldIndex("xEacNam"), name);
    data.SetAsText(data.FieldIndex("xEacNbr"), account);
    data.SetAsText(data.FieldIndex("xTrxAmt"), amount);
    data.Post();
  }

  // An import as the windows run it: read into a staging table, stored into `data` only when
  // the read succeeded (the old records first removed when `clear`).
  void readData(const QString& file, bool clear = false) {
    // The staging table is made for `data`, and the reader sees nothing but the staging table.
    // Whatever Read does before it fails or is cancelled therefore can't reach `data`.
    StagedImport staged(data);
    DbfFormat opr;
    opr.ProgressDlg = &progress;
    opr.FileKind = kPayrollData;
    opr.PrimaryTable = &staged.Table();
    opr.FileName = file;
    opr.Read();
    // The results are copied into the fixture because the reader is gone when this function
    // returns.
    status = opr.Status;
    failMessage = opr.FailMessage;
    amountTotal = opr.AmountTotal;
    nonDigit = opr.NonDigitAccountSeen;
    report = opr.Report;
    // This condition is what protects the document: with `clear` set, storing after a failed read
    // would remove the old records and put an incomplete set in their place.
    if (status == kStatusOk) staged.StoreInto(data, clear);
  }

  // The row is the record's number in the file, counted from 1 and including deleted records, so
  // it can differ from the row in `data`. A finding reads severity|column|message, with the column
  // left empty when the whole record is meant.
  QStringList findingsAt(int row) const { return testing::FindingsAt(report, row); }

  // Every value of the document, as stored.
  QList<QByteArray> snapshot() const {
    // A null is written as a mark of its own, so that a field changing from null to empty text, or
    // back, makes two snapshots differ.
    QList<QByteArray> values;
    for (int r = 0; r < data.RecordCount(); ++r)
      for (int f = 0; f < data.FieldCount(); ++f)
        values << (data.IsNullAt(r, f) ? QByteArray("<null>") : data.TextAt(r, f));
    return values;
  }

  // Writes straight from `data`, with no currency code. The status is returned and not stored in
  // the member `status`, which still belongs to the last read; only the failure message is shared
  // by both.
  uint8_t writeData(const QString& file) {
    DbfFormat opr;
    opr.ProgressDlg = &progress;
    opr.FileKind = kPayrollData;
    opr.PrimaryTable = &data;
    opr.FileName = file;
    opr.Write();
    failMessage = opr.FailMessage;
    return opr.Status;
  }

  QByteArray text(int row, const char* field) const {
    return data.TextAt(row, data.FieldIndex(field));
  }

  // One progress object serves the reads and writes of a test, so a cancel count set on it
  // concerns the runs that follow. Tests that go on to a complete run set the count to -1 first.
  ScriptedProgress progress;
  // The folder is deleted together with its files when the fixture is destroyed, so files of one
  // test are not seen by the next.
  QTemporaryDir dir;
  RecordTable data, succeeded, failed;
  uint8_t status = kStatusOk;
  QString failMessage;
  // Raw values of this type count ten-thousandths: 300.50 is FromRaw(3005000). Totals are compared
  // exactly, without floating point.
  Currency amountTotal;
  bool nonDigit = false;
  ImportReport report;
};

// The message a damaged file must give. It holds the full path as it was handed to the reader.
QString damaged(const QString& file) {
  return u("文件 %1 不是有效的DBF文件，或文件已损坏.").arg(file);
}

// --- reading old-version data tables ---------------------------------------------------

TEST_F(DbfFileTest, ReadsHandWrittenOldTableWithAccountConversions) {
  // One record per rule. A changed account is stored in its new form and gets a warning quoting
  // both forms, while an unchanged one gets no finding, so a silent change fails the test as much
  // as a needless warning.
  const struct {
    const char* account;
    const char* stored;
    const char* finding;  // the warning of the record, empty for none
  } cases[] = {
      // currency suffix 01 dropped, and 06
      {"1234567801", "12345678",
       "warning|账号|账号 \"1234567801\"：旧版文件账号末尾的币种代码已去掉，改为 \"12345678\""},
      {"1234567806", "12345678",
       "warning|账号|账号 \"1234567806\"：旧版文件账号末尾的币种代码已去掉，改为 \"12345678\""},
      {"1234567807", "1234567807", ""},  // 07 is no suffix
      {"123456789012345678", "1234567890123456",
       "warning|账号|账号 \"123456789012345678\"：旧版文件账号末尾的币种代码已去掉，改为 "
       "\"1234567890123456\""},  // 18 keep 16
      {"6225-8801 2345/6789", "6225880123456789",
       "warning|账号|账号 \"6225-8801 2345/6789\"：空格、横线、斜杠已去掉，改为 "
       "\"6225880123456789\""},
      {"12345678901234567", "12345678901234567", ""},  // 17 unchanged
  };
  // The third member lists the deletion marks; left empty, no record is marked.
  Table t{kLayout, {}, {}};
  for (const auto& c : cases) t.records.push_back({g("张三"), c.account, "1", ""});
  writeFile(path("old.dbf"), DbfBytes(t));
  readData(path("old.dbf"));
  ASSERT_EQ(status, kStatusOk) << failMessage.toStdString();
  ASSERT_EQ(data.RecordCount(), int(std::size(cases)));
  // No record is skipped here, so table row i is file record i + 1.
  for (int i = 0; i < int(std::size(cases)); ++i) {
    EXPECT_EQ(text(i, "xEacNbr"), QByteArray(cases[i].stored)) << cases[i].account;
    const QStringList expected =
        *cases[i].finding ? QStringList{u(cases[i].finding)} : QStringList();
    EXPECT_EQ(findingsAt(i + 1), expected) << cases[i].account;
  }
  // The account with a dash, a blank and a slash doesn't set the flag, because what remains after
  // removing them is all digits.
  EXPECT_FALSE(nonDigit);
}

// The fixture holds five records. The fourth is marked deleted and the fifth is refused for its
// negative amount, which leaves three to be stored.
TEST_F(DbfFileTest, ReadsFixtureExactlySkippingDeletedRecords) {
  readData(QStringLiteral(ORDAL_TEST_DATA_DIR "/dbf/old_payroll.dbf"));
  ASSERT_EQ(status, kStatusOk) << failMessage.toStdString();
  ASSERT_EQ(data.RecordCount(), 3);
  EXPECT_EQ(text(0, "xEacNam"), g("张三"));
  EXPECT_EQ(text(0, "xEacNbr"), "12345678");
  EXPECT_EQ(text(0, "xTrxAmt"), "1234.56");
  EXPECT_EQ(text(1, "xEacNbr"), "1234567890123456");
  EXPECT_EQ(text(1, "xTrxAmt"), "0.01");  // rounded to two decimals, half away from zero
  EXPECT_EQ(text(2, "xTrxAmt"), "12345678.91");
  // 1234.56 + 0.01 + 12345678.91 = 12346913.48. The second amount enters as the rounded 0.01 and
  // not as 0.005, so the total agrees with the stored records, and the refused -3.25 is not
  // subtracted.
  EXPECT_EQ(amountTotal, Currency::FromRaw(123469134800));
  EXPECT_EQ(report.TakenRecords(), 3);
  EXPECT_EQ(report.TakenAmount(), amountTotal);
  // Every finding at its record: the deleted record 4 named, Tom's negative amount refused.
  EXPECT_EQ(findingsAt(2).size(), 2);
  EXPECT_TRUE(findingsAt(2)[1].startsWith(u("warning|金额|金额 \"0.005\"：超过两位小数")));
  EXPECT_EQ(findingsAt(3), QStringList());
  EXPECT_EQ(findingsAt(4), QStringList(u("left-out||第4条记录带删除标记，未导入.")));
  ASSERT_EQ(findingsAt(5).size(), 2);
  EXPECT_TRUE(findingsAt(5)[0].startsWith(u("warning|账号|")));
  EXPECT_TRUE(findingsAt(5)[1].startsWith(u("error|金额|金额 \"-3.25\" 不能导入：")));
  EXPECT_EQ(report.ErrorRows(), 1);
  EXPECT_EQ(report.LeftOutRows(), 1);
  EXPECT_EQ(report.Problems()[0].where.place, u("第1条记录"));
  EXPECT_EQ(progress.Title(), u("从DBF文件读取"));
  EXPECT_EQ(progress.Caption(), QStringLiteral(ORDAL_TEST_DATA_DIR "/dbf/old_payroll.dbf"));
  // Progress counts the records of the file, with the deleted and the refused one, and not the
  // three that are stored.
  EXPECT_EQ(progress.Maximum(), 5);
}

// An account that is not all digits is imported, with a warning at its record; no message box
// interrupts the import.
TEST_F(DbfFileTest, NonDigitAccountsAreWarningsOfTheirRecords) {
  // Four characters match none of the suffix lengths, so the letter is the one thing to report
  // about these accounts.
  Table t{kLayout, {{"A", "62A5", "1", ""}, {"B", "62B5", "2", ""}}, {}};
  writeFile(path("old.dbf"), DbfBytes(t));
  readData(path("old.dbf"));
  ASSERT_EQ(status, kStatusOk);
  EXPECT_EQ(data.RecordCount(), 2);
  for (int record : {1, 2}) {
    ASSERT_EQ(findingsAt(record).size(), 1);
    EXPECT_TRUE(findingsAt(record)[0].startsWith(u("warning|账号|")));
    EXPECT_TRUE(findingsAt(record)[0].endsWith(u("含有非数字字符，请核对账号")));
  }
}

// Every problem of the table at once, each at its record, the good records taken: one row
// per kind of value a table written by another program may hold.
TEST_F(DbfFileTest, EveryValueProblemIsAFindingOfItsRecord) {
  // The row number is the record number in the messages, as in records 12 and 13, so a new row
  // belongs at the end. The name with the byte 0x80 is written as two literals because a B
  // directly after \x80 would be read as one more hex digit.
  const struct {
    QByteArray name, account, amount;
    bool deleted;
    const char* severity;  // the record's worst finding; empty: taken without one
    const char* message;   // how the first finding begins
  } cases[] = {
      {g("甲"), "6225000000000001", "100.00", false, "", ""},
      {g("乙"), "6225000000000002", "abc", false, "error", "金额 \"abc\" 不是有效的金额"},
      {g("丙"), "6225000000000003", "-5.00", false, "error", "金额 \"-5.00\" 不能导入："},
      {g("丁"), "6225000000000004", "0.00", false, "error", "金额 \"0.00\" 不能导入："},
      {g("戊"), "6225000000000005", "", false, "error", "金额为空，该记录不能导入."},
      {"", "6225000000000006", "1", false, "error", "户名为空，该记录不能导入."},
      {g("己"), "", "1", false, "error", "账号为空，该记录不能导入."},
      {g("庚"), "6225000000000008", "12.345", false, "warning",
       "金额 \"12.345\"：超过两位小数，已四舍五入为 12.35"},
      // A name an older writer cut byte by byte: the half character goes, with a warning.
      {g("ab张三") + g("李").left(1), "6225000000000009", "1", false, "warning", "户名 \"ab张三"},
      {QByteArray("A\x80"
                  "B"),
       "6225000000000010", "1", false, "error", "户名 \"A"},
      {g("壬"), "6225-0000-0000-0011", "1", false, "warning", "账号 \"6225-0000-0000-0011\"："},
      {"", "", "", false, "left-out", "第12条记录为空记录，未导入."},
      {g("癸"), "6225000000000013", "1", true, "left-out", "第13条记录带删除标记，未导入."},
      {g("子"), "6225000000000014", "1,234.50", false, "", ""},
  };
  Table t{kLayout, {}, {}};
  for (const auto& c : cases) {
    t.records.push_back({c.name, c.account, c.amount, ""});
    // The marks run parallel to the records, one for each, so both lists must grow together.
    t.deleted.push_back(c.deleted);
  }
  writeFile(path("values.dbf"), DbfBytes(t));
  readData(path("values.dbf"));
  ASSERT_EQ(status, kStatusOk) << failMessage.toStdString();
  for (int i = 0; i < int(std::size(cases)); ++i) {
    const auto& c = cases[i];
    SCOPED_TRACE(i + 1);
    const QStringList found = findingsAt(i + 1);
    if (!*c.severity) {
      EXPECT_EQ(found, QStringList());
    } else {
      ASSERT_FALSE(found.isEmpty());
      // Takes everything from the third part on, so a message that itself contains a bar is still
      // compared from its true beginning.
      const QString first = found[0].section(QLatin1Char('|'), 2);
      EXPECT_TRUE(found[0].startsWith(u(c.severity))) << found[0].toStdString();
      EXPECT_TRUE(first.startsWith(u(c.message))) << first.toStdString();
    }
  }
  // Joining the three fields checks order, content and number of the stored records in one
  // comparison. Amounts appear without trailing zeros: 100.00 is stored as 100 and 1,234.50 as
  // 1234.5.
  QStringList stored;
  for (int r = 0; r < data.RecordCount(); ++r)
    stored << FromGbk(text(r, "xEacNam") + '|' + text(r, "xEacNbr") + '|' + text(r, "xTrxAmt"));
  EXPECT_EQ(stored, QStringList({u("甲|6225000000000001|100"), u("庚|6225000000000008|12.35"),
                                 u("ab张三|6225000000000009|1"), u("壬|6225000000000011|1"),
                                 u("子|6225000000000014|1234.5")}));
  // 100 + 12.35 + 1 + 1 + 1234.5 = 1348.85, the five records taken. With seven refused and two
  // left out, the counts below add up to the fourteen rows.
  EXPECT_EQ(amountTotal, Currency::Parse("1348.85"));
  EXPECT_EQ(report.TakenRecords(), 5);
  EXPECT_EQ(report.ErrorRows(), 7);
  EXPECT_EQ(report.LeftOutRows(), 2);
}

// Only a table that cannot be read fails; the document stays exactly as it was, also when
// 清空现有数据 was chosen.
TEST_F(DbfFileTest, AFailedImportLeavesTheDocumentAsItWas) {
  addData(g("老"), "6225", "5");
  addData("Old", "6226", "7.5");
  const QList<QByteArray> before = snapshot();
  // The message has to name CO_FMAUNT, which is absent altogether; the field co_no in small
  // letters is not complained of.
  const std::vector<Field> noAmount = {{"co_no", 'C', 8, 0}, {"CO_ACNO", 'C', 25, 0}};
  writeFile(path("noamount.dbf"), DbfBytes({noAmount, {{"A", "1"}}, {}}));
  // The complete file would have 161 + 48 + 1 = 210 bytes. At 100 bytes it ends within the header,
  // before the field descriptors are complete.
  writeFile(path("short.dbf"), DbfBytes({kLayout, {{"A", "1", "1", ""}}, {}}).left(100));
  const struct {
    QString file;
    QString message;
  } cases[] = {
      {path("noamount.dbf"), u("DBF文件中没有字段 CO_FMAUNT")},
      {path("short.dbf"), damaged(path("short.dbf"))},
  };
  for (const auto& c : cases) {
    // Clearing is the dangerous case: records removed before the read has succeeded would be lost
    // here.
    for (const bool clear : {false, true}) {
      readData(c.file, clear);
      EXPECT_EQ(status, kStatusFailed);
      EXPECT_EQ(failMessage, c.message);
      EXPECT_EQ(snapshot(), before);
    }
  }
}

TEST_F(DbfFileTest, DamagedFilesAreRefusedBeforeAnyRecord) {
  addData("Old", "1", "5");
  const QDir errors(QStringLiteral(ORDAL_TEST_ERRORS_DIR "/dbf"));
  const QStringList files = errors.entryList({QStringLiteral("*.dbf")}, QDir::Files);
  // A wrong folder or an empty list would let the loop pass without checking anything, so a
  // minimum number of files is required.
  ASSERT_GE(files.size(), 8);
  for (const QString& name : files) {
    const QString file = errors.filePath(name);
    readData(file);
    EXPECT_EQ(status, kStatusFailed) << name.toStdString();
    EXPECT_EQ(failMessage, damaged(file)) << name.toStdString();
    // The one record is the old one, so nothing from the damaged file was added, not even records
    // that stand before the damage.
    EXPECT_EQ(data.RecordCount(), 1) << name.toStdString();
  }
}

TEST_F(DbfFileTest, DamagedReturnFileFailsTheWholeReturn) {
  QDir(dir.path()).mkdir(QStringLiteral("ret"));
  const QString folder = path(QStringLiteral("ret/"));
  // The first file is good and the second damaged. Records of STK1 must not stay in `succeeded`
  // when STK2 then fails, or a return with half its records would look complete.
  QFile::copy(QStringLiteral(ORDAL_TEST_DATA_DIR "/dbf/return/STK1.dbf"), folder + "STK1.dbf");
  QFile::copy(QStringLiteral(ORDAL_TEST_ERRORS_DIR "/dbf/records_beyond_file.dbf"),
              folder + "STK2.dbf");
  const auto pair = DbfFormat::FindReturnPair(folder);
  ASSERT_TRUE(pair);
  DbfReturnDocument document;
  EXPECT_FALSE(OpenDbfReturn(*pair, succeeded, failed, document, &progress));
  EXPECT_EQ(succeeded.RecordCount(), 0);
  EXPECT_EQ(failed.RecordCount(), 0);
  // OpenDbfReturn gives back just true or false; the reason of a failure is found in the progress
  // status.
  EXPECT_EQ(progress.Status(), damaged(folder + "STK2.dbf"));
}

TEST_F(DbfFileTest, MissingFileFailsWithTheSystemsReason) {
  readData(path("none.dbf"));
  EXPECT_EQ(status, kStatusFailed);
  // The text after the colon comes from the system and may differ between machines, so the
  // comparison ends before it.
  EXPECT_TRUE(failMessage.startsWith(u("无法打开文件 ") + path("none.dbf") + ": "))
      << failMessage.toStdString();
}

TEST_F(DbfFileTest, CancelledReadLeavesTheDocument) {
  addData("Old", "1", "5");
  const QList<QByteArray> before = snapshot();
  Table t{kLayout, {}, {}};
  for (int i = 0; i < 10; ++i) t.records.push_back({"N", "1", "1", ""});
  writeFile(path("old.dbf"), DbfBytes(t));
  for (const bool clear : {false, true}) {
    // Four messages end the run well before the ten records are through. The count is set again
    // for the second pass, so both passes are cancelled.
    progress.CancelAfterMessages(4);
    readData(path("old.dbf"), clear);
    EXPECT_EQ(status, kStatusCancelled);
    EXPECT_EQ(snapshot(), before);
  }
}

TEST_F(DbfFileTest, BatchKindsHaveNoDbfForm) {
  for (const uint8_t kind : {uint8_t(kBatchData), uint8_t(kBatchReturn)}) {
    DbfFormat reader;
    reader.ProgressDlg = &progress;
    reader.FileKind = kind;
    // An existing, readable table is used, so the refusal can come from the kind of file alone. No
    // table for the records is set on the reader or the writer, since neither gets as far as
    // needing one.
    reader.FileName = QStringLiteral(ORDAL_TEST_DATA_DIR "/dbf/old_payroll.dbf");
    reader.Read();
    EXPECT_EQ(reader.Status, kStatusFailed);
    EXPECT_EQ(reader.FailMessage, u("该文件类型不支持从DBF文件读取."));
    DbfFormat writer;
    writer.ProgressDlg = &progress;
    writer.FileKind = kind;
    writer.FileName = path("batch.dbf");
    writer.Write();
    EXPECT_EQ(writer.Status, kStatusFailed);
    EXPECT_EQ(writer.FailMessage, u("该文件类型不支持写入DBF文件."));
    EXPECT_FALSE(QFile::exists(path("batch.dbf")));
  }
}

// --- writing, checked with dbfread ------------------------------------------------------

TEST_F(DbfFileTest, WrittenTableHasTheLayoutDbfreadSees) {
  // In GBK a Chinese character takes two bytes and the name field has eight. Six characters are
  // cut to four, "ab" leaves room for three more, and "abc" for two with one byte left over. The
  // third amount fills its 13 places exactly, the largest that fits.
  addData(g("张三李四王五"), "123456789012", "1234.5");               // name cut; 12 -> last 8
  addData(g("ab张三李四"), "801234567890123", "-0.01");               // 15 with 80 -> last 10
  addData(g("abc张三李四"), "6225880123456789012", "9999999999.99");  // 19 unchanged
  addData("Tom", "901234567890123", "0");                             // 15 without 80 unchanged
  ASSERT_EQ(writeData(path("out.dbf")), kStatusOk) << failMessage.toStdString();
  EXPECT_EQ(progress.Title(), u("写入DBF文件"));

  const QJsonObject t = dbfread(path("out.dbf"));
  const QJsonObject h = t[QStringLiteral("header")].toObject();
  const QDate today = QDate::currentDate();
  EXPECT_EQ(h[QStringLiteral("dbversion")].toInt(), 3);
  // The header keeps the year in one byte, and the written value is the year within the century.
  EXPECT_EQ(h[QStringLiteral("year")].toInt(), today.year() % 100);
  EXPECT_EQ(h[QStringLiteral("month")].toInt(), today.month());
  EXPECT_EQ(h[QStringLiteral("day")].toInt(), today.day());
  EXPECT_EQ(h[QStringLiteral("numrecords")].toInt(), 4);
  EXPECT_EQ(h[QStringLiteral("headerlen")].toInt(), 161);
  EXPECT_EQ(h[QStringLiteral("recordlen")].toInt(), 48);
  EXPECT_EQ(h[QStringLiteral("language_driver")].toInt(), 0x4D);
  // Name, type, width and decimals are compared as one compact JSON text, which also fixes the
  // order of the fields.
  EXPECT_EQ(QJsonDocument(t[QStringLiteral("fields")].toArray()).toJson(QJsonDocument::Compact),
            QByteArray(R"([["CO_NO","C",8,0],["CO_ACNO","C",25,0],["CO_FMAUNT","F",13,2],)"
                       R"(["CO_CKST","C",1,0]])"));

  const struct {
    const char* name;
    const char* account;
    double amount;
    const char* rawAmount;
  } expected[] = {
      {"张三李四", "56789012", 1234.5, "      1234.50"},
      {"ab张三李", "4567890123", -0.01, "        -0.01"},
      {"abc张三", "6225880123456789012", 9999999999.99, "9999999999.99"},
      {"Tom", "901234567890123", 0, "         0.00"},
  };
  for (int r = 0; r < 4; ++r) {
    const QJsonArray values = row(t, r);
    EXPECT_EQ(values[0].toString(), u(expected[r].name));
    EXPECT_EQ(values[1].toString(), u(expected[r].account));
    // dbfread gives the amount as a floating-point number, so the exact digits are checked on the
    // raw bytes two lines below: right-aligned in 13 places, with two decimals even for zero.
    EXPECT_DOUBLE_EQ(values[2].toDouble(), expected[r].amount);
    EXPECT_EQ(values[3].toString(), QString());
    EXPECT_EQ(rawValue(t, r, 2), QByteArray(expected[r].rawAmount));
  }
  // Cut at a character boundary: the blank fills the byte a split character would have taken.
  EXPECT_EQ(rawValue(t, 2, 0), g("abc张三") + " ");

  const QByteArray bytes = readBytes(path("out.dbf"));
  // Header, four records and the end mark: 161 + 192 + 1 = 354 bytes. Byte 160 is the last of the
  // header and closes the list of field descriptors.
  ASSERT_EQ(bytes.size(), 161 + 4 * 48 + 1);
  EXPECT_EQ(bytes[160], '\r');
  EXPECT_EQ(bytes.back(), '\x1A');
  EXPECT_EQ(uchar(bytes[29]), 0x4D);
}

// Every byte of the written table against the hand-built one: header, descriptors with
// their reserved bytes, terminator, records and the end-of-file mark.
TEST_F(DbfFileTest, WrittenBytesAreExactlyTheFormats) {
  addData(g("张三"), "123456789012", "1234.5");
  addData("Tom", "6225880123456789012", "-0.01");
  ASSERT_EQ(writeData(path("exact.dbf")), kStatusOk) << failMessage.toStdString();
  Table t{kLayout,
          {{g("张三"), "56789012", "1234.50", ""}, {"Tom", "6225880123456789012", "-0.01", ""}},
          {}};
  QByteArray expected = DbfBytes(t);
  // Bytes 1 to 3 hold the date of writing, the one part of the file that changes from day to day,
  // so today's date is put into the expected bytes.
  const QDate today = QDate::currentDate();
  expected[1] = char(today.year() % 100);
  expected[2] = char(today.month());
  expected[3] = char(today.day());
  // Compared as hex with blanks between, so that a failure shows which byte differs.
  EXPECT_EQ(readBytes(path("exact.dbf")).toHex(' '), expected.toHex(' '));
}

TEST_F(DbfFileTest, EmptyDocumentWritesHeaderOnly) {
  ASSERT_EQ(writeData(path("empty.dbf")), kStatusOk);
  const QByteArray bytes = readBytes(path("empty.dbf"));
  // The 161 bytes of the header and the end mark. The record count is a little-endian 32-bit
  // number at offset 4.
  ASSERT_EQ(bytes.size(), 162);
  EXPECT_EQ(bytes[0], 3);
  EXPECT_EQ(qFromLittleEndian<quint32>(bytes.constData() + 4), 0u);
  EXPECT_EQ(bytes[161], '\x1A');
  const QJsonObject t = dbfread(path("empty.dbf"));
  EXPECT_EQ(t[QStringLiteral("records")].toArray().size(), 0);
  EXPECT_EQ(t[QStringLiteral("fields")].toArray().size(), 4);
}

TEST_F(DbfFileTest, RoundTripKeepsNamesAccountsAndExactAmounts) {
  // The accounts are chosen so that neither direction changes them: 16 digits, 8 digits, and 10
  // digits ending in 07, which is no currency suffix. That is why the report must stay empty at
  // the end.
  addData(g("张三"), "6225880123456789", "12345678.91");
  addData(g("李四丰"), "12345678", "0.07");
  addData("Smith", "1234567807", "100");
  ASSERT_EQ(writeData(path("trip.dbf")), kStatusOk);
  // The values are copied before `data` is emptied, since the same table receives the records read
  // back.
  RecordTable original;
  DefineLaiPanTable(original);
  for (int r = 0; r < data.RecordCount(); ++r) {
    original.Append();
    for (int f = 0; f < 3; ++f) original.SetAsText(f, data.TextAt(r, f));
    original.Post();
  }
  // Without this the three records read back would be added after the old ones, making six.
  data.Clear();
  readData(path("trip.dbf"));
  ASSERT_EQ(status, kStatusOk);
  ASSERT_EQ(data.RecordCount(), 3);
  for (int r = 0; r < 3; ++r)
    for (int f = 0; f < 3; ++f) EXPECT_EQ(data.TextAt(r, f), original.TextAt(r, f)) << r << f;
  // 12345678.91 + 0.07 + 100 = 12345778.98, without a rounding error from the way through text.
  EXPECT_EQ(amountTotal, Currency::FromRaw(123457789800));
  EXPECT_TRUE(report.IsEmpty());
}

// The component is handed the file itself, never a name it would rebuild: a Chinese folder
// and an extension in capitals work, and a ".cpg" beside the table is left alone.
TEST_F(DbfFileTest, FileNamesAreTakenAsTheyStand) {
  ASSERT_TRUE(QDir(dir.path()).mkpath(u("数据")));
  const QString file = path(u("数据/工资.DBF"));
  writeFile(path(u("数据/工资.cpg")), "keep");
  addData(g("张三"), "1", "1.5");
  ASSERT_EQ(writeData(file), kStatusOk) << failMessage.toStdString();
  EXPECT_EQ(readBytes(path(u("数据/工资.cpg"))), "keep");
  // Holds on a file system that tells capitals from small letters: no second table may appear
  // under the extension in small letters.
  EXPECT_FALSE(QFile::exists(path(u("数据/工资.dbf"))));
  data.Clear();
  readData(file);
  ASSERT_EQ(status, kStatusOk) << failMessage.toStdString();
  EXPECT_EQ(text(0, "xEacNam"), g("张三"));
  // A table under another extension is read as what it is.
  ASSERT_TRUE(QFile::copy(file, path("table.txt")));
  data.Clear();
  readData(path("table.txt"));
  ASSERT_EQ(status, kStatusOk);
  EXPECT_EQ(data.RecordCount(), 1);
}

TEST_F(DbfFileTest, CurrencyCodeWritesTheSuffixTheImportDrops) {
  addData("A", "123456789012", "1");
  addData("B", "6225880123456789", "1");
  // Built by hand because writeData sets no currency code, and without a code no suffix is
  // written.
  DbfFormat writer;
  writer.ProgressDlg = &progress;
  writer.FileKind = kPayrollData;
  writer.PrimaryTable = &data;
  writer.FileName = path("suffix.dbf");
  writer.CurrencyCode = "21";
  writer.Write();
  ASSERT_EQ(writer.Status, kStatusOk);
  const QJsonObject t = dbfread(path("suffix.dbf"));
  // Twelve digits are first reduced to the last eight, then 02 is added for currency 21. The
  // sixteen digits of the other account are kept and become eighteen.
  EXPECT_EQ(row(t, 0)[1].toString(), u("5678901202"));
  EXPECT_EQ(row(t, 1)[1].toString(), u("622588012345678902"));
  data.Clear();
  readData(path("suffix.dbf"));
  // The import drops both suffixes again, but the first four digits of the twelve-digit account
  // are not recovered.
  EXPECT_EQ(text(0, "xEacNbr"), "56789012");
  EXPECT_EQ(text(1, "xEacNbr"), "6225880123456789");
}

TEST_F(DbfFileTest, FailedOrCancelledWriteLeavesTheOldFile) {
  writeFile(path("keep.dbf"), "old contents");
  // With its two decimals the amount needs 14 characters and the field has 13. The write must
  // fail, as a shortened number would be a different amount.
  addData("A", "1", "10000000000");  // eleven digits before the point: wider than F(13,2)
  EXPECT_EQ(writeData(path("keep.dbf")), kStatusFailed);
  EXPECT_TRUE(failMessage.contains("CO_FMAUNT")) << failMessage.toStdString();
  EXPECT_EQ(readBytes(path("keep.dbf")), "old contents");

  data.Clear();
  for (int i = 0; i < 5; ++i) addData("A", "1", "1");
  // Two messages stop the write partway through five records, at a point where a file written in
  // place would already have lost its old contents.
  progress.CancelAfterMessages(2);
  EXPECT_EQ(writeData(path("keep.dbf")), kStatusCancelled);
  EXPECT_EQ(readBytes(path("keep.dbf")), "old contents");

  // -1 switches the cancel off, so the next failure comes from the missing folder, which the
  // writer doesn't create.
  progress.CancelAfterMessages(-1);
  EXPECT_EQ(writeData(path("no/such/folder/x.dbf")), kStatusFailed);
  EXPECT_TRUE(failMessage.startsWith(u("无法写入文件 "))) << failMessage.toStdString();
}

// --- the bank's return pair --------------------------------------------------------------

void addReturn(RecordTable& t, const QByteArray& name, const QByteArray& account,
               const QByteArray& amount, const QByteArray& original) {
  t.Append();
  t.SetAsText(t.FieldIndex("zEacNam"), name);
  t.SetAsText(t.FieldIndex("zEacNbr"), account);
  t.SetAsText(t.FieldIndex("zTrxAmt"), amount);
  // A table without this field gives a negative index, and `original` is then ignored. This lets
  // one helper fill both return tables.
  if (t.FieldIndex("zCprAmt") >= 0) t.SetAsText(t.FieldIndex("zCprAmt"), original);
  t.Post();
}

TEST_F(DbfFileTest, OpensTheBanksPairWithErrorTexts) {
  const QString folder = QStringLiteral(ORDAL_TEST_DATA_DIR "/dbf/return/");
  const auto pair = DbfFormat::FindReturnPair(folder);
  // The result is empty when no pair was found, so it has to be checked before it is dereferenced.
  ASSERT_TRUE(pair);
  DbfReturnDocument document;
  ASSERT_TRUE(OpenDbfReturn(*pair, succeeded, failed, document, &progress))
      << progress.Status().toStdString();
  EXPECT_EQ(document.FileName, folder + "STK1.dbf");
  EXPECT_EQ(document.SecondFileName, folder + "STK2.dbf");
  EXPECT_EQ(progress.Caption(), folder + "STK1.dbf  " + folder + "STK2.dbf");
  // Both files count as one run: two succeeded and three failed records.
  EXPECT_EQ(progress.Maximum(), 5);
  ASSERT_EQ(succeeded.RecordCount(), 2);
  ASSERT_EQ(failed.RecordCount(), 3);
  EXPECT_EQ(succeeded.TextAt(0, succeeded.FieldIndex("zEacNam")), g("张三"));
  EXPECT_EQ(succeeded.TextAt(1, succeeded.FieldIndex("zTrxAmt")), "200");
  // B and A gain their text, while Q, which has none, is stored as the bare code.
  const QByteArray errors[] = {g("B: 透支"), "Q", g("A: 账号不存在")};
  const QByteArray originals[] = {"300.25", "50", "1.1"};
  for (int r = 0; r < 3; ++r) {
    EXPECT_EQ(failed.TextAt(r, failed.FieldIndex("zErrTxt")), errors[r]);
    EXPECT_EQ(failed.TextAt(r, failed.FieldIndex("zCprAmt")), originals[r]);
    // The amount in the file of failed records is the original one and goes into zCprAmt. The
    // transacted amount stays null, which keeps "not given" apart from zero.
    EXPECT_TRUE(failed.IsNullAt(r, failed.FieldIndex("zTrxAmt")));
  }
  EXPECT_EQ(document.SuccTotal, Currency::FromRaw(3005000));
  // 300.25 + 50 + 1.1 = 351.35, the sum of the original amounts.
  EXPECT_EQ(document.FailOriginalTotal, Currency::FromRaw(3513500));
  EXPECT_EQ(document.SucceededCount, 2);
  EXPECT_EQ(document.FailedCount, 3);
}

TEST_F(DbfFileTest, MissingTransactedAmountsOfTheFailedRecordsBecomeZero) {
  const auto pair = DbfFormat::FindReturnPair(QStringLiteral(ORDAL_TEST_DATA_DIR "/dbf/return/"));
  ASSERT_TRUE(pair);
  DbfReturnDocument document;
  ASSERT_TRUE(OpenDbfReturn(*pair, succeeded, failed, document, &progress));
  ASSERT_EQ(failed.RecordCount(), 3);
  const int transacted = failed.FieldIndex("zTrxAmt");
  // The first record gets a transacted amount of 123.45, so the test can tell filling the nulls
  // from overwriting the whole column.
  failed.First();
  failed.Edit();
  failed.SetAsCurrency(transacted, Currency::FromRaw(1234500));
  failed.Post();

  ZeroMissingTransacted(failed);

  ASSERT_EQ(failed.RecordCount(), 3);
  // A default Currency is zero. The null check in the loop comes first because the point is a
  // stored zero and no longer a missing value.
  const Currency transactedAfter[] = {Currency::FromRaw(1234500), Currency(), Currency()};
  const QByteArray originals[] = {"300.25", "50", "1.1"};
  for (int r = 0; r < 3; ++r) {
    EXPECT_FALSE(failed.IsNullAt(r, transacted)) << r;
    EXPECT_EQ(failed.CurrencyAt(r, transacted), transactedAfter[r]) << r;
    EXPECT_EQ(failed.TextAt(r, failed.FieldIndex("zCprAmt")), originals[r]) << r;
  }
}

TEST_F(DbfFileTest, FolderChoiceForTheReturnPair) {
  // Only the failed records: a return with failed records only.
  QDir(dir.path()).mkpath(QStringLiteral("only2"));
  // The file is named stk2.DBF, so the search for it must ignore case, and the name kept for
  // opening is the one on disk.
  QFile::copy(QStringLiteral(ORDAL_TEST_DATA_DIR "/dbf/return/STK2.dbf"), path("only2/stk2.DBF"));
  const auto only2 = DbfFormat::FindReturnPair(path("only2") + QDir::separator());
  ASSERT_TRUE(only2);
  // The missing file still gets a name, and opening the pair treats it as a table without records.
  EXPECT_EQ(only2->Succeeded, path("only2") + QDir::separator() + "STK1.dbf");
  DbfReturnDocument document;
  ASSERT_TRUE(OpenDbfReturn(*only2, succeeded, failed, document, &progress));
  EXPECT_EQ(succeeded.RecordCount(), 0);
  EXPECT_EQ(failed.RecordCount(), 3);
  EXPECT_EQ(document.SecondFileName, path("only2/stk2.DBF"));

  // Neither file: no pair, and the folder message for the caller to show.
  QDir(dir.path()).mkpath(QStringLiteral("none"));
  EXPECT_FALSE(DbfFormat::FindReturnPair(path("none") + QDir::separator()));
  EXPECT_EQ(DbfFormat::NoReturnPairMessage(path("none") + QDir::separator()),
            u("目录 %1 下没有DBF格式的银行返回文件.").arg(path("none") + QDir::separator()));
}

TEST_F(DbfFileTest, ReturnExportWritesBothFilesDbfreadReads) {
  addReturn(succeeded, g("张三"), "123456789012", "100.5", "");
  addReturn(failed, g("王五"), "6225880100000003", "1", "300.25");
  addReturn(failed, g("赵六"), "6225880100000004", "", "50");
  const PortCommand& command = NamedCommand("miToDBF");
  // The same command asks for two files when a return is exported, but not for payroll data.
  ASSERT_TRUE(AsksForReturnFiles(command, kPayrollReturn));
  EXPECT_FALSE(AsksForReturnFiles(command, kPayrollData));
  ReturnExportFileInfo info = ReturnExportFileInfoFor(command, true, true);
  EXPECT_EQ(info.Title, u("写入DBF文件"));
  EXPECT_EQ(info.Extension, QStringLiteral(".dbf"));
  EXPECT_TRUE(info.ExportSucc);
  EXPECT_TRUE(info.ExportFail);
  EXPECT_TRUE(info.ChooseTables);
  EXPECT_EQ(info.FolderMode, 0);
  info.Folder = dir.path() + QDir::separator();
  info.SuccFileName = QStringLiteral("STK1.dbf");
  info.FailFileName = QStringLiteral("STK2.dbf");
  const auto op = DbfFormat::Port().NewWriter(kPayrollReturn, SettingsFrom(command, info));
  op->ProgressDlg = &progress;
  // The factory hands out a general type. Casting to a reference throws if the port made some
  // other writer, so the test can't go on with the wrong one.
  DbfFormat& writer = dynamic_cast<DbfFormat&>(*op);
  // The settings bring the file names but no tables; both tables must be set before Write.
  writer.PrimaryTable = &succeeded;
  writer.SecondaryTable = &failed;
  writer.Write();
  ASSERT_EQ(writer.Status, kStatusOk) << writer.FailMessage.toStdString();
  EXPECT_EQ(progress.Caption(), dir.path() + QDir::separator() + "STK1.dbf STK2.dbf");

  const QJsonObject stk1 = dbfread(path("STK1.dbf"));
  ASSERT_EQ(stk1[QStringLiteral("records")].toArray().size(), 1);
  EXPECT_EQ(row(stk1, 0)[0].toString(), u("张三"));
  EXPECT_EQ(row(stk1, 0)[1].toString(), u("56789012"));
  EXPECT_DOUBLE_EQ(row(stk1, 0)[2].toDouble(), 100.5);
  EXPECT_EQ(row(stk1, 0)[3].toString(), QString());
  const QJsonObject stk2 = dbfread(path("STK2.dbf"));
  ASSERT_EQ(stk2[QStringLiteral("records")].toArray().size(), 2);
  // The original amount 300.25 is written, not the transacted 1 that the same record holds.
  EXPECT_EQ(rawValue(stk2, 0, 2), "       300.25");
  EXPECT_EQ(rawValue(stk2, 1, 2), "        50.00");
  // addReturn sets no error text, and both records come out with the code E. Reading the pair back
  // turns E into its full text.
  EXPECT_EQ(row(stk2, 0)[3].toString(), u("E"));
  EXPECT_EQ(row(stk2, 1)[3].toString(), u("E"));

  // Read back as the bank's answer: the pair opens into a return document.
  RecordTable backSucc, backFail;
  DefineHuiPanTable(backSucc, true);
  DefineHuiPanTable(backFail, false);
  const auto pair = DbfFormat::FindReturnPair(dir.path() + QDir::separator());
  ASSERT_TRUE(pair);
  DbfReturnDocument document;
  ASSERT_TRUE(OpenDbfReturn(*pair, backSucc, backFail, document, &progress));
  EXPECT_EQ(backFail.TextAt(1, backFail.FieldIndex("zErrTxt")), g("E: 其他"));
  // 300.25 + 50 = 350.25, so the original amounts survive the way out and back.
  EXPECT_EQ(document.FailOriginalTotal, Currency::FromRaw(3502500));
}

// Like the text pair, the DBF pair replaces its two files together or not at all.
TEST_F(DbfFileTest, ReturnPairIsReplacedOnlyWhenBothAreComplete) {
  const QString stk1 = path("STK1.dbf"), stk2 = path("STK2.dbf");
  // Each call makes a new writer over the same tables and names, taking the records as they are at
  // that moment. The message is kept for the assertions that print it.
  const auto writePair = [&] {
    DbfFormat writer;
    writer.ProgressDlg = &progress;
    writer.FileKind = kPayrollReturn;
    writer.PrimaryTable = &succeeded;
    writer.SecondaryTable = &failed;
    writer.FileName = stk1;
    writer.SecondFileName = stk2;
    writer.Write();
    failMessage = writer.FailMessage;
    return writer.Status;
  };
  // Three records in each table let the cancel after four messages fall in the second table, when
  // the first is already written through.
  for (int i = 0; i < 3; ++i) addReturn(succeeded, "S", "1", "5", "");
  for (int i = 0; i < 3; ++i) addReturn(failed, "F", "2", "", "7");
  const struct {
    const char* what;
    int cancelAfter;           // messages before the cancel; -1 none
    const char* wideOriginal;  // an original amount too wide for CO_FMAUNT in the last record
    uint8_t status;
  } cases[] = {{"cancelled in the second table", 4, nullptr, kStatusCancelled},
               {"a failure in the second table", -1, "10000000000", kStatusFailed}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    writeFile(stk1, "old STK1");
    writeFile(stk2, "old STK2");
    // Added at the end, so the failure comes after three good records of the second table, as late
    // as possible.
    if (c.wideOriginal) addReturn(failed, "F", "2", "", c.wideOriginal);
    progress.CancelAfterMessages(c.cancelAfter);
    EXPECT_EQ(writePair(), c.status) << failMessage.toStdString();
    progress.CancelAfterMessages(-1);
    EXPECT_EQ(readBytes(stk1), "old STK1");
    EXPECT_EQ(readBytes(stk2), "old STK2");
    // Hidden files are listed too, so a temporary file left behind by the unfinished run would
    // show.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList({"STK1.dbf", "STK2.dbf"}));
    // The wide record is taken out again; otherwise the complete write after the loop would fail
    // on it as well.
    if (c.wideOriginal) {
      failed.MoveTo(failed.RecordCount() - 1);
      failed.Delete();
    }
  }
  // The counterpart of the cases above: with nothing in the way both old files are replaced, and
  // each holds its three records.
  ASSERT_EQ(writePair(), kStatusOk) << failMessage.toStdString();
  EXPECT_EQ(dbfread(stk1)[QStringLiteral("records")].toArray().size(), 3);
  EXPECT_EQ(dbfread(stk2)[QStringLiteral("records")].toArray().size(), 3);
}

TEST_F(DbfFileTest, ReturnExportOfOneTable) {
  addReturn(failed, "F", "1", "", "7");
  const PortCommand& command = NamedCommand("miToDBF");
  ReturnExportFileInfo info = ReturnExportFileInfoFor(command, true, true);
  info.Folder = dir.path() + QDir::separator();
  // This switch decides, not the name: although a name for the succeeded file is set below, the
  // settings come out with an empty FileName and STK1.dbf is not created.
  info.ExportSucc = false;
  info.SuccFileName = QStringLiteral("STK1.dbf");
  info.FailFileName = QStringLiteral("fail.dbf");
  const PortSettings settings = SettingsFrom(command, info);
  EXPECT_TRUE(settings.FileName.isEmpty());
  const auto op = DbfFormat::Port().NewWriter(kPayrollReturn, settings);
  op->ProgressDlg = &progress;
  DbfFormat& writer = dynamic_cast<DbfFormat&>(*op);
  // The part left out has no table.
  writer.PrimaryTable = nullptr;
  writer.SecondaryTable = &failed;
  // With no first table and no first name, Write leaves that part out and still succeeds.
  writer.Write();
  ASSERT_EQ(writer.Status, kStatusOk);
  EXPECT_FALSE(QFile::exists(path("STK1.dbf")));
  EXPECT_EQ(rawValue(dbfread(path("fail.dbf")), 0, 3), "E");
}

TEST_F(DbfFileTest, ImportDialogRecordAndClearData) {
  addData("Old", "1", "5");
  const PortCommand& command = NamedCommand("miDbfTo");
  PortFileInfo info = PortFileInfoFor(command);
  EXPECT_EQ(info.Title, u("读取DBF文件"));
  EXPECT_EQ(info.Filter, u("DBF文件(*.dbf)|*.dbf"));
  EXPECT_EQ(info.DefaultExt, QStringLiteral(".dbf"));
  EXPECT_EQ(info.ForRead, 1);
  EXPECT_EQ(info.Option, 0);
  info.FileName = QStringLiteral(ORDAL_TEST_DATA_DIR "/dbf/old_payroll.dbf");
  info.ClearData = true;
  // Here the steps of readData are done one by one, with the reader made from the dialog's
  // settings, so that the document can be looked at between them.
  StagedImport staged(data);
  const auto op = DbfFormat::Port().NewReader(kPayrollData, SettingsFrom(command, info));
  op->ProgressDlg = &progress;
  FileFormat& reader = *op;
  reader.PrimaryTable = &staged.Table();
  // The choice is handed on; the records go only when the staged ones are stored.
  EXPECT_TRUE(reader.ClearExisting);
  EXPECT_EQ(data.RecordCount(), 1);
  reader.Read();
  EXPECT_EQ(reader.Status, kStatusOk);
  // A finished read has still not touched the document; the three new records stand in the staging
  // table.
  EXPECT_EQ(data.RecordCount(), 1);
  EXPECT_EQ(staged.Table().RecordCount(), 3);
  // Storing removes the old record and adds the three. A count of four would mean that the wish to
  // clear was lost on the way from the dialog.
  staged.StoreInto(data, reader.ClearExisting);
  EXPECT_EQ(data.RecordCount(), 3);
  EXPECT_EQ(text(0, "xEacNam"), g("张三"));
}

// If Python or the package is missing, the tests that use dbfread fail with messages about their
// tables. This one names the real cause.
TEST_F(DbfFileTest, PythonDbfreadIsThere) {
  QProcess python;
  python.start(QStringLiteral("/usr/bin/python3"),
               {QStringLiteral("-c"), QStringLiteral("import dbfread")});
  ASSERT_TRUE(python.waitForFinished(60000));
  EXPECT_EQ(python.exitCode(), 0) << "python3-dbfread is needed by these tests";
}

}  // namespace
}  // namespace ordal
