// ordal-cli import of the HR system's own workbook by its column titles, the profile kept for
// next month's file, and ordal-cli profiles.

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "cli_fixture.h"
#include "cli_run.h"

#include "config/app_paths.h"
#include "config/settings.h"
#include "records/file_kind.h"
#include "registry/agreement_registry.h"
#include "text/gbk.h"

namespace ordal {
namespace {

QString u(const char* utf8) { return QString::fromUtf8(utf8); }

using Result = cli_test::CliResult;

// Each test drives ordal-cli through one output file, out.agf: import() writes it and dumped()
// reads it back as one "name|account|amount" string per row. A test that imports to another file
// has to call cli() itself.
class ProfilesCliTest : public cli_test::CliFixture {
 protected:
  // The last output is deleted first, so what a test then finds in out.agf, or its absence, comes
  // from this run and not from an earlier import in the same test.
  Result import(const QString& source, const QStringList& options) {
    QFile::remove(path("out.agf"));
    return cli(QStringList{"import", source, "--kind", "payroll", "-o", path("out.agf"),
                           "--agreement", "0755001"} +
               options);
  }

  // A workbook by openpyxl: the rows given (null leaves a cell empty).
  void workbook(const QString& file, const QJsonArray& rows) {
    // The rows travel as compact JSON in the second argument. A JSON null arrives in Python as
    // None, which openpyxl leaves as an empty cell, and numbers stay numbers in the sheet. The
    // helper returns void because the ASSERT macros leave the enclosing function without a value.
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"),
            {QStringLiteral("-c"), QStringLiteral(R"(
import json, sys, openpyxl
wb = openpyxl.Workbook()
ws = wb.active
for row in json.loads(sys.argv[2]):
    ws.append(row)
wb.save(sys.argv[1])
)"),
             file, QString::fromUtf8(QJsonDocument(rows).toJson(QJsonDocument::Compact))});
    ASSERT_TRUE(p.waitForFinished(60000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().constData();
  }

  QStringList dumped() { return dumpedRows(path("out.agf")); }
};

// A title row, the headings in row 2, two people and a total row. The total agrees with the data
// (8000 + 9999.5 = 17999.5), so a correct import has no mismatch to report; keep the sums in step
// when changing a row.
QJsonArray december() {
  return {QJsonArray{"某某公司2026年12月工资表"},
          QJsonArray{"工号", "部门", "姓名", "银行卡号", "应发工资", "扣款", "实发工资", "备注"},
          QJsonArray{"001", "财务部", "张三", "6222000001", 9000, 1000, 8000, QJsonValue()},
          QJsonArray{"002", "研发部", "李四", "6222000002", 12000, 2000.5, 9999.5, "补"},
          QJsonArray{"合计", QJsonValue(), QJsonValue(), QJsonValue(), 21000, 3000.5, 17999.5}};
}

TEST_F(ProfilesCliTest, HrWorkbookByTitlesKeptAndUsedNextMonth) {
  const QString dec = path("december.xlsx");
  workbook(dec, december());
  // Without titles the fixed order reads the title rows as data and refuses the file.
  Result r = import(dec, {});
  EXPECT_NE(r.exitCode, 0);

  r = import(dec, {"--by-title", "--save-profile", u("人事系统工资表")});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString() << r.out.constData();
  // Two records from three rows below the headings: the total row is recognised and left out. The
  // amount is reported as text with two decimals, while the dumped rows keep 9999.5.
  EXPECT_EQ(r.json()["records"].toInt(), 2);
  EXPECT_EQ(r.json()["amount"].toString(), u("17999.50"));
  EXPECT_EQ(dumped(), QStringList({u("张三|6222000001|8000"), u("李四|6222000002|9999.5")}));
  QStringList messages;
  for (const QJsonValue p : r.json()["problems"].toArray())
    messages << p.toObject()["message"].toString();
  // Eight headings less the three in use (姓名, 银行卡号, 实发工资) leave five columns without a field: 工号,
  // 部门, 应发工资, 扣款 and 备注.
  EXPECT_EQ(messages.filter(u("没有对应的字段")).size(), 5) << messages.join('\n').toStdString();
  EXPECT_TRUE(messages.filter(u("不符")).isEmpty());

  // The profile is a plain-text file in the configuration folder.
  const QString file = path(u("profiles/payroll/人事系统工资表.txt"));
  ASSERT_TRUE(QFile::exists(file));
  r = cli({"profiles", "list"});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  const QJsonArray list = QJsonDocument::fromJson(r.out).array();
  ASSERT_EQ(list.size(), 1);
  EXPECT_EQ(list[0].toObject()["name"].toString(), u("人事系统工资表"));
  EXPECT_EQ(list[0].toObject()["kind"].toString(), u("payroll"));
  // The profile lists the field on the left and the column title on the right. The workbook has no
  // column for 参考号, so that field is looked for with nothing after the equals sign.
  r = cli({"profiles", "show", u("人事系统工资表"), "--kind", "payroll"});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  const QString shown = QString::fromUtf8(r.out);
  for (const char* line : {"户名=姓名", "账号=银行卡号", "金额=实发工资", "参考号="})
    EXPECT_TRUE(shown.contains(u(line))) << line << "\n" << shown.toStdString();

  // January: another order, a new column, and a wrong total; the kept profile reads it.
  const QString jan = path("january.xlsx");
  // Two rows stand above the headings here instead of one, and the total's label is in the name
  // column instead of the first. The rows add up to 300.5 (100.5 + 200) against a stated 301.
  workbook(jan, {QJsonArray{"2027年1月"}, QJsonArray{"2027-01-31"},
                 QJsonArray{"实发工资", "姓名", "岗位", "银行卡号", "工号"},
                 QJsonArray{100.5, "王五", "司机", "6222000003", "003"},
                 QJsonArray{200, "赵六", "厨师", "6222000004", "004"}, QJsonArray{301, "合计"}});
  r = import(jan, {"--profile", u("人事系统工资表")});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString() << r.out.constData();
  EXPECT_EQ(dumped(), QStringList({u("王五|6222000003|100.5"), u("赵六|6222000004|200")}));
  messages.clear();
  // Only warnings are gathered, which checks the severity along with the text: a wrong total is
  // reported, yet the import still succeeds and writes its file.
  for (const QJsonValue p : r.json()["problems"].toArray())
    if (p.toObject()["severity"].toString() == u("warning"))
      messages << p.toObject()["message"].toString();
  EXPECT_EQ(messages.filter(u("合计行的金额 301.00 与导入的金额合计 300.50 不符")).size(), 1)
      << messages.join('\n').toStdString();

  r = cli({"profiles", "delete", u("人事系统工资表"), "--kind", "payroll"});
  EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_FALSE(QFile::exists(file));
  // The same command worked before the deletion, so the profile is the only thing that changed.
  // The error has to name it, and no output may be left behind.
  r = import(jan, {"--profile", u("人事系统工资表")});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_TRUE(r.err.contains(u("人事系统工资表"))) << r.err.toStdString();
  EXPECT_FALSE(QFile::exists(path("out.agf")));
}

TEST_F(ProfilesCliTest, MapOptionsChooseTheColumns) {
  const QString file = path("two.xlsx");
  // Every candidate column holds a different value (1111 or 2222, 1 or 2), so the dumped row alone
  // tells which column was taken.
  workbook(file, {QJsonArray{"户名", "卡号", "账号", "实发金额", "实发工资"},
                  QJsonArray{"张三", "1111", "2222", 1, 2}});
  // Two amounts a synonym would take: the program picks neither.
  Result r = import(file, {"--by-title"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_TRUE(r.err.contains(u("金额（\"实发金额\"、\"实发工资\"）"))) << r.err.toStdString();
  EXPECT_FALSE(QFile::exists(path("out.agf")));
  // One --map settles the doubtful amount; the other fields are still found by title, without
  // --by-title being given.
  r = import(file, {"--map", u("金额=实发金额")});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_EQ(dumped(), QStringList{u("张三|2222|1")});  // 账号 by its own title, not 卡号
  // No heading is called A: it is taken as the column letter, here the 户名 column. The other two
  // mappings override what the titles alone would give, so 1111 and 2 replace 2222 and 1.
  r = import(file, {"--map", u("账号=卡号"), "--map", u("金额=实发工资"), "--map", u("户名=A")});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_EQ(dumped(), QStringList{u("张三|1111|2")});

  // A column the file lacks, a field the kind lacks, a malformed option.
  r = import(file, {"--map", u("金额=应发工资")});
  // Exit code 1 means the mapping is well formed but this file cannot satisfy it; the options
  // tried after it are wrong in themselves and end with 2, the usage code.
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_TRUE(r.err.contains(u("金额=应发工资"))) << r.err.toStdString();
  EXPECT_FALSE(QFile::exists(path("out.agf")));
  EXPECT_EQ(import(file, {"--map", u("证件号码=卡号")}).exitCode, 2);
  EXPECT_EQ(import(file, {"--map", u("金额")}).exitCode, 2);
  // A profile's name becomes a file name in the profile folder, so a name with a path in it is
  // refused as wrong usage.
  EXPECT_EQ(import(file, {"--by-title", "--save-profile", "../x"}).exitCode, 2);
  EXPECT_FALSE(QFile::exists(path("x.txt")));
}

TEST_F(ProfilesCliTest, HeadingRowGivenAndFormatsWithoutTitles) {
  const QString dec = path("december.xlsx");
  workbook(dec, december());
  Result r = import(dec, {"--heading-row", "1"});  // the title row holds no field's title
  EXPECT_EQ(r.exitCode, 1);
  // The message names the fields that found no column, all three of them, since row 1 has just the
  // sheet's title.
  EXPECT_TRUE(r.err.contains(u("户名、账号、金额"))) << r.err.toStdString();
  // Rows are counted from 1, so 2 is the row with the headings in december().
  r = import(dec, {"--heading-row", "2"});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_EQ(dumped().size(), 2);
  EXPECT_EQ(import(dec, {"--heading-row", "11"}).exitCode, 2);
  // Titles cannot be asked of a .dbf file, and that is a usage error. The test writes no such
  // file, so the refusal cannot depend on its contents.
  EXPECT_EQ(import(path("old.dbf"), {"--by-title"}).exitCode, 2);
}

TEST_F(ProfilesCliTest, TextFileWithAHeadingLine) {
  const QString file = path("hr.txt");
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  // Tab-separated GBK text with CRLF line ends. The blank inside 6222 01 has to disappear from the
  // account, and the 合计 line must not become a second record.
  f.write(
      ToGbk(u("工号\t银行卡号\t姓名\t实发工资\r\n001\t6222 01\t张三\t10.5\r\n"
              "合计\t\t\t10.5\r\n")));
  // Closing flushes the buffered text to disk before another process reads the file.
  f.close();
  Result r = import(file, {"--by-title"});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString() << r.out.constData();
  EXPECT_EQ(dumped(), QStringList{u("张三|622201|10.5")});
}

// The batch layout by titles: the HR system's roster in its own order, saved as a batch
// profile; the bank's template stays the default (no titles asked for, none used).
TEST_F(ProfilesCliTest, BatchRosterByTitles) {
  const QString file = path("roster.xlsx");
  workbook(file, {QJsonArray{"员工花名册"},
                  QJsonArray{"姓名", "身份证号", "性别", "手机", "证件类型", "国籍", "职业",
                             "证件到期日期", "是否为其他国家（地区）税收居民", "部门"},
                  QJsonArray{"张三", "110101199001011234", "M", "13800000000", "P01", "CHN", "1-01",
                             "20300101", "N", "财务"}});
  const QString target = path("out.btk");
  Result r = cli({"import", file, "--kind", "batch", "-o", target});
  EXPECT_EQ(r.exitCode, 1);  // the template's layout check refuses the roster
  r = cli({"import", file, "--kind", "batch", "-o", target, "--by-title", "--save-profile",
           u("花名册")});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString() << r.out.constData();
  EXPECT_EQ(r.json()["records"].toInt(), 1);
  // dumped() reads out.agf, so the batch file is dumped by its own command.
  r = cli({"dump", target});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  const QString dumped = QString::fromUtf8(r.out);
  EXPECT_TRUE(dumped.contains(u("110101199001011234")) && dumped.contains(u("13800000000")))
      << dumped.toStdString();
  EXPECT_TRUE(QFile::exists(path(u("profiles/batch/花名册.txt"))));
  // Profiles belong to one kind: the one just saved for batch must not show up under payroll.
  r = cli({"profiles", "list", "--kind", "payroll"});
  EXPECT_TRUE(QJsonDocument::fromJson(r.out).array().isEmpty());
  r = cli({"profiles", "show", u("花名册"), "--kind", "batch"});
  // The column was matched through a synonym, and the profile keeps the file's own title 身份证号
  // beside the field name 证件号码.
  EXPECT_TRUE(QString::fromUtf8(r.out).contains(u("证件号码=身份证号"))) << r.out.constData();
}

TEST_F(ProfilesCliTest, ProfilesUsage) {
  // Code 2 covers a missing subcommand, a show without --kind and an unknown kind. A correct
  // command for a profile that does not exist gives 1 instead.
  EXPECT_EQ(cli({"profiles"}).exitCode, 2);
  EXPECT_EQ(cli({"profiles", "show", "x"}).exitCode, 2);
  EXPECT_EQ(cli({"profiles", "list", "--kind", "other"}).exitCode, 2);
  Result r = cli({"profiles", "list"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_TRUE(QJsonDocument::fromJson(r.out).array().isEmpty());
  EXPECT_EQ(cli({"profiles", "show", "nothing", "--kind", "batch"}).exitCode, 1);
  // Unlike --save-profile, which answers a path in the name with 2, delete treats it like any name
  // without a profile and gives 1.
  EXPECT_EQ(cli({"profiles", "delete", "../../Config", "--kind", "batch"}).exitCode, 1);
}

}  // namespace
}  // namespace ordal
