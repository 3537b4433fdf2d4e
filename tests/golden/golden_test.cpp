// Every file the writers make, byte for byte as committed under tests/golden/expected (cell
// contents and types for workbooks). The files are written through ordal-cli's commands, run in
// this process so that the clock and the GUID source can be fixed.

#include <QDate>
#include <QDir>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

#include "cli_app.h"
#include "config/clock.h"
#include "config_folder.h"
#include "golden_files.h"
#include "records/code_tables.h"
#include "registry/agreement_registry.h"
#include "text_bytes.h"

namespace ordal::golden {
namespace {

// Every command run through cli() sees this day and this GUID, which keeps dates and identifiers
// in the written files the same from run to run. A change to either can change the expected files.
const QDate kToday(2009, 3, 16);
const QUuid kGuid(QStringLiteral("{6f9619ff-8b86-d011-b42d-00c04fc964ff}"));

// Each test starts from a config folder with one payroll and one withholding agreement, runs
// commands through cli() and compares what they wrote. The helpers that make a file return its
// path, so a call can stand directly as the input of the next command. Inputs are read from the
// source tree, and output goes to the work folder.
class GoldenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    // The registry is shared by the whole process, so what an earlier test loaded from its own
    // folder must not count as loaded for this one.
    GetCnvList().Loaded = false;
    AgreementItem& payroll = GetCnvList().Add();
    payroll.Kind = kAgreementPayroll;
    payroll.Description = g("工资");
    payroll.SetCurrent("0755001", "K3y!");
    AgreementItem& withholding = GetCnvList().Add();
    withholding.Kind = kAgreementWithholding;
    withholding.Description = g("水费");
    withholding.SetCurrent("0755002", "Wk8#9xYz");
    // The commands are pointed at this folder with --config-dir, and the imports below name these
    // agreements by number: 0755001 for payroll and 0755002 for withholding.
    GetCnvList().Save();
  }
  void TearDown() override {
    // The code tables and the registry outlive the fixture, so both are emptied before the next
    // test brings its own folder.
    ResetCodeTables();
    GetCnvList().Clear();
  }

  QString path(const QString& name) const { return dir_.filePath(name); }

  // One command of ordal-cli on the fixed day and GUID; it must succeed.
  void cli(QStringList args) {
    const FixedClockScope clock(kToday, kGuid);
    // The three values are prepended back to front. A call with {export, ...} ends as ordal-cli,
    // --config-dir, the folder, export, ..., with the program name first as in argv.
    args.prepend(dir_.path());
    args.prepend(QStringLiteral("--config-dir"));
    args.prepend(QStringLiteral("ordal-cli"));
    // A failure here returns from cli() alone. The calling test goes on with its remaining steps,
    // so the first failure reported is the one to look at.
    ASSERT_EQ(cli::Run(args), cli::kExitOk) << args.join(QLatin1Char(' ')).toStdString();
  }

  // The written file `name` of the work folder against its expected file.
  void expectFile(const QString& name, const QString& expected = QString()) {
    // A second name holds two outputs to one expected file, as again.agf is held to payroll.agf.
    // In update mode each such call rewrites the shared file, so the last one to run decides its
    // bytes.
    ExpectGolden(expected.isEmpty() ? name : expected, readBytes(path(name)));
  }

  // A workbook: what openpyxl reads from it, cell by cell with its type.
  void expectWorkbook(const QString& name) {
    const std::optional<QByteArray> cells = Review(path(name));
    // The skip leaves this helper only. The loop in the test goes on to the next workbook, and the
    // test counts as skipped unless something else in it failed.
    if (!cells) GTEST_SKIP() << "python3 with openpyxl is missing";
    ExpectGolden(name + QStringLiteral(".cells"), *cells, true);
  }

  // Imports the committed text for March 2009 and returns the path of the result. Nothing is
  // cached: a test that calls this twice runs the import twice to the same path, which is harmless
  // because the clock and the GUID are fixed.
  QString payroll() {
    cli({QStringLiteral("import"), InputPath(QStringLiteral("payroll.txt")),
         QStringLiteral("--kind"), QStringLiteral("payroll"), QStringLiteral("--format"),
         QStringLiteral("text"), QStringLiteral("--separator"), QStringLiteral("comma"),
         QStringLiteral("--agreement"), QStringLiteral("0755001"), QStringLiteral("--currency"),
         QStringLiteral("10"), QStringLiteral("--period"), QStringLiteral("200903"),
         QStringLiteral("--batch"), u("三月工资"), QStringLiteral("-o"), path("payroll.agf")});
    return path(QStringLiteral("payroll.agf"));
  }
  QString withholding() {
    cli({QStringLiteral("import"), InputPath(QStringLiteral("withholding.txt")),
         QStringLiteral("--kind"), QStringLiteral("withholding"), QStringLiteral("--format"),
         QStringLiteral("text"), QStringLiteral("--separator"), QStringLiteral("comma"),
         QStringLiteral("--agreement"), QStringLiteral("0755002"), QStringLiteral("-o"),
         path("withholding.agk")});
    return path(QStringLiteral("withholding.agk"));
  }
  // This import names no agreement, unlike the payroll and withholding ones.
  QString batch() {
    cli({QStringLiteral("import"), InputPath(QStringLiteral("batch.txt")), QStringLiteral("--kind"),
         QStringLiteral("batch"), QStringLiteral("--format"), QStringLiteral("text"),
         QStringLiteral("--separator"), QStringLiteral("comma"), QStringLiteral("-o"),
         path("batch.btk")});
    return path(QStringLiteral("batch.btk"));
  }
  // The bank's return to the payees, saved in the standard format.
  QString payrollReturn() {
    // The exports below take this converted copy and not the committed answers.agh itself, so they
    // also depend on the conversion having worked.
    cli({QStringLiteral("convert"), InputPath(QStringLiteral("answers.agh")), path("return.agh")});
    return path(QStringLiteral("return.agh"));
  }
  QString batchReturn() {
    cli({QStringLiteral("convert"), QStringLiteral(ORDAL_TEST_DATA_DIR "/xml/batch_return.bth"),
         path("batch_return.bth")});
    return path(QStringLiteral("batch_return.bth"));
  }
  // A copy of an input folder in the work folder, where the answers are written beside it.
  QString source(const QString& folder) {
    const QString from = InputPath(folder);
    QString to = path(folder);
    EXPECT_TRUE(QDir().mkpath(to));
    // QFile::copy does not overwrite an existing file, so a folder can be copied once per test.
    // Only the files directly in the folder are taken, not those of subfolders. EXPECT is used
    // because ASSERT cannot return from a function that gives back a value.
    for (const QString& name : QDir(from).entryList(QDir::Files))
      EXPECT_TRUE(QFile::copy(from + QLatin1Char('/') + name, to + QLatin1Char('/') + name));
    return to;
  }

  // Lets a plain literal be passed, as in path("payroll.agf"). It reads the literal as Latin-1, so
  // a name with Chinese characters has to go through the QString overload.
  QString path(const char* name) const { return dir_.filePath(QLatin1String(name)); }

 private:
  // Constructed with the fixture, and so anew for each test, before SetUp asks whether it is
  // valid.
  ConfigFolder dir_{"ordal.ini", "Param.ini"};
};

TEST_F(GoldenTest, StandardFilesOfEveryKind) {
  payroll();
  withholding();
  batch();
  payrollReturn();
  batchReturn();
  for (const char* name :
       {"payroll.agf", "withholding.agk", "batch.btk", "return.agh", "batch_return.bth"})
    expectFile(QLatin1String(name));
}

TEST_F(GoldenTest, StandardFilesSavedAgainKeepTheirBytes) {
  // An older XML payroll file saved in the standard format, and a saved file saved again.
  cli({QStringLiteral("convert"), QStringLiteral(ORDAL_TEST_DATA_DIR "/xml/payroll.agf"),
       path("from_xml.agf"), QStringLiteral("--agreement"), QStringLiteral("0755001")});
  expectFile(QStringLiteral("from_xml.agf"));
  // The argument payroll() runs first and writes the input. Converting it must then give the very
  // bytes the import gave, so both are held to payroll.agf.
  cli({QStringLiteral("convert"), payroll(), path("again.agf")});
  expectFile(QStringLiteral("again.agf"), QStringLiteral("payroll.agf"));
}

TEST_F(GoldenTest, ReorderedBatchReturn) {
  cli({QStringLiteral("reorder"), batch(), InputPath(QStringLiteral("opening_return.bth")),
       path("reordered.bth")});
  expectFile(QStringLiteral("reordered.bth"));
}

TEST_F(GoldenTest, TextExports) {
  // No format is named here, so the ending of the -o file is all that tells these text exports
  // from the DBF and workbook exports further down. This one also leaves the separator at its
  // default, while the .csv export sets it.
  cli({QStringLiteral("export"), payroll(), QStringLiteral("-o"), path("payroll.txt")});
  cli({QStringLiteral("export"), payroll(), QStringLiteral("-o"), path("payroll.csv"),
       QStringLiteral("--separator"), QStringLiteral("comma")});
  cli({QStringLiteral("export"), withholding(), QStringLiteral("-o"), path("withholding.txt")});
  cli({QStringLiteral("export"), batch(), QStringLiteral("-o"), path("batch.txt")});
  // With --fail-target one export gives two files, and both are compared.
  cli({QStringLiteral("export"), payrollReturn(), QStringLiteral("-o"), path("return.txt"),
       QStringLiteral("--fail-target"), path("return_failed.txt")});
  for (const char* name : {"payroll.txt", "payroll.csv", "withholding.txt", "batch.txt",
                           "return.txt", "return_failed.txt"})
    expectFile(QLatin1String(name));
}

TEST_F(GoldenTest, DbfExports) {
  cli({QStringLiteral("export"), payroll(), QStringLiteral("-o"), path("payroll.dbf")});
  cli({QStringLiteral("export"), payrollReturn(), QStringLiteral("-o"), path("return.dbf"),
       QStringLiteral("--fail-target"), path("return_failed.dbf")});
  for (const char* name : {"payroll.dbf", "return.dbf", "return_failed.dbf"})
    expectFile(QLatin1String(name));
}

TEST_F(GoldenTest, WorkbookExports) {
  cli({QStringLiteral("export"), payroll(), QStringLiteral("-o"), path("payroll.xlsx")});
  cli({QStringLiteral("export"), batch(), QStringLiteral("-o"), path("batch.xlsx")});
  // Without --fail-target, unlike the text and DBF exports of the same return, so one workbook is
  // the whole result.
  cli({QStringLiteral("export"), payrollReturn(), QStringLiteral("-o"), path("return.xlsx")});
  cli({QStringLiteral("export"), batchReturn(), QStringLiteral("-o"), path("batch_return.xlsx")});
  for (const char* name : {"payroll.xlsx", "batch.xlsx", "return.xlsx", "batch_return.xlsx"})
    expectWorkbook(QLatin1String(name));
}

TEST_F(GoldenTest, KovraAndMobileAnswers) {
  const QString ret = payrollReturn();
  const QString pay = source(QStringLiteral("pay"));
  const QString mob = source(QStringLiteral("mob"));
  const QString var = source(QStringLiteral("var"));
  const QString kdbf = source(QStringLiteral("kdbf"));
  // The source is a .ttl file for this format and for mobile, but a folder for the two formats
  // after them. The answers appear beside it with _H added: PAY.ttl is answered by PAY_H.ttl and
  // PAY_H.dat.
  cli({QStringLiteral("export"), ret, QStringLiteral("--format"), QStringLiteral("kovra-fixed"),
       QStringLiteral("--source"), pay + QStringLiteral("/PAY.ttl")});
  cli({QStringLiteral("export"), ret, QStringLiteral("--format"), QStringLiteral("mobile"),
       QStringLiteral("--source"), mob + QStringLiteral("/MOB.ttl")});
  cli({QStringLiteral("export"), ret, QStringLiteral("--format"), QStringLiteral("kovra-variable"),
       QStringLiteral("--source"), var});
  cli({QStringLiteral("export"), ret, QStringLiteral("--format"), QStringLiteral("kovra-dbf"),
       QStringLiteral("--source"), kdbf});
  for (const char* name :
       {"pay/PAY_H.ttl", "pay/PAY_H.dat", "mob/MOB_H.ttl", "mob/MOB_H.dat", "var/Head_H.txt",
        "var/Data_H.txt", "kdbf/Head_H.dbf", "kdbf/Data_H.dbf"})
    expectFile(QLatin1String(name));
}

TEST_F(GoldenTest, ShekouAnswers) {
  const QString shekou = source(QStringLiteral("shekou"));
  cli({QStringLiteral("export"), payrollReturn(), QStringLiteral("--format"),
       QStringLiteral("shekou"), QStringLiteral("--source"), shekou});
  for (const char* name : {"shekou/STK1.dbf", "shekou/STK2.dbf"}) expectFile(QLatin1String(name));
}

// Every expected file reads, with the independent readers, as the review committed beside it
// (`<file>.review`): what the writers were checked against when the file was made. Workbooks
// and reports are kept as their readers' text alone (`.cells`, `.pdf.txt`).
TEST(GoldenReviewTest, ExpectedFilesReadAsReviewed) {
  // An empty name gives the folder itself with its closing slash, so root, subfolder and file name
  // join below without further separators.
  const QString root = ExpectedPath(QString());
  QStringList files;
  // The listing does not descend into folders, so each one is named here, the empty string being
  // the top. A new subfolder of expected files has to be added or its files are not reviewed.
  for (const QString& sub :
       {QString(), QStringLiteral("pay/"), QStringLiteral("mob/"), QStringLiteral("var/"),
        QStringLiteral("kdbf/"), QStringLiteral("shekou/")})
    for (const QString& name : QDir(root + sub).entryList(QDir::Files, QDir::Name))
      if (!name.endsWith(QLatin1String(".review")) && !name.endsWith(QLatin1String(".cells")) &&
          !name.endsWith(QLatin1String(".pdf.txt")))
        files << sub + name;
  // Without this, a wrong source path would leave nothing to loop over and the test would pass.
  ASSERT_FALSE(files.isEmpty());
  for (const QString& name : files) {
    SCOPED_TRACE(name.toStdString());
    // The committed file is read here, not a newly written one. In update mode the reviews are
    // therefore made from the expected files as they stand at that moment, which is right only
    // once the tests above have rewritten them.
    const std::optional<QByteArray> review = Review(root + name);
    if (!review) GTEST_SKIP() << "python3, OpenSSL or dbfread is missing";
    ExpectGolden(name + QStringLiteral(".review"), *review, true);
  }
}

}  // namespace
}  // namespace ordal::golden
