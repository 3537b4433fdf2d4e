/*
 * Runs the command line's export command in a scratch folder and checks its exit code, its
 * messages and the files it leaves. A test builds or picks a source, runs the command on it and
 * then judges the targets: byte for byte against the format classes called directly through
 * coreWrite, or by content, read back by Python scripts. SetUp has to register the agreement and
 * load the code tables before a document is written. TearDown checks that the command left nothing
 * in its temporary folder. The last tests turn to failures and wrong usage, where the folders must
 * stay as they were.
 */
#include <QDate>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "cli_run.h"

#include <memory>

#include "config/app_paths.h"
#include "config/settings.h"
#include "config_folder.h"
#include "datafiles/standard_format.h"
#include "feedback/progress.h"
#include "feedback/scripted_progress.h"
#include "porting/dbf_format.h"
#include "porting/kovra_format.h"
#include "porting/mobile_format.h"
#include "porting/shekou_format.h"
#include "porting/text_format.h"
#include "records/code_tables.h"
#include "records/layouts.h"
#include "records/record_table.h"
#include "registry/agreement_registry.h"
#include "text/gbk.h"
#include "text_bytes.h"

namespace ordal {
namespace {

// Rows as one array of arrays: a braced list of one array would be a copy of that array.
QJsonArray rows(std::initializer_list<QJsonArray> list) {
  // The inner braces at a call build one QJsonArray per record, so rows({{a, b}}) is a table of
  // one record with two cells.
  QJsonArray all;
  for (const QJsonArray& row : list) all.append(row);
  return all;
}

// Hidden entries are listed too, so a leftover temporary file under a dotted name fails a test
// that expects only the targets. The sort is case-sensitive: expected lists put STK2.dbf before
// old.dbf and Data.txt before Data_H.txt.
QStringList entries(const QString& folder) {
  return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

using Result = cli_test::CliResult;

// A payee of the Kovra pairs and of the return that answers them.
struct Payee {
  const char* name;
  const char* bank;
  const char* account;
  const char* amount;
};
// The totals the tests expect come from these amounts: 1000.00 + 200.25 + 34.25 = 1234.50 for the
// three payees, and 1000.00 + 34.25 = 1034.25 for the two that writeReturn lets succeed. The
// summary records repeat these totals as text, so a changed amount has to be changed there too.
const Payee kPayees[] = {{"张三", "09", "6222000011112222", "1000.00"},
                         {"李四", "05", "955880001", "200.25"},
                         {"王五", "09", "6222000033334444", "34.25"}};

// Writes dBase III tables byte by byte (no DBF library) and reads them back with dbfread.
const char* const kDbfScript = R"(
import json, struct, sys
def write(path, fields, records):
    out = bytearray(struct.pack('<BBBBIHH', 3, 124, 1, 1, len(records),
                                32 + 32 * len(fields) + 1, 1 + sum(f[2] for f in fields)))
    out += bytes(20)
    for name, kind, width, dec in fields:
        out += name.encode('ascii').ljust(11, b'\0') + kind.encode('ascii')
        out += bytes(4) + bytes([width, dec]) + bytes(14)
    out += b'\r'
    for record in records:
        out += b' '
        for (name, kind, width, dec), value in zip(fields, record):
            raw = value.encode('gbk')
            out += raw.rjust(width) if kind in 'NF' else raw.ljust(width)
    out += b'\x1a'
    open(path, 'wb').write(out)
def read(path):
    import dbfread
    table = dbfread.DBF(path, encoding='gbk', char_decode_errors='strict')
    def text(v):
        return '%.2f' % v if isinstance(v, float) else ('' if v is None else str(v))
    return {'fields': [[f.name, f.type, f.length, f.decimal_count] for f in table.fields],
            'records': [[text(v) for v in r.values()] for r in table]}
try:
    import dbfread
except ImportError:
    sys.exit(77)
request = json.loads(sys.stdin.read())
if request['op'] == 'write':
    write(request['path'], request['fields'], request['records'])
    print('{}')
else:
    print(json.dumps(read(request['path'])))
)";

// Reads every sheet of a workbook with openpyxl: {sheet: [[cell, ...], ...]}, numbers as %.2f.
const char* const kXlsxScript = R"(
import json, sys
try:
    import openpyxl
except ImportError:
    sys.exit(77)
wb = openpyxl.load_workbook(sys.argv[1])
def text(v):
    if v is None: return ''
    if isinstance(v, (int, float)) and not isinstance(v, bool): return '%.2f' % v
    return str(v)
print(json.dumps({ws.title: [[text(v) for v in row] for row in ws.iter_rows(values_only=True)]
                  for ws in wb.worksheets}))
)";

// The export command, checked against what the windows' operators write through the core for
// the same tables, and by reading the targets back with openpyxl and dbfread.
class ExportCliTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // ASSERT stops the set-up here, as nothing below can work without the folder.
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("tmp")));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("out")));
    // The list is shared by the whole process, so the mark an earlier test may have left on it is
    // reset before this test's agreement is added.
    GetCnvList().Loaded = false;
    AgreementItem& item = GetCnvList().Add();
    item.Kind = kAgreementPayroll;
    item.Description = g("工资");
    // writeDocument signs payroll data with this same number and key, so the two places have to
    // change together.
    item.SetCurrent("0755001", "K3y!");
    // Saved and not just added, because the command is handed a folder and an environment, not
    // this process's list.
    GetCnvList().Save();
    // These tables serve the format classes that coreWrite runs inside the test process. TearDown
    // resets them, so the next test does not inherit them.
    LoadCodeTablesFrom(QStringLiteral(ORDAL_SOURCE_DIR "/data/Param.ini"));
  }
  void TearDown() override {
    // The command's private folders are gone, whatever it did.
    EXPECT_EQ(entries(dir.filePath(QStringLiteral("tmp"))), QStringList());
    ResetCodeTables();
    GetCnvList().Clear();
  }

  // Keeps the inherited environment and changes only TMPDIR. Temporary folders made under it then
  // land in tmp, where TearDown looks for leftovers.
  Result cli(const QStringList& args) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TMPDIR"), dir.filePath(QStringLiteral("tmp")));
    return cli_test::RunCli(dir.path(), args, env);
  }

  QString path(const QString& name) const { return dir.filePath(name); }
  // An empty QString gives the folder itself with a trailing slash, which is how the tests list it
  // or hand it over as a folder.
  QString out(const QString& name) const { return dir.filePath(QStringLiteral("out/") + name); }
  QString out(const char* name) const { return out(QLatin1String(name)); }

  // A payroll document: a name of five characters (DBF keeps four), accounts the DBF export
  // shortens (12 digits, 15 beginning with 80) and one it keeps (19 digits).
  QString writePayroll() {
    // The values are set by position, so their order in a row has to follow the columns that
    // DefineLaiPanTable creates. The amounts are deliberately not in final form: 1234.5 and 100
    // have to come out as 1234.50 and 100.00.
    RecordTable t;
    DefineLaiPanTable(t);
    const QList<QList<QByteArray>> rows = {
        {g("欧阳小明明"), "622200001111", "1234.5", "R1", g("工资")},
        {g("李四"), "800012345678901", "0.01", "", ""},
        {g("王五"), "6222020200112233445", "100", "R3", ""}};
    for (const auto& row : rows) {
      t.Append();
      // Empty values are skipped, which leaves those fields as Append made them instead of
      // assigning an empty text.
      for (int f = 0; f < row.size(); ++f)
        if (!row[f].isEmpty()) t.SetAsText(f, row[f]);
      t.Post();
    }
    return writeDocument(path(QStringLiteral("pay.agf")), kPayrollData, &t, nullptr);
  }

  // The bank's return to the Kovra pairs: 张三 and 王五 went through, 李四 failed with an error
  // whose code the Kovra table gives the letter C.
  QString writeReturn(bool withLiSi = true, const QByteArray& failedAmount = "200.25") {
    // The first table takes the succeeded records and the second the failed ones. Fields are
    // looked up by name because the two layouts are defined separately. The file name is fixed, so
    // a second call in the same test replaces the earlier return.
    RecordTable s, f;
    DefineHuiPanTable(s, true);
    DefineHuiPanTable(f, false);
    for (const Payee& p : {kPayees[0], kPayees[2]}) {
      s.Append();
      s.SetAsText(s.FieldIndex("zEacNam"), g(p.name));
      s.SetAsText(s.FieldIndex("zEacNbr"), p.account);
      s.SetAsText(s.FieldIndex("zTrxAmt"), p.amount);
      // This compares pointers, not text. It works because p is a copy of an element of kPayees
      // and carries the same name pointer.
      s.SetAsText(s.FieldIndex("zCprAct"), p.name == kPayees[0].name ? "R1" : "R3");
      s.Post();
    }
    // Without this record the return knows nothing of 李四, neither as succeeded nor as failed,
    // which is how a test gets a source record that cannot be answered.
    if (withLiSi) {
      f.Append();
      f.SetAsText(f.FieldIndex("zEacNam"), g(kPayees[1].name));
      f.SetAsText(f.FieldIndex("zEacNbr"), kPayees[1].account);
      f.SetAsText(f.FieldIndex("zTrxAmt"), "0");
      // What was asked for goes here, while zTrxAmt above holds 0 because nothing was paid.
      // Exports of the failed record show this amount, so a test can pass one too wide for a
      // target field.
      f.SetAsText(f.FieldIndex("zCprAmt"), failedAmount);
      f.SetAsText(f.FieldIndex("zCprAct"), "R2");
      // The code in brackets at the end of the text is what the Kovra and Shekou answers turn into
      // their one-letter flag, here E000003 into C.
      f.SetAsText(f.FieldIndex("zErrTxt"), g("账户余额不足(E000003)"));
      f.Post();
    }
    return writeDocument(path(QStringLiteral("ret.agh")), kPayrollReturn, &s, &f);
  }

  QString writeDocument(const QString& file, uint8_t kind, RecordTable* first,
                        RecordTable* second) {
    // The second table may be null, as it is for payroll data, which has one page. The tables
    // belong to the caller and have to live until Write returns.
    StandardFormat w;
    w.FileName = file;
    w.FileKind = kind;
    w.PrimaryTable = first;
    w.SecondaryTable = second;
    // Data files carry a registered agreement and its key; a return's is not checked.
    const bool data = kind == kPayrollData;
    w.AgreementNo = data ? "0755001" : "0755009";
    w.AgreementKey = data ? "K3y!" : "";
    w.HeaderValues().AddLine(data ? "CnvNbr=0755001" : "CnvNbr=0755009");
    w.Write();
    // EXPECT and not ASSERT, since a fatal assertion can only be used in a function returning
    // void. After a failed write the path is still returned and the test goes on with it. The same
    // holds for the check in load.
    EXPECT_EQ(w.Status, kStatusOk) << w.FailMessage.toStdString();
    return file;
  }

  // The document as its window holds it.
  struct Document {
    RecordTable first, second;
  };
  // Both tables get their layout, but the second is handed to the reader only for kinds with two
  // pages. They live in the returned Document, so the caller has to keep it for as long as a
  // format points at them.
  std::unique_ptr<Document> load(const QString& file, uint8_t kind) {
    auto d = std::make_unique<Document>();
    DefineTableForKind(d->first, kind, true);
    DefineTableForKind(d->second, kind, false);
    StandardFormat r;
    r.FileName = file;
    r.FileKind = kind;
    r.PrimaryTable = &d->first;
    r.SecondaryTable = TableCountOf(kind) == 2 ? &d->second : nullptr;
    r.Read();
    EXPECT_EQ(r.Status, kStatusOk) << r.FailMessage.toStdString();
    return d;
  }

  // What the window's operator writes, once the dialog has given it its files.
  void coreWrite(FileFormat& op, const QString& source, uint8_t kind) {
    // Reads the document afresh from disk, so the comparison starts from the same file the command
    // was given. The caller sets the file names and options on op first. The tables go away when
    // this returns, so op cannot be written a second time without new ones.
    const std::unique_ptr<Document> d = load(source, kind);
    op.FileKind = kind;
    op.PrimaryTable = &d->first;
    op.SecondaryTable = TableCountOf(kind) == 2 ? &d->second : nullptr;
    op.Write();
    // A failed assertion leaves only this helper. The calling test carries on and reports the
    // differing files as well.
    ASSERT_EQ(op.Status, kStatusOk) << op.FailMessage.toStdString();
  }

  // Returns the script's exit code. The value 77 stands for something not installed: the scripts
  // exit with it when their module cannot be imported, and it is also returned here when the
  // interpreter does not start. Any other code but 0 is recorded as a test failure together with
  // what Python printed to its error output.
  int python(const char* script, const QStringList& args, const QByteArray& input,
             QByteArray& output) {
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"),
            QStringList{QStringLiteral("-c"), QString::fromUtf8(script)} + args);
    if (!p.waitForStarted(10000)) return 77;
    p.write(input);
    // The table script reads its request up to the end of input, so without closing the channel it
    // would wait until the timeout below.
    p.closeWriteChannel();
    EXPECT_TRUE(p.waitForFinished(60000));
    output = p.readAllStandardOutput();
    if (p.exitCode() != 0 && p.exitCode() != 77)
      ADD_FAILURE() << p.readAllStandardError().constData();
    return p.exitCode();
  }

  // False when python or its module is missing.
  bool writeDbf(const QString& file, const QJsonArray& fields, const QJsonArray& records) {
    // The script lays out the table itself: a header of 32 bytes, 32 more per field and a closing
    // byte, then records of one mark byte plus the field widths. Head.dbf with nine fields thus
    // has a header of 32 + 288 + 1 = 321 bytes and records of 1 + 67 = 68. Values are padded but
    // not cut, so one that is wider than its field in GBK bytes would shift everything after it.
    QByteArray output;
    const QJsonObject request{
        {"op", "write"}, {"path", file}, {"fields", fields}, {"records", records}};
    return python(kDbfScript, {}, QJsonDocument(request).toJson(), output) == 0;
  }
  QJsonObject readDbf(const QString& file) {
    // The script returns floating-point values with two decimals and others as plain text, so an
    // amount compares as 1000.00 but a count as 2. After an error the object is empty, and a
    // comparison with expected records fails.
    QByteArray output;
    const QJsonObject request{{"op", "read"}, {"path", file}};
    if (python(kDbfScript, {}, QJsonDocument(request).toJson(), output) != 0) return {};
    return QJsonDocument::fromJson(output).object();
  }
  std::optional<QJsonObject> readXlsx(const QString& file) {
    QByteArray output;
    // Only 77 gives no value, which lets a test tell a missing openpyxl from an unreadable
    // workbook. In the latter case python has already recorded the failure and the object is
    // empty.
    if (python(kXlsxScript, {file}, {}, output) == 77) return std::nullopt;
    return QJsonDocument::fromJson(output).object();
  }
  bool haveDbfread() {
    QByteArray output;
    return python("import dbfread", {}, {}, output) == 0;
  }

  // The Kovra fixed pair of the payees in a folder of its own.
  QString fixedPair(const QString& folder, bool mobile = false) {
    // Writes a summary of one 91-byte line and a detail file with a line per payee, and returns
    // the summary's path. The mobile form differs in the file name, the flag at byte 11 of the
    // summary and a name field one byte wider. Both files lie in the same folder and differ only
    // in their extension, as the formats are given just the summary.
    EXPECT_TRUE(QDir().mkpath(folder));
    // The parts add up to 91 bytes: 5 + 5 + 1 + 1 + 11 + 8 for the count, which ends at byte 31,
    // 14 for the total up to 45, then 8 and 14 zeros that the answer fills with the succeeded
    // count and amount, the date from 67 to 75 and 16 blanks. The answer's own date goes into the
    // last 8 of those blanks.
    QByteArray summary = "00000" + QByteArray("54321") + "0" + (mobile ? "1" : "0") +
                         QByteArray(11, ' ') + "00000003" +
                         QByteArray("1234.50").rightJustified(14, '0') + QByteArray(8, '0') +
                         QByteArray(14, '0') + "20090315" + QByteArray(16, ' ');
    EXPECT_EQ(summary.size(), 91);
    QByteArray detail;
    // Before the flag come the name, 2 bytes of bank, 21 of account and 12 of amount. The flag X
    // therefore sits at 10 + 2 + 21 + 12 = 45, or at 46 in the mobile form, and the tests count on
    // these offsets.
    const int nameWidth = mobile ? 11 : 10;
    for (const Payee& p : kPayees)
      detail += g(p.name).leftJustified(nameWidth, ' ') + p.bank +
                QByteArray(p.account).leftJustified(21, ' ') +
                QByteArray(p.amount).rightJustified(12, ' ') + "X\r\n";
    const QString name = mobile ? QStringLiteral("MOB") : QStringLiteral("PAY");
    writeBytes(folder + QLatin1Char('/') + name + QStringLiteral(".ttl"), summary + "\r\n");
    writeBytes(folder + QLatin1Char('/') + name + QStringLiteral(".dat"), detail);
    return folder + QLatin1Char('/') + name + QStringLiteral(".ttl");
  }

  void copyFolder(const QString& from, const QString& to) {
    // QFile::copy does not overwrite and copies files only, so the target must not hold the same
    // names yet and the source must have no subfolders.
    ASSERT_TRUE(QDir().mkpath(to));
    for (const QString& name : entries(from))
      ASSERT_TRUE(QFile::copy(from + QLatin1Char('/') + name, to + QLatin1Char('/') + name));
  }

  // Each file of `names` in `a` holds the bytes of the same file in `b`.
  static void expectSameFiles(const QString& a, const QString& b, const QStringList& names) {
    for (const QString& name : names)
      EXPECT_EQ(readBytes(a + QLatin1Char('/') + name), readBytes(b + QLatin1Char('/') + name))
          << name.toStdString();
  }

  static QStringList written(const Result& r) {
    // Keeps the order in which the command reported the files, and some tests compare that order.
    // If the output has no such array, the list is empty.
    QStringList files;
    for (const auto& v : r.json()[QStringLiteral("written")].toArray()) files.append(v.toString());
    return files;
  }

  ScriptedProgress progress;
  // A new fixture is constructed for each test, before SetUp runs, so no test sees the files of
  // another.
  ConfigFolder dir{"ordal.ini", "Param.ini"};
};

QString today(const char* format) { return QDate::currentDate().toString(QLatin1String(format)); }

// --- data and return files to the other formats -------------------------------------------

TEST_F(ExportCliTest, TextExportsAreWhatTheWindowsWrite) {
  const QString payroll = writePayroll();
  const QString ret = writeReturn();
  const QString batch = QStringLiteral(ORDAL_TEST_DATA_DIR "/xml/batch.btk");
  // The loop relies on two habits of the options: the second one is the -o target, whose file name
  // is reused for the core's file, and a return's failed records go to f.txt. A new case has to
  // keep both.
  struct Case {
    QString source;
    uint8_t kind;
    QStringList options;
    char separator;
  } cases[] = {
      {payroll, kPayrollData, {"-o", out("p.txt")}, '\t'},
      {payroll, kPayrollData, {"-o", out("p.csv")}, ','},
      {payroll, kPayrollData, {"-o", out("p.txt"), "--separator", "bar"}, '|'},
      {batch, kBatchData, {"-o", out("b.txt"), "--separator", "semicolon"}, ';'},
      {ret, kPayrollReturn, {"-o", out("s.txt"), "--fail-target", out("f.txt")}, '\t'},
      {ret,
       kPayrollReturn,
       {"-o", out("s.txt"), "--fail-target", out("f.txt"), "--separator", "space"},
       ' '},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options.join(' ').toStdString());
    // Clears the previous case's targets, since several cases share a name and the listing below
    // has to show this case's files alone.
    for (const QString& name : entries(out(QString()))) QFile::remove(out(name));
    const Result r = cli(QStringList{"export", c.source} + c.options);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    TextFormat op;
    op.Separator = c.separator;
    // The core writes to a separate folder under the same file names, so that its files neither
    // count as targets nor overwrite them.
    QDir().mkpath(path("core"));
    op.FileName = path("core/" + QFileInfo(c.options[1]).fileName());
    if (c.kind == kPayrollReturn) op.SecondFileName = path("core/f.txt");
    coreWrite(op, c.source, c.kind);
    QStringList names{QFileInfo(c.options[1]).fileName()};
    if (c.kind == kPayrollReturn) names << QStringLiteral("f.txt");
    // The names stand in target order, s.txt before f.txt, while entries sorts by name. A sorted
    // copy is needed for the listing.
    QStringList sorted = names;
    sorted.sort();
    EXPECT_EQ(entries(out(QString())), sorted) << "only the targets";
    expectSameFiles(out(QString()), path("core"), names);
    // Rules out that the comparison above matched only because the file is absent on both sides.
    EXPECT_NE(readBytes(out(names[0])), QByteArray("<missing>"));
    EXPECT_TRUE(readBytes(out(names[0])).contains(c.separator));
    for (const QString& name : names)
      EXPECT_TRUE(written(r).contains(out(name))) << r.out.constData();
  }
}

TEST_F(ExportCliTest, DbfExportsReadBackWithDbfread) {
  if (!haveDbfread()) GTEST_SKIP() << "dbfread is missing";
  const Result data = cli({"export", writePayroll(), "-o", out("old.dbf")});
  ASSERT_EQ(data.exitCode, 0) << data.err.toStdString();
  const QJsonObject old = readDbf(out("old.dbf"));
  EXPECT_EQ(old["fields"].toArray(),
            (QJsonArray{QJsonArray{"CO_NO", "C", 8, 0}, QJsonArray{"CO_ACNO", "C", 25, 0},
                        QJsonArray{"CO_FMAUNT", "F", 13, 2}, QJsonArray{"CO_CKST", "C", 1, 0}}));
  // CO_NO is 8 bytes wide, which is four GBK characters, so the fifth of 欧阳小明明 is dropped. The
  // account 622200001111 loses its first 4 digits and 800012345678901 its first 5, while the one
  // with 19 digits stays whole.
  EXPECT_EQ(old["records"].toArray(),
            (QJsonArray{QJsonArray{u("欧阳小明"), "00001111", "1234.50", ""},
                        QJsonArray{u("李四"), "2345678901", "0.01", ""},
                        QJsonArray{u("王五"), "6222020200112233445", "100.00", ""}}));

  // The return's pair: the succeeded records with their amounts, the failed ones marked E with
  // what was asked for.
  const QString ret = writeReturn();
  const Result pair = cli({"export", ret, "-o", out("STK1.dbf"), "--fail-target", out("STK2.dbf")});
  ASSERT_EQ(pair.exitCode, 0) << pair.err.toStdString();
  EXPECT_EQ(readDbf(out("STK1.dbf"))["records"].toArray(),
            (QJsonArray{QJsonArray{u("张三"), "6222000011112222", "1000.00", ""},
                        QJsonArray{u("王五"), "6222000033334444", "34.25", ""}}));
  EXPECT_EQ(readDbf(out("STK2.dbf"))["records"].toArray(),
            rows({{u("李四"), "955880001", "200.25", "E"}}));
  DbfFormat op;
  op.FileName = path("STK1.dbf");
  op.SecondFileName = path("STK2.dbf");
  coreWrite(op, ret, kPayrollReturn);
  expectSameFiles(out(QString()), dir.path(), {"STK1.dbf", "STK2.dbf"});

  // One part alone writes that part's file only.
  for (const char* name : {"STK1.dbf", "STK2.dbf"}) QFile::remove(out(name));
  ASSERT_EQ(cli({"export", ret, "--part", "fail", "--fail-target", out("STK2.dbf")}).exitCode, 0);
  EXPECT_EQ(entries(out(QString())), (QStringList{"STK2.dbf", "old.dbf"}));
  ASSERT_EQ(cli({"export", ret, "--part", "succ", "-o", out("STK1.dbf")}).exitCode, 0);
  EXPECT_EQ(readDbf(out("STK1.dbf"))["records"].toArray().size(), 2);
}

TEST_F(ExportCliTest, WorkbooksReadBackWithOpenpyxl) {
  const Result data = cli({"export", writePayroll(), "-o", out("pay.xlsx")});
  ASSERT_EQ(data.exitCode, 0) << data.err.toStdString();
  const std::optional<QJsonObject> book = readXlsx(out("pay.xlsx"));
  if (!book) GTEST_SKIP() << "openpyxl is missing";
  const QJsonArray sheet = (*book)["Sheet1"].toArray();
  // One heading row and the three payroll records.
  ASSERT_EQ(sheet.size(), 4);
  EXPECT_EQ(sheet[0].toArray()[1].toString(), u("账号"));
  EXPECT_EQ(sheet[1].toArray()[0].toString(), u("欧阳小明明"));
  // The script prints numeric cells with two decimals, so an account without .00 shows that it was
  // stored as text. This matters most for the 19-digit account below, which a double could not
  // hold exactly.
  EXPECT_EQ(sheet[1].toArray()[1].toString(), QStringLiteral("622200001111"));
  EXPECT_EQ(sheet[1].toArray()[2].toString(), QStringLiteral("1234.50"));
  EXPECT_EQ(sheet[3].toArray()[1].toString(), QStringLiteral("6222020200112233445"));

  // A return's workbook holds both pages; so does a batch return's.
  const Result ret = cli({"export", writeReturn(), "-o", out("ret.xlsx")});
  ASSERT_EQ(ret.exitCode, 0) << ret.err.toStdString();
  // The value is taken without a test, because the first readXlsx would have ended the test here
  // if openpyxl were missing.
  const QJsonObject pages = *readXlsx(out("ret.xlsx"));
  // QJsonObject returns its keys sorted, so this order says nothing about the order of the sheets
  // in the workbook.
  EXPECT_EQ(pages.keys(), (QStringList{u("失败"), u("成功")}));
  EXPECT_EQ(pages[u("成功")].toArray().size(), 3);
  const QJsonArray failed = pages[u("失败")].toArray();
  ASSERT_EQ(failed.size(), 2);
  EXPECT_EQ(failed[1].toArray()[0].toString(), u("李四"));
  // The fourth column shows the 200.25 that writeReturn put into zCprAmt, not the 0 of zTrxAmt.
  EXPECT_EQ(failed[1].toArray()[3].toString(), QStringLiteral("200.25"));

  const Result batch = cli({"export", QStringLiteral(ORDAL_TEST_DATA_DIR "/xml/batch_return.bth"),
                            "-o", out("batch.xlsx")});
  ASSERT_EQ(batch.exitCode, 0) << batch.err.toStdString();
  const QJsonObject batchPages = *readXlsx(out("batch.xlsx"));
  EXPECT_EQ(batchPages[u("成功")].toArray()[0].toArray()[0].toString(), u("客户姓名"));
  EXPECT_EQ(batchPages[u("失败")].toArray()[0].toArray().size(), 5);

  const Result batchData =
      cli({"export", QStringLiteral(ORDAL_TEST_DATA_DIR "/xml/batch.btk"), "-o", out("bd.xlsx")});
  ASSERT_EQ(batchData.exitCode, 0) << batchData.err.toStdString();
  EXPECT_GT((*readXlsx(out("bd.xlsx")))["Sheet1"].toArray().size(), 1);
}

TEST_F(ExportCliTest, TheBanksDbfPairInAFolderIsAReturnSource) {
  const QString folder = QStringLiteral(ORDAL_TEST_DATA_DIR "/dbf/return");
  const Result text = cli({"export", folder, "-o", out("s.txt"), "--fail-target", out("f.txt")});
  ASSERT_EQ(text.exitCode, 0) << text.err.toStdString();
  EXPECT_EQ(FromGbk(readBytes(out("s.txt"))),
            u("张三\t6225880100000001\t100.50\t\t\t\t\t\r\n李四\t6225880100000002\t200."
              "00\t\t\t\t\t\r\n"));
  // The failed records went through with nothing: 0.00 of what was asked for.
  const QList<QByteArray> failed = readBytes(out("f.txt")).split('\n');
  // Three records, each closed by a line break, split into four pieces, the last one empty.
  ASSERT_EQ(failed.size(), 4);
  EXPECT_TRUE(failed[0].startsWith(g("王五\t6225880100000003\t0.00\t300.25\t\tB: 透支\t")))
      << failed[0].constData();
  EXPECT_TRUE(failed[1].startsWith(g("赵六\t6225880100000004\t0.00\t50.00\t\tQ\t")));

  // By now the folder holds s.txt and f.txt but no DBF table, so it cannot serve as a bank's
  // return.
  const Result none =
      cli({"export", out(QString()), "-o", out("x.txt"), "--fail-target", out("y.txt")});
  EXPECT_EQ(none.exitCode, 1);
  EXPECT_TRUE(none.err.contains(u("下没有DBF格式的银行返回文件."))) << none.err.toStdString();
}

// --- the answers to the Shenzhen source files ---------------------------------------------

TEST_F(ExportCliTest, KovraFixedAndMobileAnswersBesideTheirSource) {
  const QString ret = writeReturn();
  for (const bool mobile : {false, true}) {
    SCOPED_TRACE(mobile ? "mobile" : "kovra");
    const QString name = mobile ? QStringLiteral("MOB") : QStringLiteral("PAY");
    const QString summary = fixedPair(path(mobile ? "m" : "k"), mobile);
    const QString folder = QFileInfo(summary).path();
    // The source is read before the command runs, so that the answer can be compared with the
    // bytes as they were and the source shown to be unchanged.
    const QByteArray sourceSummary = readBytes(summary);
    const QByteArray sourceDetail = readBytes(folder + "/" + name + ".dat");
    const Result r = cli({"export", ret, "--format",
                          QLatin1String(mobile ? "mobile" : "kovra-fixed"), "--source", summary});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(written(r),
              (QStringList{folder + "/" + name + "_H.ttl", folder + "/" + name + "_H.dat"}));
    EXPECT_EQ(entries(folder),
              (QStringList{name + ".dat", name + ".ttl", name + "_H.dat", name + "_H.ttl"}));
    EXPECT_EQ(readBytes(summary), sourceSummary);

    // Each detail line keeps its bytes but the debit flag: Y, the letter of E000003, Y.
    const int flagAt = mobile ? 46 : 45;
    QByteArray expectedDetail = sourceDetail;
    // The flag is followed by CR and LF, so a line takes 48 bytes, or 49 in the mobile form. The
    // three flags of the plain pair are at 45, 48 + 45 = 93 and 96 + 45 = 141.
    const int lineLength = flagAt + 3;
    const char flags[] = {'Y', 'C', 'Y'};
    for (int line = 0; line < 3; ++line) expectedDetail[line * lineLength + flagAt] = flags[line];
    EXPECT_EQ(readBytes(folder + "/" + name + "_H.dat"), expectedDetail);
    // The summary: 2 succeeded, worth 1034.25, answered today; no line break.
    const QByteArray answer = readBytes(folder + "/" + name + "_H.ttl");
    // The source summary has 93 bytes with its CR and LF. The answer has only the 91 of the
    // record.
    ASSERT_EQ(answer.size(), 91);
    EXPECT_EQ(answer.left(45), sourceSummary.left(45));
    EXPECT_EQ(answer.mid(45, 8), QByteArray("00000002"));
    // The amount is padded with zeros to 14 characters, so 1034.25 gets seven in front.
    EXPECT_EQ(answer.mid(53, 14), QByteArray("00000001034.25"));
    EXPECT_EQ(answer.mid(67, 16), sourceSummary.mid(67, 16));
    EXPECT_EQ(answer.mid(83, 8), today("yyyyMMdd").toLatin1());

    // Byte for byte what the window's operator writes for the same pair.
    copyFolder(folder, folder + "-core");
    // The copy was made after the command had run and so includes its answers. They are removed so
    // that the comparison below can only pass on files the core wrote itself.
    for (const QString& n : {name + "_H.ttl", name + "_H.dat"})
      QFile::remove(folder + "-core/" + n);
    std::unique_ptr<KovraFormat> op;
    if (mobile)
      op = std::make_unique<MobileFormat>();
    else
      op = std::make_unique<KovraFormat>();
    // Only the summary is named. The operator finds the detail file and forms the names of the
    // answers from it.
    op->FileName = folder + "-core/" + name + ".ttl";
    coreWrite(*op, ret, kPayrollReturn);
    expectSameFiles(folder, folder + "-core", {name + "_H.ttl", name + "_H.dat"});
  }
}

// In the variable form the source is a folder with Head.txt and Data.txt, and the answers are put
// beside them with _H in their names.
TEST_F(ExportCliTest, KovraVariableAnswerInItsFolder) {
  const QString folder = path("var");
  copyFolder(QStringLiteral(ORDAL_TEST_DATA_DIR "/kovra/var"), folder);
  const Result r = cli({"export", writeReturn(), "--format", "kovra-variable", "--source", folder});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_EQ(entries(folder), (QStringList{"Data.txt", "Data_H.txt", "Head.txt", "Head_H.txt"}));
  EXPECT_EQ(FromGbk(readBytes(folder + "/Head_H.txt")),
            u("0001|深圳公司|12345|X|ACR|Y|3|1234.50|2|1034.25|2009-03-15|") + today("yyyy-MM-dd") +
                u("|备注\r\n"));
  const QList<QByteArray> lines = readBytes(folder + "/Data_H.txt").split('\n');
  // The fourth piece holds 王五's record and no carriage return, so the answer ends without a line
  // break. A failed record gets 0 as the paid amount and its letter as the flag, and what follows
  // in the source line stays behind the flag.
  ASSERT_EQ(lines.size(), 4);
  EXPECT_EQ(lines[0], g("张三|09|6222000011112222|1000.00|1000.00|Y\r"));
  EXPECT_EQ(lines[1], g("李四|05|955880001|200.25|0|C|\"多 余\"\r"));
  EXPECT_EQ(lines[3], g("王五|09|6222000033334444|34.25|34.25|Y"));

  // This copy comes from the test data and not from the answered folder, so there are no answers
  // to remove first.
  copyFolder(QStringLiteral(ORDAL_TEST_DATA_DIR "/kovra/var"), path("var-core"));
  KovraFormat op;
  op.KovraForm = kKovraVariable;
  // For this form the operator is given the folder, ending in a slash, instead of a file.
  op.FileName = path("var-core/");
  coreWrite(op, path("ret.agh"), kPayrollReturn);
  expectSameFiles(folder, path("var-core"), {"Head_H.txt", "Data_H.txt"});
}

TEST_F(ExportCliTest, KovraDbfAnswerReadsBackWithDbfread) {
  if (!haveDbfread()) GTEST_SKIP() << "dbfread is missing";
  const QString folder = path("kdbf");
  ASSERT_TRUE(QDir().mkpath(folder));
  ASSERT_TRUE(writeDbf(
      folder + "/Head.dbf",
      {QJsonArray{"DWDM", "C", 5, 0}, QJsonArray{"BZ", "C", 1, 0}, QJsonArray{"SFBZ", "C", 1, 0},
       QJsonArray{"ZHS", "N", 8, 0}, QJsonArray{"ZJE", "N", 14, 2}, QJsonArray{"SYHRQ", "C", 8, 0},
       QJsonArray{"YHKHS", "N", 8, 0}, QJsonArray{"YHKJE", "N", 14, 2},
       QJsonArray{"YHKRQ", "C", 8, 0}},
      rows({{"54321", "0", "0", "3", "1234.50", "20090315", "0", "0", ""}})));
  QJsonArray details;
  for (const Payee& p : kPayees)
    details.append(QJsonArray{u(p.name), p.bank, p.account, p.amount, "X"});
  ASSERT_TRUE(writeDbf(
      folder + "/Data.dbf",
      {QJsonArray{"HTH", "C", 20, 0}, QJsonArray{"HB", "C", 2, 0}, QJsonArray{"ZH", "C", 21, 0},
       QJsonArray{"JE", "N", 12, 2}, QJsonArray{"KKBZ", "C", 1, 0}},
      details));
  const QByteArray head = readBytes(folder + "/Head.dbf");
  const Result r = cli({"export", writeReturn(), "--format", "kovra-dbf", "--source", folder});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_EQ(entries(folder), (QStringList{"Data.dbf", "Data_H.dbf", "Head.dbf", "Head_H.dbf"}));
  EXPECT_EQ(readBytes(folder + "/Head.dbf"), head);
  QJsonArray flags;
  // Field 4 is KKBZ, the flag that the source holds as X. The flags follow the order of the source
  // records, not that of the return, where the succeeded ones come first.
  for (const auto& record : readDbf(folder + "/Data_H.dbf")["records"].toArray())
    flags.append(record.toArray()[4]);
  EXPECT_EQ(flags, (QJsonArray{"Y", "C", "Y"}));
  const QJsonArray summary = readDbf(folder + "/Head_H.dbf")["records"].toArray()[0].toArray();
  EXPECT_EQ(summary[6].toString(), QStringLiteral("2"));
  EXPECT_EQ(summary[7].toString(), QStringLiteral("1034.25"));
  EXPECT_EQ(summary[8].toString(), today("yyyyMMdd"));

  // A source record the return does not hold: where the search stopped (the record, the
  // succeeded and the failed count) is printed before the failure, and nothing is answered.
  ASSERT_TRUE(QFile::remove(folder + "/Data_H.dbf"));
  ASSERT_TRUE(QFile::remove(folder + "/Head_H.dbf"));
  details.append(QJsonArray{u("赵六"), "09", "999", "5.00", "X"});
  ASSERT_TRUE(writeDbf(
      folder + "/Data.dbf",
      {QJsonArray{"HTH", "C", 20, 0}, QJsonArray{"HB", "C", 2, 0}, QJsonArray{"ZH", "C", 21, 0},
       QJsonArray{"JE", "N", 12, 2}, QJsonArray{"KKBZ", "C", 1, 0}},
      details));
  const Result missing =
      cli({"export", writeReturn(), "--format", "kovra-dbf", "--source", folder});
  EXPECT_EQ(missing.exitCode, 1);
  // The first three records were found, two as succeeded and one as failed, and the search stopped
  // at the fourth.
  EXPECT_TRUE(missing.err.startsWith(QStringLiteral("4 2 1\n"))) << missing.err.toStdString();
  EXPECT_TRUE(missing.err.contains(u("回盘文件中找不到账号: 999"))) << missing.err.toStdString();
  EXPECT_FALSE(QFile::exists(folder + "/Data_H.dbf"));
}

// The return knows 张三 as 6222000011112222, while the source table has 000011112222. The command
// has to match the two forms and still write the source's, since the answer goes back to the
// source's owner.
TEST_F(ExportCliTest, ShekouAnswerWritesTheSourceAccounts) {
  if (!haveDbfread()) GTEST_SKIP() << "dbfread is missing";
  const QString folder = path("sk");
  ASSERT_TRUE(QDir().mkpath(folder));
  // The source holds the accounts without the bank's leading digits.
  ASSERT_TRUE(writeDbf(folder + "/Quelm.dbf",
                       {QJsonArray{"CO_NO", "C", 8, 0}, QJsonArray{"CO_ACNO", "C", 25, 0},
                        QJsonArray{"CO_FMAUNT", "F", 13, 2}, QJsonArray{"FEE_DATE", "C", 8, 0}},
                       {QJsonArray{u("张三"), "000011112222", "1000.00", "R1"},
                        QJsonArray{u("李四"), "955880001", "200.25", "R2"},
                        QJsonArray{u("王五"), "000033334444", "34.25", "R3"}}));
  const QString ret = writeReturn();
  const Result r = cli({"export", ret, "--format", "shekou", "--source", folder});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_EQ(written(r), (QStringList{folder + "/STK1.dbf", folder + "/STK2.dbf"}));
  const QJsonObject succ = readDbf(folder + "/STK1.dbf");
  // The four fields of the source and the flag added behind them.
  EXPECT_EQ(succ["fields"].toArray().size(), 5);
  EXPECT_EQ(succ["records"].toArray(),
            (QJsonArray{QJsonArray{u("张三"), "000011112222", "1000.00", "R1", "Y"},
                        QJsonArray{u("王五"), "000033334444", "34.25", "R3", "Y"}}));
  EXPECT_EQ(readDbf(folder + "/STK2.dbf")["records"].toArray(),
            rows({{u("李四"), "955880001", "200.25", "R2", "C"}}));

  ShekouFormat op;
  // The operator is given only its two targets, so the source table is placed beside them under
  // its own name.
  ASSERT_TRUE(QFile::copy(folder + "/Quelm.dbf", path("Quelm.dbf")));
  op.FileName = path("STK1.dbf");
  op.SecondFileName = path("STK2.dbf");
  coreWrite(op, ret, kPayrollReturn);
  expectSameFiles(folder, dir.path(), {"STK1.dbf", "STK2.dbf"});

  // Named targets elsewhere, the source table named directly.
  const Result named = cli({"export", ret, "--format", "shekou", "--source", folder + "/Quelm.dbf",
                            "-o", out("ok.dbf"), "--fail-target", out("bad.dbf")});
  ASSERT_EQ(named.exitCode, 0) << named.err.toStdString();
  EXPECT_EQ(readBytes(out("ok.dbf")), readBytes(folder + "/STK1.dbf"));
  EXPECT_EQ(readBytes(out("bad.dbf")), readBytes(folder + "/STK2.dbf"));
}

// --- failures ------------------------------------------------------------------------------

TEST_F(ExportCliTest, AFailedAnswerLeavesNoCopyAndTheEarlierAnswerAsItWas) {
  // The return lacks 李四: his source record cannot be answered.
  const QString ret = writeReturn(false);
  const QString summary = fixedPair(path("k"));
  writeBytes(path("k/PAY_H.ttl"), "an earlier answer");
  // Taken after the earlier answer is written, so the list holds PAY.dat, PAY.ttl and PAY_H.ttl. A
  // PAY_H.dat or a temporary copy left by the failed run would make the later listing differ.
  const QStringList before = entries(path("k"));
  const Result r = cli({"export", ret, "--format", "kovra-fixed", "--source", summary});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_TRUE(r.err.contains(u("回盘文件中找不到955880001[李四] 200.25"))) << r.err.toStdString();
  EXPECT_TRUE(r.out.isEmpty());
  EXPECT_EQ(entries(path("k")), before);
  EXPECT_EQ(readBytes(path("k/PAY_H.ttl")), QByteArray("an earlier answer"));

  // A missing detail file is named as the clerk knows it.
  QFile::remove(path("k/PAY.dat"));
  const Result noDetail = cli({"export", ret, "--format", "kovra-fixed", "--source", summary});
  EXPECT_EQ(noDetail.exitCode, 1);
  EXPECT_EQ(noDetail.err.trimmed(),
            u("来盘明细文件 %1 不存在.").arg(QDir::toNativeSeparators(path("k/PAY.dat"))));
}

// The cases share the same folders, and the state is checked after each of them, so a case that
// writes something is reported under its own trace. A new case must therefore fail without
// touching out or sk.
TEST_F(ExportCliTest, FailuresExitOneWithTheMessageAndWriteNothing) {
  const QString payroll = writePayroll();
  // An amount too wide for the DBF field fails the second file of the pair: the first, though
  // complete, is not put in place either, and the earlier first file stays.
  const QString wide = writeReturn(true, "12345678901.25");
  writeBytes(out("STK1.dbf"), "earlier");
  ASSERT_TRUE(QDir().mkpath(path("sk")));
  // Plain text and no real table, which is enough because the case that names it has to be refused
  // for its target. QUELM.DBF differs from it only in case and still counts as the source.
  writeBytes(path("sk/quelm.dbf"), "source table");
  struct Case {
    QStringList args;
    QString message;
  } cases[] = {
      {{"export", wide, "-o", out("STK1.dbf"), "--fail-target", out("STK2.dbf")}, u("CO_FMAUNT")},
      {{"export", payroll, "-o", out("pay.xls")}, out("pay.xlsx")},
      {{"export", wide, "-o", out("same.txt"), "--fail-target", out("SAME.txt")},
       u("成功记录文件和失败记录文件不能是同一个文件！")},
      {{"export", payroll, "-o", path("nowhere/pay.txt")}, u("不存在")},
      {{"export", payroll, "-o", payroll, "--format", "text"}, u("不能写入源文件")},
      {{"export", wide, "--format", "shekou", "--source", path("sk/quelm.dbf"), "-o",
        path("sk/QUELM.DBF")},
       u("不能写入源文件")},
      {{"export", path("missing.agf"), "-o", out("pay.txt")}, QString()},
      {{"export", wide, "--format", "kovra-variable", "--source", path("nofolder")},
       u("指定的目录不存在！")},
      {{"export", wide, "--format", "kovra-fixed", "--source", path("none.ttl")},
       u("文件 %1 不存在！").arg(path("none.ttl"))},
      {{"export", wide, "--format", "shekou", "--source", out(QString())},
       u("指定的目录下不存在Quelm.dbf文件！")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.join(' ').toStdString());
    const Result r = cli(c.args);
    EXPECT_EQ(r.exitCode, 1) << r.err.toStdString();
    EXPECT_FALSE(r.err.isEmpty());
    // The message has to contain at least one Chinese character, which also catches a bare system
    // error in cases that expect no particular text.
    EXPECT_TRUE(r.err.contains(QRegularExpression(QStringLiteral("[\\x{4e00}-\\x{9fff}]"))))
        << r.err.toStdString();
    // An empty message means that only the general checks apply, as for the source file that does
    // not exist.
    if (!c.message.isEmpty()) {
      EXPECT_TRUE(r.err.contains(QDir::toNativeSeparators(c.message))) << r.err.toStdString();
    }
    EXPECT_TRUE(r.out.isEmpty());
    EXPECT_EQ(entries(out(QString())), QStringList{"STK1.dbf"});
    EXPECT_EQ(readBytes(out("STK1.dbf")), QByteArray("earlier"));
    EXPECT_EQ(readBytes(path("sk/quelm.dbf")), QByteArray("source table"));
    EXPECT_EQ(entries(path("sk")), QStringList{"quelm.dbf"});
  }
  EXPECT_TRUE(QFile::exists(payroll));
  // One case named the payroll document as its own target. Being able to open it again shows that
  // its content survived, not just its name.
  EXPECT_EQ(cli({"info", payroll}).exitCode, 0);
}

TEST_F(ExportCliTest, WrongUsageExitsTwoAndWritesNothing) {
  const QString payroll = writePayroll();
  const QString ret = writeReturn();
  // Gives the answer cases an existing source, so that they fail on their options and not on a
  // missing file. The folder is listed after each case to show that no answer was put beside it.
  const QString ttl = fixedPair(path("k"));
  // These are mistakes in the command line itself and end with 2, while the test above covers
  // well-formed commands that fail with 1.
  const QStringList cases[] = {
      {"export"},
      {"export", payroll},                               // no target
      {"export", payroll, "-o", out("p.txt"), "extra"},  // two sources
      {"export", payroll, "-o", out("p.pdf")},           // no format for .pdf
      {"export", payroll, "-o", out("p.txt"), "--format", "word"},
      {"export", payroll, "-o", out("p.txt"), "--separator", "colon"},
      {"export", payroll, "-o", out("p.dbf"), "--separator", "tab"},  // text only
      {"export", payroll, "-o", out("p.txt"), "--part", "succ"},      // returns only
      {"export", payroll, "-o", out("p.txt"), "--fail-target", out("f.txt")},
      {"export", payroll, "--format", "kovra-fixed", "--source", ttl},  // a return's answer
      {"export", payroll, "-o", out("p.txt"), "--source", ttl},         // answers only
      {"export", QStringLiteral(ORDAL_TEST_DATA_DIR "/xml/batch.btk"), "-o", out("b.dbf")},
      {"export", QStringLiteral(ORDAL_TEST_DATA_DIR "/xml/batch_return.bth"), "-o", out("b.txt")},
      {"export", ret, "-o", out("s.txt")},             // failed records' file
      {"export", ret, "--fail-target", out("f.txt")},  // succeeded records' file
      {"export", ret, "-o", out("s.txt"), "--fail-target", out("f.txt"), "--part", "some"},
      {"export", ret, "-o", out("s.txt"), "--fail-target", out("f.txt"), "--part", "succ"},
      {"export", ret, "-o", out("r.xlsx"), "--fail-target", out("f.xlsx")},
      {"export", ret, "-o", out("r.xlsx"), "--part", "succ"},
      {"export", ret, "--format", "kovra-fixed"},  // no source
      {"export", ret, "--format", "kovra-fixed", "--source", ttl, "-o", out("a.ttl")},
      {"export", ret, "--format", "shekou", "--source", path("k"), "--part", "fail"},
      {"export", ret, "-o", out("s.txt"), "-o", out("t.txt"), "--fail-target", out("f.txt")},
      {"export", ret, "-o"},
      {"export", out("x.doc"), "-o", out("p.txt")},  // kind unknown
  };
  for (const QStringList& args : cases) {
    SCOPED_TRACE(args.join(' ').toStdString());
    const Result r = cli(args);
    EXPECT_EQ(r.exitCode, 2) << r.err.toStdString();
    // The usage line has to appear with each of these errors, whatever the particular message
    // says.
    EXPECT_TRUE(r.err.contains(QStringLiteral("ordal-cli export 源文件 -o 目标文件")))
        << r.err.toStdString();
    EXPECT_EQ(entries(out(QString())), QStringList());
    EXPECT_EQ(entries(path("k")), (QStringList{"PAY.dat", "PAY.ttl"}));
  }
}

}  // namespace
}  // namespace ordal
