// ordal-cli import of the old DBF tables, the Kovra pairs, Shenzhen Mobile, Shekou and the
// bank's return files: checked through the JSON it prints and by reading the target back.

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "cli_fixture.h"
#include "cli_run.h"

#include "config/app_paths.h"
#include "config/settings.h"
#include "datafiles/standard_format.h"
#include "dbf_bytes.h"
#include "kovra_dbf_pair.h"
#include "records/layouts.h"
#include "records/record_table.h"
#include "registry/agreement_registry.h"
#include "text/gbk.h"
#include "text_bytes.h"

namespace ordal {
namespace {

using Result = cli_test::CliResult;

// The targets are written under an agreement of the registry, as a save would.
class ImportFormatsCliTest : public cli_test::CliFixture {
 protected:
  // The target is named for the kind imported, as the windows would save it.
  Result import(const QString& source, const QStringList& options) {
    // The choice looks for the word withholding among the options; every other kind, batch
    // included, gets out.agf. The name is kept because target() and dumped() refer to the latest
    // import.
    target_ = path(options.contains(QStringLiteral("withholding")) ? QStringLiteral("out.agk")
                                                                   : QStringLiteral("out.agf"));
    // Clears the result of an earlier import of the same name, so a file found afterwards was
    // written by this run.
    QFile::remove(target());
    // The caller's options go last, after the source, the target and the agreement that every
    // import here shares.
    return cli(QStringList{QStringLiteral("import"), source, QStringLiteral("-o"), target(),
                           QStringLiteral("--agreement"), QStringLiteral("0755001")} +
               options);
  }

  QString target() const { return target_; }
  // Creates the folder if needed and returns it with a closing slash, the form in which a pair's
  // folder is handed to the import.
  QString folder(const QString& name) const {
    QDir(dir.path()).mkpath(name);
    return path(name) + QLatin1Char('/');
  }

  static void write(const QString& file, const QByteArray& bytes) {
    QFile f(file);
    // ASSERT in a helper leaves only the helper: the calling test goes on, but is already marked
    // as failed.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
  }

  // Reads the target of the latest import, so it must be called before the next one. Each row is
  // name, account and amount joined by bars; a field named in extra is added as a fourth part.
  QStringList dumped(const char* extra = nullptr) { return dumpedRows(target(), extra); }

  // "source place severity" of every finding.
  static QStringList problems(const QJsonObject& json) {
    QStringList found;
    for (const QJsonValue v : json["problems"].toArray()) {
      const QJsonObject p = v.toObject();
      // Findings of a single file have no source, which would leave a leading blank; trimming it
      // gives "第1条记录 warning" where a pair gives "PAY.dat 第2行 warning".
      found << (p["source"].toString() + QLatin1Char(' ') + p["place"].toString() +
                QLatin1Char(' ') + p["severity"].toString())
                   .trimmed();
    }
    return found;
  }

  // A Kovra fixed-width or Shenzhen Mobile pair: summary and detail lines.
  QString fixedPair(const QString& name, const QByteArray& type, const QByteArray& count,
                    const QByteArray& amount, const QList<QByteArray>& details) {
    // The fields stand at fixed positions, 91 bytes in all with a one-byte type. Count "3" becomes
    // 00000003 and amount "1100.5" becomes 000000001100.5. Padding does not cut, so a longer value
    // would push every later field to the right. The date 20090315 is where the target's year 2009
    // and month 03 come from.
    const QByteArray summary = "00000" + QByteArray("54321") + "0" + type + QByteArray(11, ' ') +
                               count.rightJustified(8, '0') + amount.rightJustified(14, '0') +
                               QByteArray(22, '0') + "20090315" + QByteArray(16, ' ');
    write(path(name + QStringLiteral(".ttl")), summary + "\r\n");
    // The detail file shares the base name of the summary and every line ends in CRLF, the last
    // one too.
    write(path(name + QStringLiteral(".dat")), details.join("\r\n") + "\r\n");
    // Only the summary's path is returned: the import is given that one and finds the .dat beside
    // it.
    return path(name + QStringLiteral(".ttl"));
  }

  // Empty until the first import() of a test.
  QString target_;
};

// Builds one detail line: name, "09", account in 21 bytes, amount in 12 and the flag. Widths count
// bytes, not characters, and nothing is cut when a value is too long. The name takes 10 bytes in
// the Kovra lines, 46 bytes in all, and 11 in the Shenzhen Mobile lines, 47 in all.
QByteArray kovraDetail(const char* name, const QByteArray& account, const QByteArray& amount,
                       int nameWidth, char flag = 'X') {
  return g(name).leftJustified(nameWidth, ' ') + "09" + account.leftJustified(21, ' ') +
         amount.rightJustified(12, ' ') + flag;
}

// The old DBF table: every finding with its record, nothing written while one is an error;
// --skip-bad writes the good records, exactly as read.
TEST_F(ImportFormatsCliTest, OldDbfTable) {
  const QString source = QStringLiteral(ORDAL_TEST_DATA_DIR "/dbf/old_payroll.dbf");
  const Result refused = import(source, {QStringLiteral("--kind"), QStringLiteral("payroll")});
  EXPECT_EQ(refused.exitCode, 1) << refused.err.toStdString();
  EXPECT_FALSE(QFile::exists(target()));
  const QJsonObject json = refused.json();
  // Counts the records that could be taken, though none was written. Their sum is 1234.56 + 0.01 +
  // 12345678.91 = 12346913.48; the left-out fourth record and the negative fifth are not in it.
  EXPECT_EQ(json["records"].toInt(), 3);
  EXPECT_EQ(json["amount"].toString(), QStringLiteral("12346913.48"));
  // The order matters as well: findings follow the records, and one record can have several, as
  // the fifth has a warning and an error.
  EXPECT_EQ(problems(json),
            QStringList({u("第1条记录 warning"), u("第2条记录 warning"), u("第2条记录 warning"),
                         u("第4条记录 left-out"), u("第5条记录 warning"), u("第5条记录 error")}));
  // The last of the six findings, the error of record 5.
  const QJsonObject negative = json["problems"].toArray()[5].toObject();
  EXPECT_EQ(negative["column"].toString(), u("金额"));
  EXPECT_EQ(negative["value"].toString(), QStringLiteral("-3.25"));
  EXPECT_EQ(negative["row"].toInt(), 5);

  // The same table is now taken as withholding, so the target changes to out.agk and the first
  // refusal cannot have left anything there.
  const Result written = import(source, {QStringLiteral("--kind"), QStringLiteral("withholding"),
                                         QStringLiteral("--skip-bad")});
  ASSERT_EQ(written.exitCode, 0) << written.err.toStdString();
  EXPECT_EQ(dumped(), QStringList({u("张三|12345678|1234.56"), u("李四|1234567890123456|0.01"),
                                   u("王五|1234567807|12345678.91")}));
}

TEST_F(ImportFormatsCliTest, ShekouTable) {
  // One good record and one whose amount is no number, so both outcomes show in a single table.
  const testing::DbfTableBytes table{
      {{"CO_NO", 'C', 8, 0},
       {"CO_ACNO", 'C', 25, 0},
       {"CO_FMAUNT", 'N', 13, 2},
       {"FEE_DATE", 'C', 8, 0}},
      {{g("甲"), "1234567802", "10.50", "200903"}, {g("乙"), "6222000011112222", "abc", "200904"}},
      {}};
  write(path("sk.dbf"), testing::DbfBytes(table));
  const QStringList options = {QStringLiteral("--kind"), QStringLiteral("payroll"),
                               QStringLiteral("--format"), QStringLiteral("shekou")};
  const Result refused = import(path("sk.dbf"), options);
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_EQ(problems(refused.json()), QStringList({u("第1条记录 warning"), u("第2条记录 error")}));
  // The same options with --skip-bad added, so the only difference from the refused run is that
  // the bad record is passed over.
  const Result written = import(path("sk.dbf"), options + QStringList{"--skip-bad"});
  ASSERT_EQ(written.exitCode, 0) << written.err.toStdString();
  EXPECT_EQ(written.json()["amount"].toString(), QStringLiteral("10.50"));
  // The account 1234567802 arrives as 12345678, and FEE_DATE lands in xCprAct. The dump writes
  // 10.5 where the JSON says 10.50.
  EXPECT_EQ(dumped("xCprAct"), QStringList(u("甲|12345678|10.5|200903")));
}

// The Kovra pairs in their three forms and the Shenzhen Mobile pair: the findings name the
// detail file, the pair's own header goes into the target.
TEST_F(ImportFormatsCliTest, KovraAndMobilePairs) {
  // The summary agrees with all three lines as written: 1000.00 + 100.50 + 0 = 1100.5. The third
  // line counts there although its zero amount is then refused.
  const QString fixed = fixedPair(QStringLiteral("PAY"), "0", "3", "1100.5",
                                  {kovraDetail("张三", "6222000011112222", "1000.00", 10),
                                   kovraDetail("李四", "6222-0000-3333", "100.50", 10),
                                   kovraDetail("王五", "6222000044445555", "0", 10)});
  const Result kovra = import(
      fixed, {QStringLiteral("--kind"), QStringLiteral("payroll"), QStringLiteral("--format"),
              QStringLiteral("kovra-fixed"), QStringLiteral("--skip-bad")});
  ASSERT_EQ(kovra.exitCode, 0) << kovra.err.toStdString();
  EXPECT_EQ(problems(kovra.json()),
            QStringList({u("PAY.dat 第2行 warning"), u("PAY.dat 第3行 error")}));
  EXPECT_EQ(dumped(), QStringList({u("张三|6222000011112222|1000"), u("李四|622200003333|100.5")}));
  // Reads the target's header with the info command. Year and month come from the summary's date
  // 20090315, and no option gave them.
  const QJsonObject header = QJsonDocument::fromJson(cli({QStringLiteral("info"), target()}).out)
                                 .object()["header"]
                                 .toObject();
  EXPECT_EQ(header["CcyNbr"].toString(), QStringLiteral("10"));
  EXPECT_EQ(header["Year"].toString(), QStringLiteral("2009"));
  EXPECT_EQ(header["Month"].toString(), QStringLiteral("03"));
  EXPECT_EQ(header["TtlAmt"].toString(), QStringLiteral("1100.5"));

  // The summary's total is the details' as written: a pair that disagrees fails, and the
  // JSON is printed all the same.
  const QString wrong =
      fixedPair(QStringLiteral("BAD"), "0", "1", "5", {kovraDetail("甲", "1", "6", 10)});
  const Result failed = import(wrong, {QStringLiteral("--kind"), QStringLiteral("payroll"),
                                       QStringLiteral("--format"), QStringLiteral("kovra-fixed")});
  EXPECT_EQ(failed.exitCode, 1);
  EXPECT_TRUE(failed.err.contains(u("汇总文件中金额(5.00)与明细文件中总金额(6.00)不符.")))
      << failed.err.toStdString();
  EXPECT_TRUE(failed.json().contains(QStringLiteral("problems")));
  EXPECT_FALSE(QFile::exists(target()));

  const Result variable = import(QStringLiteral(ORDAL_TEST_DATA_DIR "/kovra/var"),
                                 {QStringLiteral("--kind"), QStringLiteral("payroll"),
                                  QStringLiteral("--format"), QStringLiteral("kovra-variable")});
  ASSERT_EQ(variable.exitCode, 0) << variable.err.toStdString() << variable.out.constData();
  EXPECT_EQ(variable.json()["records"].toInt(), 3);
  EXPECT_EQ(dumped().size(), 3);

  const QString pair = folder(QStringLiteral("kdbf"));
  // The 2 and 15.00 match both rows, 10.00 + 5.00, although the second row, marked by its closing
  // true, is left out of the target.
  ASSERT_TRUE(testing::WriteKovraDbfPair(
      pair, "1", "2", "15.00",
      {{g("甲"), "09", "111", "10.00"}, {g("乙"), "09", "222", "5.00", true}}));
  // Here the import is given the folder and not one of its files.
  const Result dbf = import(pair, {QStringLiteral("--kind"), QStringLiteral("withholding"),
                                   QStringLiteral("--format"), QStringLiteral("kovra-dbf")});
  EXPECT_EQ(dbf.exitCode, 0) << dbf.err.toStdString();
  EXPECT_EQ(problems(dbf.json()), QStringList(u("Data.dbf 第2条记录 left-out")));
  EXPECT_EQ(dumped(), QStringList(u("甲|111|10")));

  // The amounts 10.5 and 20 add up to the 30.5 of the summary. Each name is expected twice in the
  // target, as the name and again in xTrxTxt.
  const QString mobile = fixedPair(QStringLiteral("M"), "1", "2", "30.5",
                                   {kovraDetail("中国移动", "100200300", "10.5", 11),
                                    kovraDetail("深圳分公司", "400500", "20", 11)});
  const Result szyd = import(mobile, {QStringLiteral("--kind"), QStringLiteral("withholding"),
                                      QStringLiteral("--format"), QStringLiteral("mobile")});
  ASSERT_EQ(szyd.exitCode, 0) << szyd.err.toStdString();
  EXPECT_EQ(szyd.json()["amount"].toString(), QStringLiteral("30.50"));
  EXPECT_EQ(dumped("xTrxTxt"), QStringList({u("中国移动|100200300|10.5|中国移动"),
                                            u("深圳分公司|400500|20|深圳分公司")}));
}

// A payroll return by its parts: a failed record asks again for what is still owed, with a
// warning; the opened accounts of a batch return go into a payroll or withholding file.
TEST_F(ImportFormatsCliTest, ReturnFiles) {
  RecordTable succeeded, failed;
  DefineHuiPanTable(succeeded, true);
  DefineHuiPanTable(failed, false);
  // Adds one record: Append opens it, the fields are set, Post completes it. A null original
  // leaves zCprAmt unset, as for the succeeded record, which has no open remainder.
  auto add = [](RecordTable& t, const char* name, const char* account, const char* transacted,
                const char* original) {
    t.Append();
    t.SetAsText(t.FieldIndex("zEacNam"), g(name));
    t.SetAsText(t.FieldIndex("zEacNbr"), account);
    t.SetAsText(t.FieldIndex("zTrxAmt"), transacted);
    if (original) t.SetAsText(t.FieldIndex("zCprAmt"), original);
    t.Post();
  };
  // Three situations: paid in full, nothing paid of 150, and 1000 paid of 3000. Only the last asks
  // for an amount that differs from the original, 3000 - 1000 = 2000, and so only it gives a
  // warning.
  add(succeeded, "甲", "6222000000000001", "100", nullptr);
  add(failed, "乙", "6222000000000002", "0", "150");
  add(failed, "丙", "6222000000000003", "1000", "3000");
  StandardFormat writer;
  writer.FileName = path(QStringLiteral("r.agh"));
  writer.FileKind = kPayrollReturn;
  // The return carries another agreement than the 0755001 that import() passes, and the import is
  // accepted all the same.
  writer.AgreementNo = "0799999";
  // The writer holds pointers, so both tables must live until Write() has returned.
  writer.PrimaryTable = &succeeded;
  writer.SecondaryTable = &failed;
  writer.Write();
  // Every case below reads this file, so the test stops here if it was not written.
  ASSERT_EQ(writer.Status, kStatusOk) << writer.FailMessage.toStdString();

  // The amounts follow from the rows: 100 for the succeeded part, 150 + 2000 = 2150 for the failed
  // one, 2250 for both. The warning counts within its part: in "all" the partly paid record comes
  // third but is still record 2 of the failed part.
  const struct {
    const char* part;
    int records;
    const char* amount;
    QStringList problems;
    QStringList rows;
  } cases[] = {
      {"succ", 1, "100.00", {}, {u("甲|6222000000000001|100")}},
      {"fail",
       2,
       "2150.00",
       {u("失败 第2条记录 warning")},
       {u("乙|6222000000000002|150"), u("丙|6222000000000003|2000")}},
      {"all",
       3,
       "2250.00",
       {u("失败 第2条记录 warning")},
       {u("甲|6222000000000001|100"), u("乙|6222000000000002|150"), u("丙|6222000000000003|2000")}},
  };
  // Every round imports the same return; only --part changes, and import() removes the previous
  // target first.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.part);
    const Result r = import(writer.FileName, {QStringLiteral("--kind"), QStringLiteral("payroll"),
                                              QStringLiteral("--part"), QLatin1String(c.part)});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.json()["records"].toInt(), c.records);
    EXPECT_EQ(r.json()["amount"].toString(), QLatin1String(c.amount));
    EXPECT_EQ(problems(r.json()), c.problems);
    EXPECT_EQ(dumped(), c.rows);
  }
  // Imported once more to look inside the warning: value holds the original amount, after the
  // amount that goes into the file.
  const Result fail = import(writer.FileName, {QStringLiteral("--kind"), QStringLiteral("payroll"),
                                               QStringLiteral("--part"), QStringLiteral("fail")});
  const QJsonObject warning = fail.json()["problems"].toArray()[0].toObject();
  EXPECT_EQ(warning["message"].toString(),
            u("原始金额 3,000.00，已成功 1,000.00：导入未付的 2,000.00"));
  EXPECT_EQ(warning["value"].toString(), QStringLiteral("3,000.00"));
  EXPECT_EQ(warning["after"].toString(), QStringLiteral("2,000.00"));

  const QString bth = QStringLiteral(ORDAL_TEST_DATA_DIR "/xml/batch_return.bth");
  const Result opened = import(bth, {QStringLiteral("--kind"), QStringLiteral("withholding")});
  ASSERT_EQ(opened.exitCode, 0) << opened.err.toStdString();
  EXPECT_EQ(opened.json()["records"].toInt(), 1);
  // The bar at the end is an empty amount: an opened account brings a name and a number but no
  // sum.
  EXPECT_EQ(dumped(), QStringList(u("周镕|6225880100000011|")));
  // The batch window takes no return; a batch return has no failed part to import.
  EXPECT_EQ(import(bth, {QStringLiteral("--kind"), QStringLiteral("batch")}).exitCode, 2);
  EXPECT_EQ(import(bth, {QStringLiteral("--kind"), QStringLiteral("payroll"),
                         QStringLiteral("--part"), QStringLiteral("fail")})
                .exitCode,
            2);
  // target() now means out.agf, the name both refused imports used; the out.agk written just
  // before is not what is looked for.
  EXPECT_FALSE(QFile::exists(target()));
}

}  // namespace
}  // namespace ordal
