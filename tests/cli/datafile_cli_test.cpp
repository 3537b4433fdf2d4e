/*
 * Runs the info, dump and convert commands of ordal-cli as a separate process and checks their
 * JSON, messages and exit statuses. The fixture saves a registry with three agreements into a
 * temporary configuration folder, where the process finds it, and two helpers write the data files
 * with StandardFormat in the test's own process. Status 0 stands for success even with warnings, 1
 * for a refused file or agreement and 2 for a wrong call. Converted payroll files are read back
 * with StandardFormat, so that key and header can be compared.
 */
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "cli_run.h"
#include "config_folder.h"

#include "config/app_paths.h"
#include "config/settings.h"
#include "crypto/md5.h"
#include "datafiles/standard_format.h"
#include "records/layouts.h"
#include "records/record_table.h"
#include "registry/agreement_registry.h"
#include "text/gbk.h"
#include "text_bytes.h"

namespace ordal {
namespace {

using Result = cli_test::CliResult;

class DataFileCliTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    AgreementRegistry& list = GetCnvList();
    // Makes the next GetCnvList() load afresh from this test's folder instead of keeping what the
    // process already holds.
    list.Loaded = false;
    GetCnvList();
    addAgreement(kAgreementPayroll, "0755001", "K3y!");
    addAgreement(kAgreementPayroll, "0755002", "Nu2");
    addAgreement(kAgreementWithholding, "0755003", "");
    // ordal-cli is another process and sees the agreements only once they are in the folder.
    GetCnvList().Save();
  }
  void TearDown() override { GetCnvList().Clear(); }

  static void addAgreement(uint8_t kind, const QByteArray& number, const QByteArray& key) {
    AgreementItem& item = GetCnvList().Add();
    item.Kind = kind;
    item.Description = g("工资");
    item.SetCurrent(number, key);
  }

  Result cli(const QStringList& args) { return cli_test::RunCli(dir.path(), args); }

  QString path(const char* name) const { return dir.filePath(QLatin1String(name)); }

  // A payroll file of three records; the second account holds a letter when asked.
  QString writePayroll(const char* name, bool letterInAccount = false, int version = 2) {
    RecordTable t;
    DefineLaiPanTable(t);
    const QList<QList<QByteArray>> rows = {
        {g("张三"), "6225001", "1234.5", "R1"},
        {g("李四"), letterInAccount ? "62X5" : "6225002", "0.01", ""},
        {g("王五"), "6225003", "100", "R3"}};
    for (const auto& row : rows) {
      t.Append();
      for (int f = 0; f < row.size(); ++f)
        if (!row[f].isEmpty()) t.SetAsText(f, row[f]);
      t.Post();
    }
    StandardFormat w;
    w.FileName = path(name);
    w.FileKind = kPayrollData;
    w.PrimaryTable = &t;
    w.AgreementNo = "0755001";
    w.AgreementKey = "K3y!";
    // The totals of 9 do not fit the rows, so a test can tell a header shown as stored (info gives
    // 9) from one worked out anew (convert gives 1334.51 and 3). The stamp {OLD} serves the same
    // end.
    for (const QByteArray& line :
         {QByteArray("CnvNbr=0755001"), "CnvNam=" + g("工资"), QByteArray("CcyNbr=10"),
          QByteArray("Year=2025"), QByteArray("Month=01"), QByteArray("TtlAmt=9"),
          QByteArray("TtlCnt=9"), QByteArray("TimeStamp={OLD}")})
      w.HeaderValues().AddLine(line);
    w.Write();
    EXPECT_EQ(w.Status, kStatusOk);
    if (version != 2) {
      QFile f(w.FileName);
      EXPECT_TRUE(f.open(QIODevice::ReadOnly));
      QByteArray bytes = f.readAll();
      f.close();
      // Byte 8 holds the version, which Write() has set to the current one, 2.
      bytes[8] = char(version);
      if (version > 2) {  // a newer file still carries a fitting check value
        // The last 16 bytes are the MD5 of all that goes before, so it is taken again over the
        // changed bytes. Version 1 keeps the old trailing bytes, and the convert test expects such
        // a file to be read.
        bytes.chop(16);
        bytes += Md5::ToBytes(Md5::Of(bytes));
      }
      EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
      f.write(bytes);
    }
    return w.FileName;
  }

  // A return file with one record in each table: 100 paid, and a failed one with 0 in field 2 and
  // its original amount, 150, in field 3. Agreement 0755009 is not among those SetUp registers,
  // which gives the convert test of return files its point.
  QString writeReturn(const char* name) {
    RecordTable s, f;
    DefineHuiPanTable(s, true);
    DefineHuiPanTable(f, false);
    s.Append();
    s.SetAsText(0, g("甲"));
    s.SetAsText(1, "1001");
    s.SetAsText(2, "100");
    s.Post();
    f.Append();
    f.SetAsText(0, g("乙"));
    f.SetAsText(1, "2001");
    f.SetAsText(2, "0");
    f.SetAsText(3, "150");
    f.SetAsText(5, g("户名不符"));
    f.Post();
    StandardFormat w;
    w.FileName = path(name);
    w.FileKind = kPayrollReturn;
    w.PrimaryTable = &s;
    w.SecondaryTable = &f;
    w.AgreementNo = "0755009";
    w.HeaderValues().AddLine("CnvNbr=0755009");
    w.Write();
    EXPECT_EQ(w.Status, kStatusOk);
    return w.FileName;
  }

  ConfigFolder dir;
};

// The total is worked out from the records, 1234.5 + 0.01 + 100 = 1334.51, while the header keeps
// its 9. The key itself must not appear in the output.
TEST_F(DataFileCliTest, InfoDescribesPayrollFile) {
  const Result r = cli({"info", writePayroll("p.agf")});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  const QJsonObject o = r.json();
  EXPECT_EQ(o["kind"].toInt(), 0);
  EXPECT_EQ(o["version"].toInt(), 2);
  EXPECT_EQ(o["agreement"].toString(), "0755001");
  // The default of true makes a missing value fail the test.
  EXPECT_EQ(o["standard_key"].toBool(true), false);
  EXPECT_FALSE(r.out.contains("K3y!"));
  const QJsonObject header = o["header"].toObject();
  EXPECT_EQ(header["CnvNam"].toString(), u("工资"));
  EXPECT_EQ(header["TtlAmt"].toString(), "9");
  // File order, not alphabetical.
  EXPECT_LT(r.out.indexOf("\"CnvNbr\""), r.out.indexOf("\"CcyNbr\""));
  // Looked up in the raw output, as QJsonObject sorts its keys; by the alphabet Month would come
  // before Year.
  EXPECT_LT(r.out.indexOf("\"Year\""), r.out.indexOf("\"Month\""));
  const QJsonArray tables = o["tables"].toArray();
  ASSERT_EQ(tables.size(), 1);
  EXPECT_EQ(tables[0].toObject()["count"].toInt(), 3);
  EXPECT_EQ(tables[0].toObject()["fields"].toArray().size(), 7);
  EXPECT_EQ(tables[0].toObject()["fields"].toArray()[0].toString(), "xEacNam");
  EXPECT_EQ(o["totals"].toObject()["amount"].toString(), "1334.51");
  EXPECT_EQ(o["totals"].toObject()["transacted"].toString(), "0");
  EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
}

// The amount 100 is the paid record's, since the failed one holds 0 there, and the original 150 is
// the failed record's.
TEST_F(DataFileCliTest, InfoOfReturnFileAndKindOption) {
  const QString file = writeReturn("r.agh");
  Result r = cli({"info", file});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  QJsonObject o = r.json();
  EXPECT_EQ(o["tables"].toArray().size(), 2);
  EXPECT_TRUE(o["standard_key"].toBool());
  EXPECT_EQ(o["totals"].toObject()["amount"].toString(), "100");
  EXPECT_EQ(o["totals"].toObject()["original"].toString(), "150");
  // The kind given decides, whatever the extension.
  QFile::copy(file, path("r.bin"));
  // The copy's extension names no kind, so --kind 2 has to. Kind 0 on a return file counts as a
  // fault of the file, status 1, not of the call.
  r = cli({"info", path("r.bin"), "--kind", "2"});
  EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
  r = cli({"info", file, "--kind", "0"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err.trimmed(), u("文件类型不匹配，或文件损坏."));
}

// Amounts come without padding, 1234.5 and not 1234.50, and a field that was not set, such as
// number 6, is an empty string.
TEST_F(DataFileCliTest, DumpGivesEveryValueAsText) {
  const Result r = cli({"dump", writePayroll("p.agf")});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  const QJsonArray tables = r.json()["tables"].toArray();
  ASSERT_EQ(tables.size(), 1);
  const QJsonObject t = tables[0].toObject();
  EXPECT_EQ(t["fields"].toArray()[2].toString(), "xTrxAmt");
  const QJsonArray records = t["records"].toArray();
  ASSERT_EQ(records.size(), 3);
  const QJsonArray first = records[0].toArray();
  ASSERT_EQ(first.size(), 7);
  EXPECT_EQ(first[0].toString(), u("张三"));
  EXPECT_EQ(first[2].toString(), "1234.5");
  EXPECT_EQ(first[6].toString(), "");
  EXPECT_EQ(records[1].toArray()[2].toString(), "0.01");
}

// The parts are turned into records with payroll fields. For the failed one the amount is the
// original 150, not the 0 that was paid; all gives the paid record first.
TEST_F(DataFileCliTest, DumpReturnPartAsPayrollData) {
  const QString file = writeReturn("r.agh");
  struct Case {
    const char* part;
    QStringList names, amounts;
  };
  for (const Case& c : {Case{"succ", {u("甲")}, {"100"}}, Case{"fail", {u("乙")}, {"150"}},
                        Case{"all", {u("甲"), u("乙")}, {"100", "150"}}}) {
    const Result r = cli({"dump", file, "--return-part", QLatin1String(c.part)});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QJsonArray tables = r.json()["tables"].toArray();
    ASSERT_EQ(tables.size(), 1);
    EXPECT_EQ(tables[0].toObject()["fields"].toArray()[0].toString(), "xEacNam");
    const QJsonArray records = tables[0].toObject()["records"].toArray();
    ASSERT_EQ(records.size(), c.names.size()) << c.part;
    for (int i = 0; i < c.names.size(); ++i) {
      EXPECT_EQ(records[i].toArray()[0].toString(), c.names[i]);
      EXPECT_EQ(records[i].toArray()[2].toString(), c.amounts[i]);
    }
  }
}

// Starts from a version 1 file and ends with version 2, totals worked out from the records and a
// new stamp in place of {OLD}.
TEST_F(DataFileCliTest, ConvertSavesCurrentVersionUnderRegisteredKey) {
  const QString source = writePayroll("old.agf", false, 1);
  const QString target = path("new.agf");
  Result r = cli({"convert", source, target});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();

  StandardFormat reader;
  RecordTable t;
  DefineLaiPanTable(t);
  reader.FileName = target;
  reader.FileKind = kPayrollData;
  reader.PrimaryTable = &t;
  reader.Read();
  ASSERT_EQ(reader.Status, kStatusOk) << reader.FailMessage.toStdString();
  EXPECT_EQ(reader.FileVersion, 2);
  EXPECT_EQ(reader.AgreementNo, "0755001");
  EXPECT_EQ(reader.AgreementKey, "K3y!");
  EXPECT_EQ(t.RecordCount(), 3);
  EXPECT_EQ(reader.HeaderValues().Value("TtlAmt"), "1334.51");
  EXPECT_EQ(reader.HeaderValues().Value("TtlCnt"), "3");
  EXPECT_EQ(reader.HeaderValues().Value("CnvNam"), g("工资"));
  const QString stamp = QString::fromLatin1(reader.HeaderValues().Value("TimeStamp"));
  EXPECT_TRUE(QRegularExpression("^\\{[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}\\}$")
                  .match(stamp)
                  .hasMatch())
      << stamp.toStdString();
  EXPECT_EQ(reader.HeaderValues().Lines().first(), "CnvNbr=0755001");  // order kept

  // Another registered agreement: its number and its current key.
  r = cli({"convert", source, path("other.agf"), "--agreement", "0755002"});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  StandardFormat other;
  RecordTable t2;
  DefineLaiPanTable(t2);
  other.FileName = path("other.agf");
  other.FileKind = kPayrollData;
  other.PrimaryTable = &t2;
  other.Read();
  ASSERT_EQ(other.Status, kStatusOk) << other.FailMessage.toStdString();
  // Number, key and the header's CnvNbr must change together, while the records stay.
  EXPECT_EQ(other.AgreementNo, "0755002");
  EXPECT_EQ(other.AgreementKey, "Nu2");
  EXPECT_EQ(other.HeaderValues().Value("CnvNbr"), "0755002");
  EXPECT_EQ(t2.TextAt(0, 0), g("张三"));
}

// The agreement is refused with nothing written: neither the target nor a file of its name with a
// leading ~ may remain.
TEST_F(DataFileCliTest, ConvertRefusesUnregisteredAgreement) {
  const QString source = writePayroll("p.agf");
  const Result r = cli({"convert", source, path("x.agf"), "--agreement", "0799999"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err.trimmed(), u("协议号0799999不存在！"));
  EXPECT_FALSE(QFile::exists(path("x.agf")));
  EXPECT_FALSE(QFile::exists(path("~x.agf")));
}

// 0755009 is not registered, yet the conversion succeeds: without --agreement a return file keeps
// the number it has.
TEST_F(DataFileCliTest, ConvertKeepsReturnFilesAgreement) {
  const Result r = cli({"convert", writeReturn("r.agh"), path("r2.agh")});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  const Result info = cli({"info", path("r2.agh")});
  ASSERT_EQ(info.exitCode, 0);
  EXPECT_EQ(info.json()["agreement"].toString(), "0755009");
  EXPECT_EQ(info.json()["header"].toObject()["CnvNbr"].toString(), "0755009");
  EXPECT_EQ(cli({"convert", path("r2.agh"), path("r3.agf")}).exitCode, 2);  // kind differs
}

// The messages are compared with the whole trimmed error output, so one printed twice would fail
// too.
TEST_F(DataFileCliTest, MessagesGoToStandardError) {
  // A damaged file: the system's message and exit status 1.
  const QString file = writePayroll("d.agf");
  {
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    // One byte is overwritten and the length stays, so the file differs in content alone and the
    // check value has to catch it.
    f.seek(40);
    f.write("!");
  }
  Result r = cli({"info", file});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err.trimmed(), u("文件校验值错."));
  EXPECT_TRUE(r.out.isEmpty());

  // Warnings and notices are printed and the command goes on.
  // Each once, as the window's box says it: a warning with its caption, a plain message.
  r = cli({"info", writePayroll("w.agf", true)});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.err.trimmed(), u("注意: 账号字段有非数字字符，请检查标记为红色的记录."));
  r = cli({"dump", writePayroll("v3.agf", false, 3)});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.err.trimmed(), u("应用程序版本低于文件版本，请及时更新程序."));
  // Both at once: the version message comes before the warning about the account.
  r = cli({"dump", writePayroll("v3w.agf", true, 3)});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.err.trimmed(), u("应用程序版本低于文件版本，请及时更新程序.\n"
                               "注意: 账号字段有非数字字符，请检查标记为红色的记录."));
}

// In turn: no file, a word too many, an unknown extension, an unknown kind, a return part of a
// payroll file, an unknown part, a missing target, and an agreement given for a return file.
TEST_F(DataFileCliTest, WrongUsage) {
  const QString file = writePayroll("p.agf");
  for (const QStringList& args :
       {QStringList{"info"}, QStringList{"info", file, "extra"}, QStringList{"info", "x.txt"},
        QStringList{"info", file, "--kind", "9"}, QStringList{"dump", file, "--return-part", "all"},
        QStringList{"dump", writeReturn("r.agh"), "--return-part", "some"},
        QStringList{"convert", file},
        QStringList{"convert", writeReturn("r.agh"), "y.agh", "--agreement", "1"}}) {
    const Result r = cli(args);
    EXPECT_EQ(r.exitCode, 2) << args.join(' ').toStdString();
  }
}

}  // namespace
}  // namespace ordal
