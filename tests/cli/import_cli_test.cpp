/*
 * Drives the import and export commands of ordal-cli over workbooks, text and CSV files in a
 * temporary configuration folder. A test builds its source, runs the command, and judges the exit
 * code, the JSON on standard output, the message on standard error and whether the target file
 * exists. Where a target was written, it is read back through the dump command, so content is
 * compared as the program itself sees it. Tests that need a workbook are skipped when it cannot be
 * built with openpyxl. The agreement is registered before each test and the shared list cleared
 * after it.
 */
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "cli_run.h"

#include "config/app_paths.h"
#include "config/settings.h"
#include "config_folder.h"
#include "registry/agreement_registry.h"
#include "text/gbk.h"
#include "text_bytes.h"

namespace ordal {
namespace {

using Result = cli_test::CliResult;

// The import and export commands, checked through their JSON and by reading the written file
// back with dump. Workbooks come from openpyxl, the way other programs write them.
class ImportCliTest : public ::testing::Test {
 protected:
  // The agreement must be there before a command runs, since the tests that write a payroll file
  // name 0755001 as its agreement.
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    cli_test::AddPayrollAgreement();
  }
  // GetCnvList() outlives the fixture, so it is emptied here to keep one test's agreements out of
  // the next.
  void TearDown() override { GetCnvList().Clear(); }

  Result cli(const QStringList& args) { return cli_test::RunCli(dir.path(), args); }

  QString path(const char* name) const { return dir.filePath(QLatin1String(name)); }

  // rows: JSON rows of cells; a cell {"date": "2024-03-01"} is a date cell, {"f": "=A1",
  // "v": 5} a formula. Numbers stay number cells.
  bool openpyxlBook(const QString& file, const QJsonArray& rows) {
    // With python3 -c, sys.argv[1] is the first argument after the script: the target file comes
    // first, the rows as JSON second. A null cell is skipped and stays truly empty, and list
    // positions start at 0 while openpyxl counts rows and columns from 1.
    static const char* script = R"(
import json, sys, datetime, openpyxl
wb = openpyxl.Workbook(); ws = wb.active
for i, row in enumerate(json.loads(sys.argv[2])):
    for j, v in enumerate(row):
        if v is None: continue
        if isinstance(v, dict) and "date" in v:
            v = datetime.datetime.strptime(v["date"], "%Y-%m-%d")
        elif isinstance(v, dict) and "int" in v:
            v = int(v["int"])
        ws.cell(row=i + 1, column=j + 1, value=v)
wb.save(sys.argv[1])
)";
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"),
            {QStringLiteral("-c"), QString::fromUtf8(script), file,
             QString::fromUtf8(QJsonDocument(rows).toJson(QJsonDocument::Compact))});
    // False covers a missing interpreter, a missing openpyxl, a script error and a timeout alike;
    // callers answer it by skipping the test.
    if (!p.waitForFinished(60000) || p.exitCode() != 0) return false;
    return true;
  }

  // Turns the first table of a dump into one object per record by pairing the field list with each
  // row's cells by position, so tests can ask for a field by name whatever the column order. A
  // failed dump is reported here but does not stop the calling test.
  QJsonArray dumpRecords(const QString& file) {
    const Result r = cli({QStringLiteral("dump"), file});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QJsonObject table =
        QJsonDocument::fromJson(r.out).object()[QStringLiteral("tables")].toArray()[0].toObject();
    const QJsonArray fields = table[QStringLiteral("fields")].toArray();
    QJsonArray records;
    for (const auto& row : table[QStringLiteral("records")].toArray()) {
      QJsonObject record;
      for (qsizetype f = 0; f < fields.size(); ++f)
        record.insert(fields[f].toString(), row.toArray()[f]);
      records.append(record);
    }
    return records;
  }

  // Matches the whole place, so "B3" does not also find "B30". The findings keep the order of the
  // JSON, and an empty array means the place has none.
  static QJsonArray problemsAt(const QJsonObject& json, const QString& place) {
    QJsonArray found;
    for (const auto& p : json[QStringLiteral("problems")].toArray())
      if (p.toObject()[QStringLiteral("place")].toString() == place) found.append(p);
    return found;
  }

  ConfigFolder dir{"ordal.ini", "Param.ini"};
};

// A JSON number in Qt is held as a double, exact only up to 2^53, about 9.0e15. The 19 digits of
// 6222021001123456789 would be changed on the way, so they travel as text and the script makes a
// Python integer of them.
QJsonObject bigNumber(const char* digits) { return QJsonObject{{"int", digits}}; }

// Each data row carries at most one fault, so every finding can be tied to its cell. The header is
// workbook row 1, so the first person stands in row 2 and the faults run from B3 to C8.
TEST_F(ImportCliTest, EveryProblemOfAWorkbookAtOnceAndNothingWritten) {
  const QString book = path("pay.xlsx");
  const QJsonArray rows{
      QJsonArray{u("户名"), u("账号"), u("金额")},
      QJsonArray{u("张三"), u("6222021001123456"), 100},
      QJsonArray{u("李四"), bigNumber("6222021001123456789"), 200},  // 19 digits in a number cell
      QJsonArray{u("王五"), u("6222"), -5},                          // negative
      QJsonArray{u("赵六"), u("6223"), u("abc")},                    // no amount
      QJsonArray{u("钱七"), u("6224"), u("1,234.56")},               // read as it shows
      QJsonArray{u("孙八"), QJsonValue(), 10},                       // left out: no account
      QJsonArray{u("周九"), u("6225"), 12.345},                      // rounded, a warning
  };
  // The skip must come before any command runs, because without the workbook each expectation
  // below would fail for the wrong reason.
  if (!openpyxlBook(book, rows)) GTEST_SKIP() << "openpyxl is missing";
  const QString target = path("pay.agf");
  const Result r = cli({QStringLiteral("import"), book, QStringLiteral("--kind"),
                        QStringLiteral("payroll"), QStringLiteral("-o"), target});
  // Rows with errors make the whole import fail, although three rows are good; nothing may reach
  // the target.
  EXPECT_EQ(r.exitCode, 1) << r.err.toStdString();
  EXPECT_FALSE(QFile::exists(target));
  const QJsonObject json = r.json();
  ASSERT_FALSE(json.isEmpty()) << r.out.constData();
  EXPECT_EQ(json["records"].toInt(), 3);  // rows 2, 6 and 8
  // 100 + 1234.56 + 12.35 = 1346.91: the text "1,234.56" is read as a number, 12.345 goes in
  // rounded, and the refused and left-out rows add nothing.
  EXPECT_EQ(json["amount"].toString(), QStringLiteral("1346.91"));
  // Gives the severity of the first finding at a place, or an empty string when there is none, so
  // a missing finding fails its comparison instead of indexing an empty array.
  auto severityAt = [&](const char* place) {
    const QJsonArray found = problemsAt(json, QLatin1String(place));
    return found.isEmpty() ? QString() : found[0].toObject()["severity"].toString();
  };
  EXPECT_EQ(severityAt("B3"), QStringLiteral("error"));
  EXPECT_EQ(severityAt("C4"), QStringLiteral("error"));
  EXPECT_EQ(severityAt("C5"), QStringLiteral("error"));
  EXPECT_TRUE(problemsAt(json, QStringLiteral("C6")).isEmpty());  // read as it shows
  EXPECT_EQ(severityAt("B7"), QStringLiteral("left-out"));
  EXPECT_EQ(severityAt("C8"), QStringLiteral("warning"));
  const QJsonObject big = problemsAt(json, QStringLiteral("B3"))[0].toObject();
  // Place, row and column name the same cell: B3 is row 3, and the column is given by its heading
  // and not by its letter.
  EXPECT_EQ(big["row"].toInt(), 3);
  EXPECT_EQ(big["column"].toString(), QStringLiteral("账号"));
  EXPECT_TRUE(problemsAt(json, QStringLiteral("B2")).isEmpty());

  // With --skip-bad the good rows are written, exactly as read.
  const Result skipped =
      cli({QStringLiteral("import"), book, QStringLiteral("--kind"), QStringLiteral("payroll"),
           QStringLiteral("-o"), target, QStringLiteral("--skip-bad"),
           QStringLiteral("--agreement"), QStringLiteral("0755001"), QStringLiteral("--currency"),
           QStringLiteral("10"), QStringLiteral("--period"), QStringLiteral("202412")});
  // ASSERT, because the records below can only be read from a file that was written.
  ASSERT_EQ(skipped.exitCode, 0) << skipped.err.toStdString();
  const QJsonArray records = dumpRecords(target);
  // The three indexes that follow need exactly this size. Records 0, 1 and 2 come from workbook
  // rows 2, 6 and 8.
  ASSERT_EQ(records.size(), 3);
  EXPECT_EQ(records[0].toObject()["xEacNbr"].toString(), QStringLiteral("6222021001123456"));
  EXPECT_EQ(records[1].toObject()["xTrxAmt"].toString(), QStringLiteral("1234.56"));
  EXPECT_EQ(records[2].toObject()["xTrxAmt"].toString(), QStringLiteral("12.35"));
}

// Sends one data file out and back in through each file type and expects the same records. No
// --format is given, so the name of the file is all the command line says about its type.
TEST_F(ImportCliTest, ExportWritesWhatImportReadsBack) {
  const QString book = path("in.xlsx");
  if (!openpyxlBook(book, QJsonArray{QJsonArray{u("户名"), u("账号"), u("金额")},
                                     QJsonArray{u("张三"), u("6222021001"), 100.5},
                                     QJsonArray{u("李四"), u("6222021002"), 7}}))
    GTEST_SKIP() << "openpyxl is missing";
  const QString data = path("a.agf");
  ASSERT_EQ(
      cli({QStringLiteral("import"), book, QStringLiteral("--kind"), QStringLiteral("payroll"),
           QStringLiteral("-o"), data, QStringLiteral("--agreement"), QStringLiteral("0755001")})
          .exitCode,
      0);
  for (const char* name : {"out.xlsx", "out.txt", "out.csv"}) {
    const QString out = path(name);
    const Result e = cli({QStringLiteral("export"), data, QStringLiteral("-o"), out});
    ASSERT_EQ(e.exitCode, 0) << name << e.err.toStdString();
    const QString back = path("back.agf");
    // The file of the previous round is removed, so an import that wrote nothing cannot be
    // compared by way of an old result.
    QFile::remove(back);
    const Result i =
        cli({QStringLiteral("import"), out, QStringLiteral("--kind"), QStringLiteral("payroll"),
             QStringLiteral("-o"), back, QStringLiteral("--agreement"), QStringLiteral("0755001")});
    ASSERT_EQ(i.exitCode, 0) << name << i.err.toStdString() << i.out.constData();
    EXPECT_EQ(i.json()["records"].toInt(), 2) << name;
    // 100.5 + 7 = 107.50; the JSON shows two decimals whatever the cells held.
    EXPECT_EQ(i.json()["amount"].toString(), QStringLiteral("107.50")) << name;
    // Whole records are compared, so a change in any dumped field fails, not only one in name,
    // account or amount.
    EXPECT_EQ(dumpRecords(back), dumpRecords(data)) << name;
  }
}

// A payroll file without an agreement number opens nowhere: none is written, the findings
// are printed all the same. A batch file has no agreement.
TEST_F(ImportCliTest, PayrollWithoutAgreementIsNotWritten) {
  const QString book = path("in.xlsx");
  if (!openpyxlBook(book, QJsonArray{QJsonArray{u("户名"), u("账号"), u("金额")},
                                     QJsonArray{u("张三"), u("6222021001"), 100.5}}))
    GTEST_SKIP() << "openpyxl is missing";
  for (const char* kind : {"payroll", "withholding"}) {
    const QString target = path("a.agf");
    const Result r = cli({QStringLiteral("import"), book, QStringLiteral("--kind"),
                          QLatin1String(kind), QStringLiteral("-o"), target});
    EXPECT_EQ(r.exitCode, 1) << kind;
    // The row is read and counted before the agreement is missed, so the JSON still reports one
    // record although the exit code is 1.
    EXPECT_EQ(r.json()["records"].toInt(), 1) << kind << r.out.constData();
    EXPECT_TRUE(r.err.contains(u("没有指定协议号"))) << kind << r.err.toStdString();
    EXPECT_FALSE(QFile::exists(target)) << kind;
  }
}

// Nothing to take is no data file: an empty source, or one whose every row is bad even with
// --skip-bad, writes nothing and fails.
TEST_F(ImportCliTest, NothingToTakeWritesNothing) {
  // Opening for writing and closing again leaves a file of zero bytes, which exists but holds no
  // row.
  QFile empty(path("empty.txt"));
  ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
  empty.close();
  QFile bad(path("bad.csv"));
  ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
  // Both rows are bad by their amount, one negative and one not a number, and there is no heading
  // line. With --skip-bad that leaves nothing to write.
  bad.write("a,6222,-5\r\nb,6223,abc\r\n");
  // Closing flushes the buffered bytes; the command would otherwise find the file incomplete.
  bad.close();
  for (const QString& source : {empty.fileName(), bad.fileName()}) {
    const QString target = path("none.agf");
    // The agreement is given so that its absence cannot be what fails the import; the message must
    // be the one about records.
    const Result r =
        cli({QStringLiteral("import"), source, QStringLiteral("--kind"), QStringLiteral("payroll"),
             QStringLiteral("-o"), target, QStringLiteral("--agreement"), QStringLiteral("0755001"),
             QStringLiteral("--skip-bad")});
    EXPECT_EQ(r.exitCode, 1) << source.toStdString();
    EXPECT_EQ(r.json()["records"].toInt(), 0) << r.out.constData();
    EXPECT_TRUE(r.err.contains(u("没有可导入的记录"))) << r.err.toStdString();
    EXPECT_FALSE(QFile::exists(target)) << source.toStdString();
  }
}

// None of the source files exists. Exit code 2 therefore shows that the arguments are judged
// before the source is opened: missing --kind and -o, an unknown kind, an export without a target,
// and month 13 in 202413.
TEST_F(ImportCliTest, WrongUsageExitsTwo) {
  EXPECT_EQ(cli({QStringLiteral("import"), path("x.xlsx")}).exitCode, 2);
  EXPECT_EQ(cli({QStringLiteral("import"), path("x.xlsx"), QStringLiteral("--kind"),
                 QStringLiteral("nonsense"), QStringLiteral("-o"), path("y.agf")})
                .exitCode,
            2);
  EXPECT_EQ(cli({QStringLiteral("export"), path("x.agf")}).exitCode, 2);
  EXPECT_EQ(cli({QStringLiteral("import"), path("x.xlsx"), QStringLiteral("--kind"),
                 QStringLiteral("payroll"), QStringLiteral("-o"), path("y.agf"),
                 QStringLiteral("--period"), QStringLiteral("202413")})
                .exitCode,
            2);
  // A currency the window does not offer is refused, before anything is read.
  const Result currency = cli({QStringLiteral("import"), path("x.xlsx"), QStringLiteral("--kind"),
                               QStringLiteral("payroll"), QStringLiteral("-o"), path("y.agf"),
                               QStringLiteral("--currency"), QStringLiteral("99")});
  // An unknown currency code ends with 1, unlike the usage errors above, which end with 2.
  EXPECT_EQ(currency.exitCode, 1);
  EXPECT_TRUE(currency.err.contains(QStringLiteral("货币代码99不存在")))
      << currency.err.toStdString();
}

// The name says workbook but the content is plain text, so the failure comes from reading and not
// from the arguments. A caller that parses the output must still find the "problems" key.
TEST_F(ImportCliTest, UnreadableSourceFailsWithJsonAndMessage) {
  QFile bad(path("bad.xlsx"));
  ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
  bad.write("not a workbook");
  bad.close();
  const Result r = cli({QStringLiteral("import"), bad.fileName(), QStringLiteral("--kind"),
                        QStringLiteral("payroll"), QStringLiteral("-o"), path("y.agf")});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_FALSE(r.err.isEmpty());
  EXPECT_TRUE(r.json().contains(QStringLiteral("problems")));
  EXPECT_FALSE(QFile::exists(path("y.agf")));
}

}  // namespace
}  // namespace ordal
