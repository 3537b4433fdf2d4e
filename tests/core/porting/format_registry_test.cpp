/*
 * Pins down the table of import and export formats and runs its formats from end to end. The first
 * tests compare the registry's names, kinds, menu commands and extension lookup with expected rows
 * in the registry's own order, then check that settings reach the operators a format makes. The
 * fixture tests read into a staging table, write from record tables and look at the operator
 * afterwards, whose error text and report carry the outcome in place of a dialog. Code tables are
 * shared state, loaded before and reset after each of those tests.
 */
#include "porting/format_registry.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>

#include "datafiles/file_format.h"
#include "datafiles/port_format.h"
#include "datafiles/staged_import.h"
#include "datafiles/standard_format.h"
#include "datafiles/xml_format.h"
#include "feedback/progress.h"
#include "feedback/scripted_progress.h"
#include "kovra_dbf_pair.h"
#include "porting/dbf_format.h"
#include "porting/dbf_return.h"
#include "porting/dbf_table.h"
#include "porting/dbf_writer.h"
#include "porting/excel_format.h"
#include "porting/kovra_format.h"
#include "porting/mobile_format.h"
#include "porting/return_import_format.h"
#include "porting/shekou_format.h"
#include "porting/text_format.h"
#include "records/code_tables.h"
#include "records/layouts.h"
#include "records/record_table.h"
#include "text/gbk.h"

namespace ordal {
namespace {

QString u(const char* s) { return QString::fromUtf8(s); }
// Record tables hold text as GBK bytes, so values set or compared there go through this one; names
// and messages use u.
QByteArray g(const char* s) { return ToGbk(QString::fromUtf8(s)); }

using Kinds = std::vector<uint8_t>;

// One row for each format, in the order the registry lists them. Kinds and extensions are compared
// as whole sequences, so a change of order fails as much as a missing entry.
struct Expected {
  const char* shortName;
  const char* name;
  QStringList extensions;
  Kinds reads;
  Kinds writes;
  bool native;
  bool byExtension;
};

const Kinds kAllKinds = {kPayrollData, kWithholdingData, kPayrollReturn, kBatchData, kBatchReturn};
const Kinds kPayrollKinds = {kPayrollData, kWithholdingData};
const QStringList kStandardExtensions = {".agf", ".agk", ".agh", ".btk", ".bth"};

// Extensions are shared: .agh stands under standard, xml and return, .dbf under dbf, kovra-dbf and
// shekou, .txt under text and kovra-variable. The last column settles such overlaps, since no two
// formats chosen by extension claim the same one.
const Expected kExpected[] = {
    {"standard", "代发代扣数据文件", kStandardExtensions, kAllKinds, kAllKinds, true, false},
    {"xml", "XML格式数据文件", kStandardExtensions, kAllKinds, {}, true, false},
    {"excel", "Excel文件", {".xlsx", ".xls"}, {0, 1, 3}, kAllKinds, false, true},
    {"dbf", "旧版DBF文件", {".dbf"}, {0, 1, 2}, {0, 1, 2}, false, true},
    {"return", "银行返回数据文件", {".agh", ".bth"}, kPayrollKinds, {}, false, true},
    {"text", "文本文件", {".txt", ".csv"}, {0, 1, 3}, {0, 1, 2, 3}, false, true},
    {"kovra-fixed", "Kovra", {".ttl"}, kPayrollKinds, {2}, false, false},
    {"kovra-variable", "Kovra变长", {".txt"}, kPayrollKinds, {2}, false, false},
    {"kovra-dbf", "KovraDBF", {".dbf"}, kPayrollKinds, {2}, false, false},
    {"mobile", "深圳移动", {".ttl"}, kPayrollKinds, {2}, false, false},
    {"shekou", "蛇口通讯", {".dbf"}, kPayrollKinds, {2}, false, false},
};

TEST(FormatRegistryTest, ListsEveryFormatWithItsNamesFilterAndKinds) {
  const std::vector<const PortFormat*>& formats = FormatRegistry::Formats();
  // Asserted before the loop because i indexes kExpected too; a longer registry would read past
  // its end.
  ASSERT_EQ(formats.size(), std::size(kExpected));
  for (size_t i = 0; i < formats.size(); ++i) {
    const PortFormat& f = *formats[i];
    const Expected& e = kExpected[i];
    SCOPED_TRACE(e.shortName);
    EXPECT_EQ(f.ShortName(), QLatin1String(e.shortName));
    EXPECT_EQ(f.Name(), u(e.name));
    EXPECT_EQ(f.Extensions(), e.extensions);
    EXPECT_EQ(f.ReadKinds(), e.reads);
    EXPECT_EQ(f.WriteKinds(), e.writes);
    EXPECT_EQ(f.IsNative(), e.native);
    EXPECT_EQ(f.IsChosenByExtension(), e.byExtension);
    // Addresses are compared: Find must hand out the very object in the list, not an equal copy.
    EXPECT_EQ(FormatRegistry::Find(f.ShortName()), &f);
    // A native format has no menu command; every other one has at least one.
    EXPECT_EQ(f.Commands().empty(), e.native);
  }
  EXPECT_EQ(FormatRegistry::Find(QStringLiteral("word")), nullptr);
}

// A command's document kinds are those its format reads into or writes from, its dialog
// offers files of its format, and no two commands share a name.
TEST(FormatRegistryTest, CommandsAgreeWithTheirFormats) {
  QSet<QString> names;
  for (const FormatRegistry::Entry& entry : FormatRegistry::Commands()) {
    const PortCommand& c = *entry.Command;
    SCOPED_TRACE(c.Name.toStdString());
    EXPECT_FALSE(names.contains(c.Name));
    names.insert(c.Name);
    EXPECT_FALSE(c.Caption.isEmpty());
    EXPECT_FALSE(c.Title.isEmpty());
    // Looking a command up by its name must give back the same format and command objects as the
    // list, which holds only while names are unique.
    const std::optional<FormatRegistry::Entry> named = FormatRegistry::CommandNamed(c.Name);
    ASSERT_TRUE(named);
    EXPECT_EQ(named->Format, entry.Format);
    EXPECT_EQ(named->Command, entry.Command);
    const bool import = c.Direction == PortDirection::Import;
    EXPECT_TRUE(c.Caption.startsWith(import ? u("从") : u("导出到")));
    for (uint8_t kind : c.DocumentKinds)
      EXPECT_TRUE(import ? entry.Format->Reads(kind) : entry.Format->Writes(kind)) << int(kind);
    // For a default of ".dbf" the filter must hold "*.dbf"; the star is put before the extension,
    // which brings its own dot.
    ASSERT_TRUE(c.DefaultExtension.startsWith(u'.'));
    EXPECT_TRUE(c.Filter.contains(QLatin1Char('*') + c.DefaultExtension));
    EXPECT_TRUE(entry.Format->Extensions().contains(c.DefaultExtension));
  }
  // 8 commands of the main menu and 10 of the other one, as listed in the next test.
  EXPECT_EQ(names.size(), 18);
}

// What the menus show, in their order; a separator between sections.
TEST(FormatRegistryTest, CommandsComeInMenuOrder) {
  QStringList main, shenzhen;
  // -1 means nothing has been listed yet, which keeps a separator from opening a menu. Each menu
  // tracks its own section, so commands of the two may be mixed in the list without causing
  // separators.
  int mainSection = -1, shenzhenSection = -1;
  for (const FormatRegistry::Entry& entry : FormatRegistry::Commands()) {
    const PortCommand& c = *entry.Command;
    QStringList& list = c.Menu.isEmpty() ? main : shenzhen;
    int& section = c.Menu.isEmpty() ? mainSection : shenzhenSection;
    if (section >= 0 && c.Section != section) list.append(QStringLiteral("-"));
    section = c.Section;
    list.append(c.Name);
  }
  EXPECT_EQ(main, (QStringList{"miExcelTo", "miDbfTo", "miHuiPanTo", "miBatchTo", "miTextTo", "-",
                               "miToExcel", "miToDBF", "miToText"}));
  EXPECT_EQ(shenzhen, (QStringList{"miKovraTo", "miKovraDelTo", "miKovraDBFTo", "-", "miToKovra",
                                   "miToKovraDel", "miToKovraDBF", "-", "miSZYDTo", "miToSZYD", "-",
                                   "miSKTXTo", "miToSKTX"}));
}

TEST(FormatRegistryTest, TheCommandLineFormatsAreTheNonNativeOnes) {
  EXPECT_EQ(FormatRegistry::ShortNames(PortDirection::Import),
            (QStringList{"excel", "dbf", "return", "text", "kovra-fixed", "kovra-variable",
                         "kovra-dbf", "mobile", "shekou"}));
  // The return format is missing here because it writes no kinds; standard and xml are missing in
  // both lists as native formats.
  EXPECT_EQ(FormatRegistry::ShortNames(PortDirection::Export),
            (QStringList{"excel", "dbf", "text", "kovra-fixed", "kovra-variable", "kovra-dbf",
                         "mobile", "shekou"}));
  EXPECT_EQ(FormatRegistry::UnknownFormatMessage(QStringLiteral("word"), PortDirection::Export),
            u("未知的格式 word，可用的格式：excel、dbf、text、kovra-fixed、kovra-variable、"
              "kovra-dbf、mobile、shekou"));
}

TEST(FormatRegistryTest, AFileExtensionChoosesTheFormatAsBefore) {
  // Only the last extension counts and its case does not: "A.XLS" is excel, "a.xlsx.pdf" nothing.
  // "a.agh" gives the return format for an import and none for an export, as that format only
  // reads. "a.ttl" gives none because the formats with that extension are not chosen by it.
  struct Case {
    const char* path;
    PortDirection direction;
    const char* format;  // nullptr: none
  } cases[] = {
      {"a.xlsx", PortDirection::Import, "excel"},     {"A.XLS", PortDirection::Import, "excel"},
      {"a.txt", PortDirection::Import, "text"},       {"a.Csv", PortDirection::Import, "text"},
      {"a.dbf", PortDirection::Import, "dbf"},        {"a.agh", PortDirection::Import, "return"},
      {"a.bth", PortDirection::Import, "return"},     {"a.ttl", PortDirection::Import, nullptr},
      {"a.agf", PortDirection::Import, nullptr},      {"noext", PortDirection::Import, nullptr},
      {"a.xlsx", PortDirection::Export, "excel"},     {"a.csv", PortDirection::Export, "text"},
      {"a.DBF", PortDirection::Export, "dbf"},        {"a.agh", PortDirection::Export, nullptr},
      {"a.xlsx.pdf", PortDirection::Export, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const PortFormat* found = FormatRegistry::ByExtension(QLatin1String(c.path), c.direction);
    if (!c.format) {
      EXPECT_EQ(found, nullptr);
    } else {
      ASSERT_NE(found, nullptr);
      EXPECT_EQ(found->ShortName(), QLatin1String(c.format));
    }
  }
}

// The options come in as data and reach the operator the format makes.
TEST(FormatRegistryTest, ReadersTakeTheirOptions) {
  PortSettings s;
  // One settings object serves the whole test and is changed between the calls, so the order of
  // the blocks matters: the .csv name must still be set when the first text reader is made.
  s.FileName = QStringLiteral("/x/in.csv");
  s.StartRow = 4;
  s.StartColumn = 3;
  s.ReturnPart = kReturnAll;
  s.ClearExisting = true;

  auto excel = ExcelFormat::Port().NewReader(kPayrollData, s);
  auto* x = dynamic_cast<ExcelFormat*>(excel.get());
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(x->StartRow, 4);
  EXPECT_EQ(x->StartCol, 3);
  EXPECT_EQ(x->FileName, s.FileName);
  EXPECT_EQ(x->FileKind, kPayrollData);
  EXPECT_TRUE(x->ClearExisting);
  // A payroll reader names both an account and an amount field, a batch reader the amount alone.
  EXPECT_EQ(x->PrimaryFields(), (QList<QByteArray>{"AccField=xEacNbr", "AmtField=xTrxAmt"}));
  auto batch = ExcelFormat::Port().NewReader(kBatchData, s);
  EXPECT_EQ(batch->PrimaryFields(), QList<QByteArray>{"AmtField=xTrxAmt"});
  // An export names no fields.
  EXPECT_FALSE(ExcelFormat::Port().NewWriter(kPayrollData, s)->HasPrimaryFields());

  auto text = TextFormat::Port().NewReader(kWithholdingData, s);
  EXPECT_EQ(dynamic_cast<TextFormat&>(*text).Separator, ',');  // a .csv without a separator
  s.Separator = ';';
  // A separator that is set wins over the extension; without one the name decides, a comma for
  // .csv and a tab for .txt.
  EXPECT_EQ(dynamic_cast<TextFormat&>(*TextFormat::Port().NewReader(0, s)).Separator, ';');
  s.Separator.reset();
  s.FileName = QStringLiteral("/x/in.txt");
  EXPECT_EQ(dynamic_cast<TextFormat&>(*TextFormat::Port().NewReader(0, s)).Separator, '\t');
  // A return's failed records alone: their file names the form.
  s.FileName.clear();
  s.SecondFileName = QStringLiteral("/x/fail.csv");
  auto failOnly = TextFormat::Port().NewWriter(kPayrollReturn, s);
  EXPECT_EQ(dynamic_cast<TextFormat&>(*failOnly).Separator, ',');
  EXPECT_EQ(dynamic_cast<TextFormat&>(*failOnly).SecondFileName, s.SecondFileName);

  // The third argument is the kind of the file, the first that of the document it goes into, and
  // the two may differ; the Excel reader above got no file kind and took the document's.
  auto ret = ReturnImportFormat::Port().NewReader(kWithholdingData, s, kBatchReturn);
  auto& r = dynamic_cast<ReturnImportFormat&>(*ret);
  EXPECT_EQ(r.ReturnPart, kReturnAll);
  EXPECT_EQ(r.DocumentKind, kWithholdingData);
  EXPECT_EQ(r.FileKind, kBatchReturn);

  const struct {
    const PortFormat& format;
    uint8_t form;
  } kovras[] = {{KovraFormat::FixedPort(), kKovraFixed},
                {KovraFormat::VariablePort(), kKovraVariable},
                {KovraFormat::DbfPort(), kKovraDbf}};
  for (const auto& k : kovras) {
    auto op = k.format.NewWriter(kPayrollReturn, s);
    // typeid gives the dynamic type only through a polymorphic object, here a named reference,
    // which also keeps a call out of its operand. The exact type is compared, so a subclass would
    // fail.
    const FileFormat& made = *op;
    ASSERT_EQ(typeid(made), typeid(KovraFormat));
    EXPECT_EQ(dynamic_cast<KovraFormat&>(*op).KovraForm, k.form);
  }
  auto mobile = MobileFormat::Port().NewReader(kPayrollData, s);
  EXPECT_NE(dynamic_cast<MobileFormat*>(mobile.get()), nullptr);
  auto shekou = ShekouFormat::Port().NewWriter(kPayrollReturn, s);
  EXPECT_EQ(dynamic_cast<ShekouFormat&>(*shekou).SecondFileName, s.SecondFileName);
  auto dbf = DbfFormat::Port().NewWriter(kPayrollReturn, s);
  EXPECT_EQ(dynamic_cast<DbfFormat&>(*dbf).SecondFileName, s.SecondFileName);
  EXPECT_NE(dynamic_cast<StandardFormat*>(StandardFormat::Port().NewReader(0, s).get()), nullptr);
  EXPECT_NE(dynamic_cast<XmlFormat*>(XmlFormat::Port().NewReader(0, s).get()), nullptr);
}

// Runs formats with a ScriptedProgress as their progress dialog, so the outcome has to be found in
// the operator and not in an answer given on the way.
class FormatWithoutPersonTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // These tables are global; TearDown resets them so that other tests do not come to depend on
    // what this fixture loaded.
    LoadCodeTablesFrom(QStringLiteral(ORDAL_SOURCE_DIR "/data/Param.ini"));
    ASSERT_TRUE(dir.isValid());
  }
  void TearDown() override { ResetCodeTables(); }
  QString path(const char* name) const { return dir.filePath(QString::fromUtf8(name)); }

  // Reads through the registry into a staging table of a payroll document.
  std::unique_ptr<FileFormat> read(const char* shortName, const QString& file, RecordTable& into,
                                   uint8_t fileKind = kKindUndecided, char separator = 0) {
    const PortFormat* format = FormatRegistry::Find(QLatin1String(shortName));
    EXPECT_NE(format, nullptr);
    PortSettings settings;
    settings.FileName = file;
    // 0 stands for no separator given and leaves the setting empty, so the format picks one from
    // the file name.
    if (separator) settings.Separator = separator;
    auto op = format->NewReader(kPayrollData, settings, fileKind);
    // The operator is given plain pointers, so the fixture's progress and the caller's table must
    // outlive it; the caller owns the returned operator.
    op->ProgressDlg = &progress;
    op->PrimaryTable = &into;
    PortFormat::Read(*op, progress);
    return op;
  }
  ScriptedProgress progress;
  QTemporaryDir dir;
};

// Bad values are findings for afterwards, never questions on the way.
TEST_F(FormatWithoutPersonTest, ImportsReportProblemsWithoutAskingAnyone) {
  QFile bad(path("bad.txt"));
  ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
  // The account of the first line has a hyphen and the amount of the second is no number; the last
  // line is sound, so the table is not left empty.
  bad.write(g("张三\t62-22\t100\r\n李四\t6222\t1x\r\n王五\t6223\t5\r\n"));
  bad.close();
  // findings set to false makes no claim about the report. The shared text file needs its
  // separator given: it is named .txt, which would otherwise mean tabs.
  const struct {
    const char* format;
    QString file;
    uint8_t fileKind;
    bool findings;
    char separator = 0;
  } cases[] = {
      {"text", path("bad.txt"), kKindUndecided, true},
      {"text", QStringLiteral(ORDAL_TEST_DATA_DIR "/text/payroll_five_lines.txt"), kKindUndecided,
       true, ','},
      {"dbf", QStringLiteral(ORDAL_TEST_DATA_DIR "/dbf/old_payroll.dbf"), kKindUndecided, false},
      {"kovra-fixed", QStringLiteral(ORDAL_TEST_DATA_DIR "/kovra/PAY.ttl"), kKindUndecided, false},
      {"kovra-variable", QStringLiteral(ORDAL_TEST_DATA_DIR "/kovra/var/"), kKindUndecided, false},
      {"return", QStringLiteral(ORDAL_TEST_DATA_DIR "/xml/return.agh"), kPayrollReturn, false},
      {"return", QStringLiteral(ORDAL_TEST_DATA_DIR "/xml/batch_return.bth"), kBatchReturn, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.format + (" " + c.file.toStdString()));
    RecordTable document;
    DefineLaiPanTable(document);
    // The rows go to a staging table; nothing here passes them on to document.
    StagedImport staged(document);
    const auto op = read(c.format, c.file, staged.Table(), c.fileKind, c.separator);
    EXPECT_EQ(PortFormat::ErrorText(*op), QString());
    EXPECT_FALSE(staged.Table().IsEmpty());
    if (c.findings) {
      EXPECT_TRUE(op->Report.HasErrors());
    }
  }
}

// What a format writes from a payroll document it reads back, and nobody is asked either way.
TEST_F(FormatWithoutPersonTest, WrittenPayrollReadsBackWithoutAskingAnyone) {
  RecordTable table;
  DefineLaiPanTable(table);
  const int name = table.FieldIndex("xEacNam");
  const int account = table.FieldIndex("xEacNbr");
  const int amount = table.FieldIndex("xTrxAmt");
  const struct {
    const char* name;
    const char* account;
    const char* amount;
  } payees[] = {{"张三", "6222000011112222", "1234.50"}, {"李四", "6222000033334444", "0.01"}};
  for (const auto& p : payees) {
    table.Append();
    table.SetAsText(name, g(p.name));
    table.SetAsText(account, p.account);
    table.SetAsCurrency(amount, Currency::Parse(p.amount));
    table.Post();
  }
  // Formats that both read and write payroll data. Taking the first extension gives .xlsx for
  // excel, since a writer refuses .xls, and .txt for text, so tabs are used on both sides.
  for (const char* shortName : {"excel", "text", "dbf"}) {
    SCOPED_TRACE(shortName);
    const PortFormat& format = *FormatRegistry::Find(QLatin1String(shortName));
    PortSettings settings;
    settings.FileName = path("out") + format.Extensions().front();
    auto writer = format.NewWriter(kPayrollData, settings);
    writer->ProgressDlg = &progress;
    writer->PrimaryTable = &table;
    ASSERT_TRUE(PortFormat::Write(*writer, progress))
        << PortFormat::ErrorText(*writer).toStdString();

    RecordTable document;
    DefineLaiPanTable(document);
    StagedImport staged(document);
    const auto op = read(shortName, settings.FileName, staged.Table());
    ASSERT_EQ(PortFormat::ErrorText(*op), QString());
    const RecordTable& got = staged.Table();
    ASSERT_EQ(got.RecordCount(), 2);
    for (int row = 0; row < 2; ++row) {
      // Text is compared as GBK bytes, amounts as Currency, so "1234.50" need not come back with
      // the same number of decimals.
      EXPECT_EQ(got.TextAt(row, got.FieldIndex("xEacNam")), g(payees[row].name));
      EXPECT_EQ(got.TextAt(row, got.FieldIndex("xEacNbr")), payees[row].account);
      EXPECT_EQ(got.CurrencyAt(row, got.FieldIndex("xTrxAmt")),
                Currency::Parse(payees[row].amount));
    }
    // 1234.50 + 0.01: the report's total covers exactly the rows taken.
    EXPECT_EQ(op->Report.TakenAmount(), Currency::Parse("1234.51"));
  }
}

// A DBF table of one record, its values in the fields' order.
void writeOneRecord(const QString& file, const std::vector<DbfFieldDef>& fields,
                    const QList<QByteArray>& values) {
  // values runs parallel to fields and must be at least as long. The field values are set first,
  // then Append adds them as a record and Commit finishes the file.
  DbfWriter table(file, fields);
  // Empty values are skipped, so those fields keep what the writer starts with.
  for (size_t i = 0; i < fields.size(); ++i)
    if (!values[qsizetype(i)].isEmpty()) table.SetField(fields[i].name, values[qsizetype(i)]);
  table.Append();
  table.Commit();
}

// The Shenzhen pairs and tables as the tests make them: a Mobile pair (47-byte details), a
// Kovra DBF pair (Head.dbf, Data.dbf) and a Shekou table, each of one payee "甲" 111 10.00.
void writeShenzhenSources(const QString& mobileFolder, const QString& kovraFolder,
                          const QString& shekouFolder) {
  // ASSERT leaves only this function, and only works in one that returns void.
  QFile mobile(mobileFolder + "M.ttl");
  ASSERT_TRUE(mobile.open(QIODevice::WriteOnly));
  // A fixed-width line of 91 bytes before the line end: 10 + 2 + 11 + 8 + 14 + 22 + 8 + 16. A
  // piece changed in length shifts all after it.
  mobile.write(
      "0000077777"
      "00" +
      QByteArray(11, ' ') + "00000001" + "00000000000010" + QByteArray(22, '0') + "20100228" +
      QByteArray(16, ' ') + "\r\n");
  mobile.close();
  QFile mobileDetail(mobileFolder + "M.dat");
  ASSERT_TRUE(mobileDetail.open(QIODevice::WriteOnly));
  // 11 + 2 + 21 + 12 + 1 = 47 bytes. The name is padded after its conversion, so the width counts
  // GBK bytes: two for 甲 and nine blanks.
  mobileDetail.write(g("甲").leftJustified(11, ' ') + "09" + QByteArray("111").leftJustified(21) +
                     QByteArray("10.00").rightJustified(12) + "X\r\n");
  mobileDetail.close();

  ASSERT_TRUE(ordal::testing::WriteKovraDbfPair(kovraFolder, "0", "1", "10.00",
                                                {{g("甲"), "09", "111", "10.00"}}));
  writeOneRecord(shekouFolder + "quelm.dbf",
                 {{"CO_NO", 'C', 8, 0},
                  {"CO_ACNO", 'C', 25, 0},
                  {"CO_FMAUNT", 'F', 13, 2},
                  {"FEE_DATE", 'C', 8, 0}},
                 {g("甲"), "111", "10.00", "A1"});
}

// Every format of the registry imports its source, answers it from a return, and writes a
// return's two files, the bank's DBF pair and a workbook named ".xls" included: nobody is asked,
// whatever goes wrong comes back as the operator's error text.
TEST_F(FormatWithoutPersonTest, EveryFormatReadsAndWritesWithoutAskingAnyone) {
  // Paths below are made by joining strings, so the folder carries its own slash; a folder source
  // such as "var/" does too.
  const QString folder = dir.path() + QLatin1Char('/');
  for (const char* sub : {"kovra", "var", "mobile", "kovradbf", "shekou", "pair", "text"})
    ASSERT_TRUE(QDir(dir.path()).mkdir(QLatin1String(sub)));
  // Work on copies: the answers are written beside their sources, and the shared test data must
  // stay as it is.
  for (const char* name : {"PAY.ttl", "PAY.dat"})
    ASSERT_TRUE(QFile::copy(QStringLiteral(ORDAL_TEST_DATA_DIR "/kovra/") + QLatin1String(name),
                            folder + "kovra/" + QLatin1String(name)));
  for (const char* name : {"Head.txt", "Data.txt"})
    ASSERT_TRUE(QFile::copy(QStringLiteral(ORDAL_TEST_DATA_DIR "/kovra/var/") + QLatin1String(name),
                            folder + "var/" + QLatin1String(name)));
  writeShenzhenSources(folder + "mobile/", folder + "kovradbf/", folder + "shekou/");

  // Each source read, then answered from a return whose succeeded records are those read.
  const struct {
    const char* format;
    // A source is a file or a folder, as the format reads it. The fixed and mobile answers take
    // their name from it, PAY.ttl giving PAY_H.ttl, while shekou writes to the path it is told,
    // STK1.dbf, and quelm.dbf serves only as the source.
    QString source;
    QString answerTarget;  // the file the answer names
    QString written;       // a file the answer writes
  } sources[] = {
      {"kovra-fixed", folder + "kovra/PAY.ttl", folder + "kovra/PAY.ttl",
       folder + "kovra/PAY_H.ttl"},
      {"kovra-variable", folder + "var/", folder + "var/", folder + "var/Head_H.txt"},
      {"kovra-dbf", folder + "kovradbf/", folder + "kovradbf/", folder + "kovradbf/Data_H.dbf"},
      {"mobile", folder + "mobile/M.ttl", folder + "mobile/M.ttl", folder + "mobile/M_H.ttl"},
      {"shekou", folder + "shekou/quelm.dbf", folder + "shekou/STK1.dbf",
       folder + "shekou/STK1.dbf"},
  };
  for (const auto& c : sources) {
    SCOPED_TRACE(c.format);
    RecordTable document;
    DefineLaiPanTable(document);
    StagedImport staged(document);
    const auto in = read(c.format, c.source, staged.Table());
    ASSERT_EQ(PortFormat::ErrorText(*in), QString());
    const RecordTable& got = staged.Table();
    ASSERT_FALSE(got.IsEmpty());

    RecordTable succeeded, failed;
    DefineHuiPanTable(succeeded, true);
    DefineHuiPanTable(failed, false);
    for (int row = 0; row < got.RecordCount(); ++row) {
      succeeded.Append();
      // Both layouts use the same names behind a different first letter: xEacNam of the import
      // fills zEacNam of the return.
      for (const char* field : {"EacNam", "EacNbr", "TrxAmt"})
        succeeded.SetAsText(succeeded.FieldIndex(QByteArray("z") + field),
                            got.TextAt(row, got.FieldIndex(QByteArray("x") + field)));
      succeeded.Post();
    }
    PortSettings settings;
    settings.FileName = c.answerTarget;
    settings.SecondFileName = folder + "shekou/STK2.dbf";
    auto out = FormatRegistry::Find(QLatin1String(c.format))->NewWriter(kPayrollReturn, settings);
    out->ProgressDlg = &progress;
    out->PrimaryTable = &succeeded;
    // The failed table has its layout but no records, which is the case of a return without
    // failures.
    out->SecondaryTable = &failed;
    EXPECT_TRUE(PortFormat::Write(*out, progress)) << PortFormat::ErrorText(*out).toStdString();
    EXPECT_TRUE(QFile::exists(c.written)) << c.written.toStdString();
  }

  // A return's two files: the text pair and the bank's DBF pair, read back as the bank's.
  RecordTable succeeded, failed;
  DefineHuiPanTable(succeeded, true);
  DefineHuiPanTable(failed, false);
  succeeded.Append();
  succeeded.SetAsText(succeeded.FieldIndex("zEacNam"), g("甲"));
  succeeded.SetAsText(succeeded.FieldIndex("zEacNbr"), "6222000011112222");
  succeeded.SetAsCurrency(succeeded.FieldIndex("zTrxAmt"), Currency::Parse("10"));
  succeeded.Post();
  // The failed record carries 0 in zTrxAmt and 5 in zCprAmt, so the exports also meet a zero
  // amount in a return.
  failed.Append();
  failed.SetAsText(failed.FieldIndex("zEacNam"), g("乙"));
  failed.SetAsText(failed.FieldIndex("zEacNbr"), "6222000033334444");
  failed.SetAsCurrency(failed.FieldIndex("zTrxAmt"), Currency());
  failed.SetAsCurrency(failed.FieldIndex("zCprAmt"), Currency::Parse("5"));
  failed.Post();
  // All three pairs go into one folder and differ by extension only, so the search below has to
  // pick the DBF pair from among text files and workbooks.
  for (const char* shortName : {"text", "dbf", "excel"}) {
    SCOPED_TRACE(shortName);
    const PortFormat& format = *FormatRegistry::Find(QLatin1String(shortName));
    const QString ext = format.Extensions().front();
    PortSettings settings;
    settings.FileName = folder + "pair/STK1" + ext;
    settings.SecondFileName = folder + "pair/STK2" + ext;
    auto out = format.NewWriter(kPayrollReturn, settings);
    out->ProgressDlg = &progress;
    out->PrimaryTable = &succeeded;
    out->SecondaryTable = &failed;
    ASSERT_TRUE(PortFormat::Write(*out, progress)) << PortFormat::ErrorText(*out).toStdString();
    EXPECT_TRUE(QFile::exists(settings.FileName));
  }
  const std::optional<DbfFormat::ReturnPair> pair = DbfFormat::FindReturnPair(folder + "pair/");
  ASSERT_TRUE(pair);
  RecordTable backSucc, backFail;
  DefineHuiPanTable(backSucc, true);
  DefineHuiPanTable(backFail, false);
  DbfReturnDocument opened;
  // Each file is read into the layout it was written from, so one record on each side is the whole
  // of what was put in.
  ASSERT_TRUE(OpenDbfReturn(*pair, backSucc, backFail, opened)) << progress.Status().toStdString();
  EXPECT_EQ(opened.SucceededCount, 1);
  EXPECT_EQ(opened.FailedCount, 1);
  // The text folder was made but never filled, so there is no pair to find.
  EXPECT_FALSE(DbfFormat::FindReturnPair(folder + "text/"));

  // A workbook named ".xls" is refused, not asked about.
  PortSettings xls;
  // .xls is among the extensions of the format, yet the writer refuses it: Write returns false,
  // the message names .xlsx and no file appears.
  xls.FileName = folder + "out.xls";
  auto book = ExcelFormat::Port().NewWriter(kPayrollData, xls);
  book->ProgressDlg = &progress;
  RecordTable data;
  DefineLaiPanTable(data);
  book->PrimaryTable = &data;
  EXPECT_FALSE(PortFormat::Write(*book, progress));
  EXPECT_TRUE(PortFormat::ErrorText(*book).contains(QStringLiteral(".xlsx")));
  EXPECT_FALSE(QFile::exists(xls.FileName));
}

// One operator goes through three states: untouched it gives an empty text, a bare cancelled
// status gives the fixed wording, and Fail replaces that with its own message.
TEST(PortFormatTest, ErrorTextSaysWhyAnOperatorStopped) {
  TextFormat op;
  EXPECT_EQ(PortFormat::ErrorText(op), QString());
  op.Status = kStatusCancelled;
  EXPECT_EQ(PortFormat::ErrorText(op), u("已取消."));
  op.Fail(u("文件 x 不存在！"));
  EXPECT_EQ(PortFormat::ErrorText(op), u("文件 x 不存在！"));
}

}  // namespace
}  // namespace ordal
