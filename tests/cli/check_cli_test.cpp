// ordal-cli check and the control totals of import, through their JSON and exit codes.
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

#include "cli_fixture.h"
#include "cli_run.h"
#include "config/app_paths.h"
#include "config/settings.h"
#include "datafiles/document.h"
#include "records/layouts.h"
#include "records/payroll_checks.h"
#include "records/record_table.h"
#include "registry/agreement_registry.h"
#include "text/gbk.h"

namespace ordal {
namespace {

// The owner's, the group's and the others' permissions, as the file mode holds them.
constexpr QFileDevice::Permissions kModeBits =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
    QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
    QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;

using Result = cli_test::CliResult;

struct Row {
  const char16_t* name;
  const char* account;
  const char* amount;
};

// Adds the writing of payroll files and the reading of problems to the fixture, which registers
// agreement 0755001. Its path() takes a char pointer and hides the fixture's path() for QString.
class CheckCliTest : public cli_test::CliFixture {
 protected:
  QString path(const char* name) const { return dir.filePath(QLatin1String(name)); }

  // A payroll file of the registered agreement, as a window saves it.
  QString write(const char* name, const QString& period, std::initializer_list<Row> rows) {
    Document document(kPayrollData);
    RecordTable& table = document.Table();
    for (const Row& r : rows) {
      table.Append();
      table.SetAsText(0, ToGbk(QString::fromUtf16(r.name)));
      table.SetAsText(1, r.account);
      table.SetAsText(2, r.amount);
      table.Post();
    }
    PayrollHeaderInput h;
    h.AgreementNo = QStringLiteral("0755001");
    h.Description = QStringLiteral("工资");
    h.CurrencyItem = QStringLiteral("10 : 人民币");
    h.Period = period;
    h.RecordCount = table.RecordCount();
    document.SetHeader(PayrollHeaderLines(h));
    document.SetAgreement("0755001", "K3y!");
    const FileOutcome saved = document.Save(path(name));
    EXPECT_TRUE(saved.Ok()) << saved.Message.toStdString();
    return path(name);
  }

  // Turns each problem into severity|row|column|message. The row counts from 1, and 0 marks a
  // problem of the batch as a whole.
  static QStringList messages(const QJsonObject& json) {
    QStringList out;
    for (const QJsonValue v : json["problems"].toArray()) {
      const QJsonObject p = v.toObject();
      out << QStringLiteral("%1|%2|%3|%4")
                 .arg(p["severity"].toString())
                 .arg(p["row"].toInt())
                 .arg(p["column"].toString(), p["message"].toString());
    }
    return out;
  }
};

// 100.5 and 200 make 300.50, so both control totals fit. The comparison is absent from the JSON,
// not empty, as --against was not given.
TEST_F(CheckCliTest, ACleanBatchPassesWithItsCountAndAmount) {
  const QString file =
      write("clean.agf", "202612", {{u"张三", "6222001", "100.5"}, {u"李四", "6222002", "200"}});
  const Result r = cli({"check", file, "--expect-count", "2", "--expect-amount", "300.50"});
  EXPECT_EQ(r.exitCode, 0) << r.err.toStdString() << r.out.toStdString();
  const QJsonObject json = r.json();
  EXPECT_EQ(json["records"].toInt(), 2);
  EXPECT_EQ(json["amount"].toString(), QStringLiteral("300.50"));
  EXPECT_TRUE(json["problems"].toArray().isEmpty());
  EXPECT_FALSE(json.contains("comparison"));
}

// The rows add up to 100 + 50 + 100 + 60 = 310, which is 10 over the 300 expected. Rows 1 and 3
// agree in name, account and amount and are both reported, each on its own row; row 4 has a space
// in its account, which is a warning. The batch's problem comes first, then the rows in order.
TEST_F(CheckCliTest, AnErrorExitsWithOneAndEveryProblemIsListed) {
  const QString file = write("bad.agf", "202612",
                             {{u"张三", "6222001", "100"},
                              {u"李四", "6222002", "50"},
                              {u"张三", "6222001", "100"},
                              {u"王五", "6222 005", "60"}});
  const Result r = cli({"check", file, "--expect-amount", "300"});
  EXPECT_EQ(r.exitCode, 1);
  const QStringList found = messages(r.json());
  ASSERT_EQ(found.size(), 4) << found.join('\n').toStdString();
  EXPECT_TRUE(found[0].startsWith(
      QStringLiteral("error|0|金额|金额不符：应发金额 300.00，本批合计 310.00，多 10.00")));
  EXPECT_TRUE(
      found[1].startsWith(QStringLiteral("error|1|账号|户名、账号、金额都与第3条记录相同")));
  EXPECT_TRUE(found[2].startsWith(QStringLiteral("error|3|账号|")));
  EXPECT_TRUE(found[3].startsWith(QStringLiteral("warning|4|账号|")));

  // Confirmed repeats and the right amount leave warnings only.
  const Result confirmed = cli({"check", file, "--confirm-repeats", "--expect-amount", "310"});
  // Three are left: the two repeats and the account with the space. Warnings alone do not change
  // the exit status.
  EXPECT_EQ(confirmed.exitCode, 0) << confirmed.out.toStdString();
  EXPECT_EQ(messages(confirmed.json()).size(), 3);
}

// Account 6222001 is the same in both files; 6222002 becomes 6222999 under the same name; 6222003
// stays under a longer name; 6222004 is gone and 6222010 new; 6222005 goes from 1000 to 1500, a
// rise of 50 %. Differences do not fail the check, so the status is 0.
TEST_F(CheckCliTest, TheComparisonWithLastMonthsFile) {
  const QString before = write("nov.agf", "202611",
                               {{u"张三", "6222001", "5000"},
                                {u"李四", "6222002", "4000"},
                                {u"王五", "6222003", "3000"},
                                {u"赵六", "6222004", "2000"},
                                {u"钱七", "6222005", "1000"}});
  const QString now = write("dec.agf", "202612",
                            {{u"张三", "6222001", "5000"},
                             {u"李四", "6222999", "4000"},
                             {u"王五五", "6222003", "3000"},
                             {u"吴十", "6222010", "700"},
                             {u"钱七", "6222005", "1500"}});
  const Result r = cli({"check", now, "--against", before});
  EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
  const QJsonObject c = r.json()["comparison"].toObject();
  // Collects one field of a whole group, so the comparisons below also show that nobody else is in
  // it.
  auto names = [&c](const char* group, const char* field) {
    QStringList out;
    for (const QJsonValue v : c[QLatin1String(group)].toArray())
      out << v.toObject()[QLatin1String(field)].toString();
    return out;
  };
  EXPECT_EQ(names("new", "name"), QStringList{QStringLiteral("吴十")});
  EXPECT_EQ(names("gone", "earlier_name"), QStringList{QStringLiteral("赵六")});
  EXPECT_EQ(names("account_changed", "earlier_account"), QStringList{"6222002"});
  EXPECT_EQ(names("name_changed", "earlier_name"), QStringList{QStringLiteral("王五")});
  EXPECT_EQ(names("amount_changed", "amount"), QStringList{"1500"});
  // 50 % is a change at 30 %, not at 60 %.
  const Result wide = cli({"check", now, "--against", before, "--percent", "60"});
  EXPECT_TRUE(wide.json()["comparison"].toObject()["amount_changed"].toArray().isEmpty());
}

// January and February are different files, so neither replaces the other and 2 + 2 = 4 entries
// are counted. In March the first payee's account ends in 9 instead of 1; the warning names the
// latest period with the old account, 202602. The second payee is unchanged and gives none.
TEST_F(CheckCliTest, TheHistoryOfTwoSavedBatchesWarnsOnTheThird) {
  const QString jan =
      write("jan.agf", "202601", {{u"张三", "6222001", "5000"}, {u"李四", "6222002", "4000"}});
  const QString feb =
      write("feb.agf", "202602", {{u"张三", "6222001", "5000"}, {u"李四", "6222002", "4000"}});
  const QString mar =
      write("mar.agf", "202603", {{u"张三", "6222009", "5000"}, {u"李四", "6222002", "4000"}});
  EXPECT_EQ(cli({"history", "add", jan, feb}).exitCode, 0);
  EXPECT_EQ(cli({"history", "count"}).out.trimmed(), QByteArray("4"));
  // Qt also reports the rights of the current user as flags of their own; kModeBits leaves them
  // out of the comparison.
  EXPECT_EQ(QFileInfo(path("payees.db")).permissions() & kModeBits,
            QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  Result r = cli({"check", mar, "--history"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(messages(r.json()),
            QStringList{QStringLiteral(
                "warning|1|账号|户名 张三 在 202602 期的账号为 6222001，本批为 6222009，请核对")});
  // Without --history nothing is asked.
  EXPECT_TRUE(messages(cli({"check", mar}).json()).isEmpty());

  // A damaged file: a warning, and the check still answers.
  {
    // 8192 bytes of one value have no SQLite header, so the use of the file ends in the message
    // for a damaged one.
    QFile db(path("payees.db"));
    ASSERT_TRUE(db.open(QIODevice::WriteOnly | QIODevice::Truncate));
    db.write(QByteArray(8192, '\x5a'));
  }
  r = cli({"check", mar, "--history"});
  EXPECT_EQ(r.exitCode, 0);
  const QStringList damaged = messages(r.json());
  ASSERT_EQ(damaged.size(), 1);
  EXPECT_TRUE(damaged[0].contains(QStringLiteral("已损坏"))) << damaged[0].toStdString();
  // Clearing must work on the damaged file too, since it is the way out that the message names.
  // PayeeDatabase::Clear removes the file without opening it.
  EXPECT_EQ(cli({"history", "clear"}).exitCode, 0);
  EXPECT_FALSE(QFileInfo::exists(path("payees.db")));
}

// In turn: no file, a count that is no number, an amount with a comma, an unknown extension, an
// opening date for a payroll file, and a comparison with a file of another kind. Status 2 keeps a
// wrong call apart from the 1 of a batch with errors.
TEST_F(CheckCliTest, WrongUsageExitsWithTwo) {
  const QString file = write("u.agf", "202612", {{u"张三", "6222001", "1"}});
  for (const QStringList& args :
       {QStringList{"check"}, QStringList{"check", file, "--expect-count", "x"},
        QStringList{"check", file, "--expect-amount", "1,2"}, QStringList{"check", path("a.txt")},
        QStringList{"check", file, "--opening-date", "20260101"},
        QStringList{"check", file, "--against", path("b.btk")}}) {
    EXPECT_EQ(cli(args).exitCode, 2) << args.join(' ').toStdString();
  }
}

// The text file comes from export, so it has a layout that import reads. It holds 2 records of 100
// and 200: the amount 300 fits in both runs, and the wrong count of 3 alone must stop the first
// before out.agf is written.
TEST_F(CheckCliTest, ImportWritesNothingWhenTheTotalsDiffer) {
  const QString file =
      write("src.agf", "202612", {{u"张三", "6222001", "100"}, {u"李四", "6222002", "200"}});
  ASSERT_EQ(cli({"export", file, "-o", path("src.txt")}).exitCode, 0);
  Result r = cli({"import", path("src.txt"), "--kind", "payroll", "-o", path("out.agf"),
                  "--agreement", "0755001", "--expect-count", "3", "--expect-amount", "300"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_FALSE(QFileInfo::exists(path("out.agf")));
  EXPECT_TRUE(messages(r.json()).join('\n').contains(
      QStringLiteral("笔数不符：应发笔数 3，本批 2 笔，少 1 笔")))
      << r.out.toStdString();
  // The same target again, now with the right count, to show that the refusal came from the
  // totals.
  r = cli({"import", path("src.txt"), "--kind", "payroll", "-o", path("out.agf"), "--agreement",
           "0755001", "--expect-count", "2", "--expect-amount", "300"});
  EXPECT_EQ(r.exitCode, 0) << r.err.toStdString() << r.out.toStdString();
  EXPECT_TRUE(QFileInfo::exists(path("out.agf")));
}

}  // namespace
}  // namespace ordal
