/*
 * Checks a Document against real files in a temporary directory: saving and reopening, the header
 * lines a save writes, totals, notices, and what stays put when a save, open, import or export
 * does not succeed. Tests fill tables with addRecord and flatten them with rowsOf, so two tables
 * are compared as lists of readable strings. The fixture puts one agreement into the shared list
 * before each test, with the same number and key that the tests give their documents. Where
 * written bytes or the time stamp matter, a FixedClockScope pins the date and GUID around the
 * save. Imports and exports run through ScriptedFormat, whose work is a function set by the test.
 */
#include "datafiles/document.h"

#include <QDate>
#include <QFile>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "config/app_paths.h"
#include "config/clock.h"
#include "config/settings.h"
#include "config_folder.h"
#include "crypto/md5.h"
#include "datafiles/standard_format.h"
#include "feedback/import_problem.h"
#include "feedback/scripted_progress.h"
#include "file_state.h"
#include "records/layouts.h"
#include "registry/agreement_registry.h"
#include "text/gbk.h"
#include "text/ordal_error.h"

namespace ordal {
namespace {

using testing::ContentOf;

// The GUID a pinned clock hands to a save. The payroll header test expects it back in the
// TimeStamp line in upper case, braces included.
const QUuid kGuid = QUuid::fromString(QStringLiteral("{0f8fad5b-d9cb-469f-a165-70867728950e}"));

// Members are built before SetUp runs and destroyed after TearDown, so the config folder is in
// place for as long as the agreement list is used, the final Clear included.
class DocumentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(config.isValid());
    // The list is shared by the tests of one process. The flag is dropped and the accessor called
    // once for its effect alone, so any loading is over before the test's own entry goes in.
    GetCnvList().Loaded = false;
    GetCnvList();
    AgreementItem& item = GetCnvList().Add();
    item.Kind = kAgreementPayroll;
    item.Description = ToGbk(QStringLiteral("工资"));
    item.SetCurrent("0755001", "K3y!");
  }
  // Without this the entry would stay in the shared list for the next test.
  void TearDown() override { GetCnvList().Clear(); }

  QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }

  QTemporaryDir dir;
  ConfigFolder config;
  ScriptedProgress progress;
};

// A record whose every field holds a value of its type; digits only, so no reader's rule
// (names, accounts) changes it on the way back.
void addRecord(RecordTable& table, int n, Currency amount, Currency original = Currency()) {
  table.Append();
  for (int f = 0; f < table.FieldCount(); ++f) {
    const FieldDef& field = table.Field(f);
    // Compared in upper case, so the prefix and letter case of a field do not matter. In a return
    // table, amounts of 100.5 and 120 put 120 into zCprAmt and 100.5 into zTrxAmt.
    const QByteArray upper = field.name.toUpper();
    switch (field.type) {
      case FieldType::Currency:
        table.SetAsCurrency(f, upper.contains("CPRAMT") ? original : amount);
        break;
      case FieldType::Integer:
        table.SetAsInteger(f, n * 10 + f);
        break;
      case FieldType::Text:
        // The value names its record and field: n = 2 and f = 3 give "203", so a swapped column or
        // row shows up when rows are compared.
        table.SetAsText(f, QByteArray::number(n * 100 + f));
        break;
    }
  }
  table.Post();
}

// Gives one string per record, its fields joined by '|', in the table's row order. Two tables
// match only if they hold the same texts in the same order; field names and types take no part.
QStringList rowsOf(const RecordTable& table) {
  QStringList rows;
  for (int r = 0; r < table.RecordCount(); ++r) {
    QStringList values;
    for (int f = 0; f < table.FieldCount(); ++f) values << QString::fromLatin1(table.TextAt(r, f));
    rows << values.join(u'|');
  }
  return rows;
}

Currency amount(const char* text) { return Currency::Parse(text); }

// The second table is filled only where the kind has one. Kinds other than payroll and withholding
// data get no agreement, so the round trip compares their number and key as they are by default.
void fillForKind(Document& document) {
  addRecord(document.Table(0), 1, amount("100.5"), amount("120"));
  addRecord(document.Table(0), 2, amount("20.25"), amount("20.25"));
  if (document.TableCount() == 2) addRecord(document.Table(1), 3, amount("7"), amount("9.5"));
  if (document.Kind() == kPayrollData || document.Kind() == kWithholdingData)
    document.SetAgreement("0755001", "K3y!");
}

// Inherits the fixture, so each kind runs with its own temporary directory and a freshly set
// agreement list.
class DocumentKindTest : public DocumentTest, public ::testing::WithParamInterface<int> {};

// Saves, opens and saves again. The reopened document has to match field by field, and its second
// save has to repeat the first file byte for byte, which also covers content that the accessors do
// not show.
TEST_P(DocumentKindTest, SavedDocumentOpensAsItWas) {
  const FileKind kind = FileKind(GetParam());
  const QString file = dir.filePath(QStringLiteral("saved.") + ExtensionOf(kind));
  Document document(kind);
  fillForKind(document);
  HeaderValues header;
  header.AddLine("CnvNbr=0755001");
  header.AddLine("PayRmk=" + ToGbk(QStringLiteral("一月")));
  document.SetHeader(header);
  EXPECT_TRUE(document.IsNew());
  // Set by hand, so that the check after the save sees a flag that was cleared and not one that
  // was never set.
  document.SetModified(true);
  {
    // The same date and GUID are pinned again for the second save; with a different time stamp the
    // two files could not be compared as bytes.
    FixedClockScope clock(QDate(2026, 1, 2), kGuid);
    const FileOutcome saved = document.Save(file);
    ASSERT_TRUE(saved.Ok()) << saved.Message.toStdString();
  }
  EXPECT_FALSE(document.IsNew());
  EXPECT_FALSE(document.IsModified());
  EXPECT_EQ(document.FileName(), file);
  EXPECT_EQ(document.Version(), StandardFormat::ProgramFileVersion());

  Document opened(kind);
  const FileOutcome read = opened.Open(file);
  ASSERT_TRUE(read.Ok()) << read.Message.toStdString();
  EXPECT_FALSE(opened.IsNew());
  EXPECT_FALSE(opened.IsModified());
  // Written as a number, so a changed file version shows up here, while the check on the saving
  // document follows ProgramFileVersion.
  EXPECT_EQ(opened.Version(), 2);
  EXPECT_EQ(opened.FileName(), file);
  // Fatal on a mismatch, because the loop below uses the same t on both documents.
  ASSERT_EQ(opened.TableCount(), TableCountOf(kind));
  for (int t = 0; t < opened.TableCount(); ++t)
    EXPECT_EQ(rowsOf(opened.Table(t)), rowsOf(document.Table(t))) << "table " << t;
  EXPECT_EQ(opened.Totals(), document.Totals());
  EXPECT_EQ(opened.Header(), document.Header());
  EXPECT_EQ(opened.AgreementNo(), document.AgreementNo());
  EXPECT_EQ(opened.AgreementKey(), document.AgreementKey());

  // The same document at the same moment makes the same bytes.
  const QString again = dir.filePath(QStringLiteral("again.") + ExtensionOf(kind));
  {
    FixedClockScope clock(QDate(2026, 1, 2), kGuid);
    ASSERT_TRUE(opened.Save(again).Ok());
  }
  EXPECT_EQ(ContentOf(again), ContentOf(file));
}

// Each number is cast to FileKind in the test. A kind whose number is not listed here gets no
// round trip.
INSTANTIATE_TEST_SUITE_P(EveryKind, DocumentKindTest, ::testing::Values(0, 1, 2, 3, 4));

// A save replaces the lines it computes where they stand and appends those that are absent. CnvNbr
// goes from OLD to the agreement's number and TtlAmt from 999 to 1000.5 + 20 = 1020.5, both in
// place, while TtlCnt and TimeStamp go to the end in that order. The other lines keep their text,
// even the empty Special and the Extra line.
TEST_F(DocumentTest, PayrollSaveSetsAgreementTotalsCountAndTimeStamp) {
  Document document(kPayrollData);
  addRecord(document.Table(), 1, amount("1000.5"));
  addRecord(document.Table(), 2, amount("20"));
  HeaderValues lines;
  for (const char* line : {"CnvNbr=OLD", "CnvNam=x", "CcyNbr=10", "Year=2025", "Month=01",
                           "PayRmk=r", "Special=", "TtlAmt=999", "Extra=kept"})
    lines.AddLine(line);
  document.SetHeader(lines);
  // The agreement list holds K3y! for this number, yet a document opened from a file saved with an
  // empty key must end up with an empty key too.
  document.SetAgreement("0755001", QByteArray());
  {
    FixedClockScope clock(QDate(2026, 1, 2), kGuid);
    ASSERT_TRUE(document.Save(path("p.agf")).Ok());
  }
  const QList<QByteArray> expected = {"CnvNbr=0755001",
                                      "CnvNam=x",
                                      "CcyNbr=10",
                                      "Year=2025",
                                      "Month=01",
                                      "PayRmk=r",
                                      "Special=",
                                      "TtlAmt=1020.5",
                                      "Extra=kept",
                                      "TtlCnt=2",
                                      "TimeStamp={0F8FAD5B-D9CB-469F-A165-70867728950E}"};
  // The computed lines are written back to the saving document's own header as well as to the
  // file.
  EXPECT_EQ(document.Header().Lines(), expected);
  Document opened(kPayrollData);
  ASSERT_TRUE(opened.Open(path("p.agf")).Ok());
  EXPECT_EQ(opened.Header().Lines(), expected);
  EXPECT_TRUE(opened.AgreementKey().isEmpty());
}

// For these kinds a save adds no total, count or time stamp, unlike the payroll save above. The
// header is checked twice: in the document that was saved and in the one read back.
TEST_F(DocumentTest, ReturnAndBatchFilesKeepTheirHeaderAsItIs) {
  for (const FileKind kind : {kPayrollReturn, kBatchData, kBatchReturn}) {
    Document document(kind);
    fillForKind(document);
    HeaderValues lines;
    lines.AddLine("CnvNbr=0755001");
    document.SetHeader(lines);
    const QString file = dir.filePath(QStringLiteral("h.") + ExtensionOf(kind));
    ASSERT_TRUE(document.Save(file).Ok());
    EXPECT_EQ(document.Header(), lines) << int(kind);
    Document opened(kind);
    ASSERT_TRUE(opened.Open(file).Ok());
    EXPECT_EQ(opened.Header(), lines) << int(kind);
  }
}

// Totals is asked again after each change with no refresh call in between, so it has to follow
// appends, edits, deletes and a clear by itself.
TEST_F(DocumentTest, TotalsFollowTheRecords) {
  Document document(kPayrollData);
  RecordTable& table = document.Table();
  EXPECT_EQ(document.Totals().Amount, Currency());
  addRecord(table, 1, amount("10.5"));
  addRecord(table, 2, amount("4"));
  EXPECT_EQ(document.Totals().Amount, amount("14.5"));
  // First moves to the 10.5 record, and changing it to 1.25 leaves 1.25 + 4 = 5.25. Deleting the
  // last record then takes the 4 away.
  table.First();
  table.Edit();
  table.SetAsCurrency(table.FieldIndex("xTrxAmt"), amount("1.25"));
  table.Post();
  EXPECT_EQ(document.Totals().Amount, amount("5.25"));
  table.Last();
  table.Delete();
  EXPECT_EQ(document.Totals().Amount, amount("1.25"));
  table.Clear();
  EXPECT_EQ(document.Totals(), DocumentTotals());

  Document answer(kPayrollReturn);
  addRecord(answer.Table(0), 1, amount("3"));
  addRecord(answer.Table(0), 2, amount("4"));
  addRecord(answer.Table(1), 3, amount("1"), amount("6"));
  addRecord(answer.Table(1), 4, amount("0"), amount("2.5"));
  // The first figure is 3 + 4 from the first table. The other two come from the second table: 1 +
  // 0 for its amounts and 6 + 2.5 for its original amounts.
  EXPECT_EQ(answer.Totals(), (DocumentTotals{amount("7"), amount("1"), amount("8.5")}));
}

TEST_F(DocumentTest, OpenedTotalsAreTheRecordsSumsNotTheHeaders) {
  Document document(kPayrollData);
  addRecord(document.Table(), 1, amount("3"));
  document.SetAgreement("0755001", "K3y!");
  ASSERT_TRUE(document.Save(path("t.agf")).Ok());
  // A header total that disagrees with the records is not taken over.
  HeaderValues wrong = document.Header();
  wrong.SetValue("TtlAmt", "999");
  // Document::Save would replace the wrong TtlAmt with the real sum, so the file is written again
  // through StandardFormat, which takes the header as given. The agreement number and key are
  // repeated by hand because no document passes them on here.
  StandardFormat writer;
  writer.ProgressDlg = &progress;
  writer.FileName = path("t.agf");
  writer.FileKind = kPayrollData;
  writer.PrimaryTable = &document.Table();
  writer.AgreementNo = "0755001";
  writer.AgreementKey = "K3y!";
  writer.HeaderValues() = wrong;
  writer.Write();
  ASSERT_EQ(writer.Status, kStatusOk);
  Document opened(kPayrollData);
  ASSERT_TRUE(opened.Open(path("t.agf")).Ok());
  // The header keeps the line as it was read, so the two values differ on purpose: 999 in the
  // header, 3 from the record.
  EXPECT_EQ(opened.Header().Value("TtlAmt"), "999");
  EXPECT_EQ(opened.Totals().Amount, amount("3"));
}

// A document and its file as they stand, to compare before and after a failure.
struct Snapshot {
  QByteArray file;
  QString fileName;
  bool isNew, modified;
  int32_t version;
  HeaderValues header;
  QByteArray number, key;
  QStringList rows;

  // The values follow the order of the members, so a new member needs its value at the matching
  // place. Only the table that Table() returns is captured; a change in a second table would go
  // unnoticed.
  static Snapshot Of(const Document& d, const QString& file) {
    return {ContentOf(file), d.FileName(),    d.IsNew(),        d.IsModified(),   d.Version(),
            d.Header(),      d.AgreementNo(), d.AgreementKey(), rowsOf(d.Table())};
  }
  bool operator==(const Snapshot&) const = default;
};

// What the reader noted comes back with the open, in order, and nobody is asked anything.
TEST_F(DocumentTest, OpenReturnsTheReadersNotices) {
  const QString file = path("noted.agf");
  Document written(kPayrollData);
  addRecord(written.Table(), 1, amount("5"));
  // addRecord writes digits only, so the account is changed afterwards. The dash is what brings up
  // the second notice.
  written.Table().Edit();
  written.Table().SetAsText(written.Table().FieldIndex("xEacNbr"), "62-25");
  written.Table().Post();
  written.SetAgreement("0755001", "K3y!");
  ASSERT_TRUE(written.Save(file).Ok());
  {
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QByteArray bytes = f.readAll();
    f.close();
    // Byte 8 takes the version, here one above the program's, which brings up the first notice.
    // The last 16 bytes are the MD5 of everything before them, so they are cut off and computed
    // again after the change; otherwise the digest would no longer fit the content.
    bytes[8] = char(StandardFormat::ProgramFileVersion() + 1);
    bytes.chop(16);
    bytes += Md5::ToBytes(Md5::Of(bytes));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
  }
  Document opened(kPayrollData);
  const FileOutcome outcome = opened.Open(file, &progress);
  ASSERT_TRUE(outcome.Ok()) << outcome.Message.toStdString();
  // Both findings are notices and not failures: the open succeeds and the record is kept.
  EXPECT_EQ(outcome.Notices,
            (Notices{{QStringLiteral("应用程序版本低于文件版本，请及时更新程序."), std::nullopt},
                     NonDigitAccountNotice()}));
  EXPECT_EQ(opened.Table().RecordCount(), 1);
  EXPECT_EQ(progress.Title(), QStringLiteral("从文件读取"));  // the sink passed in
  // A save has nothing to tell.
  EXPECT_TRUE(opened.Save(path("again.agf"), &progress).Notices.isEmpty());
}

TEST_F(DocumentTest, FailedOrCancelledSaveLeavesFileAndDocument) {
  const QString file = path("kept.agf");
  Document document(kPayrollData);
  addRecord(document.Table(), 1, amount("5"));
  document.SetAgreement("0755001", "K3y!");
  ASSERT_TRUE(document.Save(file).Ok());
  // From here on the document differs from its file, so a cancelled save that wrote anything, or
  // that cleared the modified flag, would change the snapshot.
  addRecord(document.Table(), 2, amount("6"));
  document.SetModified(true);
  const Snapshot before = Snapshot::Of(document, file);

  progress.CancelAfterMessages(1);
  const FileOutcome cancelled = document.Save(file, &progress);
  EXPECT_TRUE(cancelled.Cancelled());
  EXPECT_EQ(Snapshot::Of(document, file), before);

  // A sum no amount field can hold stops the save before a byte is written.
  ScriptedProgress fresh;
  RecordTable& table = document.Table();
  // In raw units this is 4611686018427387904. One such amount fits, but two add up to
  // 9223372036854775808, one more than an int64_t can hold.
  const Currency huge = Currency::FromRaw(std::numeric_limits<int64_t>::max() / 2 + 1);
  addRecord(table, 3, huge);
  addRecord(table, 4, huge);
  const Snapshot grown = Snapshot::Of(document, file);
  // Uses a sink of its own, since progress was scripted to cancel and the result here has to be a
  // failure. The target is a new name, so a file that was begun would be found.
  const FileOutcome failed = document.Save(path("other.agf"), &fresh);
  EXPECT_EQ(failed.Status, kStatusFailed);
  EXPECT_FALSE(failed.Message.isEmpty());
  EXPECT_FALSE(QFile::exists(path("other.agf")));
  EXPECT_EQ(Snapshot::Of(document, file), grown);
  // The unknown kind cannot be written.
  Document none;
  EXPECT_EQ(none.Save(path("none.agf")).Status, kStatusFailed);
  EXPECT_FALSE(QFile::exists(path("none.agf")));
}

// The document was neither saved nor opened before, so after the failed open it must still look
// freshly constructed: no name, no records and version 0.
TEST_F(DocumentTest, FailedOpenLeavesTheDocumentNew) {
  QFile bad(path("bad.agf"));
  ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
  bad.write("not a data file at all, just text");
  bad.close();
  Document document(kPayrollData);
  const FileOutcome outcome = document.Open(path("bad.agf"));
  EXPECT_EQ(outcome.Status, kStatusFailed);
  EXPECT_FALSE(outcome.Message.isEmpty());
  EXPECT_TRUE(document.IsNew());
  EXPECT_TRUE(document.FileName().isEmpty());
  EXPECT_TRUE(document.Table().IsEmpty());
  EXPECT_EQ(document.Version(), 0);
}

// A format whose read is a script: what it appends, what it finds, whether it fails.
class ScriptedFormat : public FileFormat {
 public:
  // Called with the format itself, so a script can reach the tables, report and header of the
  // current run. A function left unset counts as success with nothing done, so a test sets only
  // the direction it uses.
  std::function<bool(ScriptedFormat&)> read;
  std::function<bool(ScriptedFormat&)> write;
  bool DoRead() override { return read ? read(*this) : true; }
  bool DoWrite() override { return write ? write(*this) : true; }
};

TEST_F(DocumentTest, ImportTouchesTheDocumentOnlyWhenStored) {
  Document document(kPayrollData);
  addRecord(document.Table(), 1, amount("1"));
  const QStringList own = rowsOf(document.Table());

  ScriptedFormat format;
  format.ProgressDlg = &progress;
  format.FileKind = kPayrollData;
  // The script appends to whatever table the format was given. The checks after ImportFrom show
  // that this is the pending import's table and not the document's.
  format.read = [](ScriptedFormat& f) {
    addRecord(*f.PrimaryTable, 7, amount("2.5"));
    addRecord(*f.PrimaryTable, 8, amount("3"));
    f.Report.Add(ImportProblem{});
    f.HeaderValues().AddLine("CnvNbr=0755001");
    return true;
  };
  std::unique_ptr<PendingImport> pending = document.ImportFrom(format);
  ASSERT_TRUE(pending->Outcome.Ok());
  EXPECT_EQ(pending->Table().RecordCount(), 2);
  // A reported problem does not make the import fail; the outcome above is still Ok.
  EXPECT_EQ(pending->Report.Problems().size(), 1u);
  EXPECT_TRUE(pending->HasHeader);
  EXPECT_EQ(pending->Header.Value("CnvNbr"), "0755001");
  EXPECT_EQ(rowsOf(document.Table()), own);
  EXPECT_FALSE(document.IsModified());
  EXPECT_EQ(document.Totals().Amount, amount("1"));

  pending.reset();  // dropped: nothing changes
  EXPECT_EQ(rowsOf(document.Table()), own);

  pending = document.ImportFrom(format);
  document.Store(*pending);
  EXPECT_TRUE(document.IsModified());
  // One record of its own plus two imported, with amounts 1 + 2.5 + 3 = 6.5.
  EXPECT_EQ(document.Table().RecordCount(), 3);
  EXPECT_EQ(document.Totals().Amount, amount("6.5"));

  pending = document.ImportFrom(format);
  // Chosen after the read and before Store. The three records held so far go, and only the new 2.5
  // + 3 = 5.5 remains.
  pending->ClearExisting = true;
  document.Store(*pending);
  EXPECT_EQ(document.Table().RecordCount(), 2);
  EXPECT_EQ(document.Totals().Amount, amount("5.5"));
}

TEST_F(DocumentTest, FailedImportLeavesTheDocument) {
  Document document(kPayrollData);
  addRecord(document.Table(), 1, amount("1"));
  const QStringList own = rowsOf(document.Table());
  ScriptedFormat format;
  format.ProgressDlg = &progress;
  format.FileKind = kPayrollData;
  format.read = [](ScriptedFormat& f) -> bool {
    // Appended before the throw, so the empty pending table shows that the record was taken back,
    // not that none was ever added.
    addRecord(*f.PrimaryTable, 7, amount("2.5"));
    // The error carries no text of its own, so the outcome has to fall back on UnknownErrorText.
    throw OrdalError(QString());
  };
  const std::unique_ptr<PendingImport> pending = document.ImportFrom(format);
  EXPECT_EQ(pending->Outcome.Status, kStatusFailed);
  EXPECT_EQ(pending->Outcome.Message, UnknownErrorText());
  EXPECT_TRUE(pending->Table().IsEmpty());
  EXPECT_EQ(rowsOf(document.Table()), own);
  EXPECT_FALSE(document.IsModified());
}

TEST_F(DocumentTest, ExportHandsTheTablesToTheFormat) {
  Document document(kPayrollReturn);
  fillForKind(document);
  // FileKind is not set here, unlike in the import tests; the "2" expected below has to come from
  // ExportTo.
  ScriptedFormat format;
  format.ProgressDlg = &progress;
  QStringList written;
  format.write = [&written](ScriptedFormat& f) {
    // SecondaryTable is dereferenced without a check, so this script needs a kind with two tables.
    written << QString::number(f.FileKind) << rowsOf(*f.PrimaryTable) << rowsOf(*f.SecondaryTable);
    return true;
  };
  ASSERT_TRUE(document.ExportTo(format).Ok());
  EXPECT_EQ(written, QStringList{QStringLiteral("2")} + rowsOf(document.Table(0)) +
                         rowsOf(document.Table(1)));
  format.write = [](ScriptedFormat& f) {
    f.Fail(QStringLiteral("磁盘已满."));
    return false;
  };
  const FileOutcome failed = document.ExportTo(format);
  EXPECT_EQ(failed.Status, kStatusFailed);
  EXPECT_EQ(failed.Message, QStringLiteral("磁盘已满."));
  // fillForKind adds records straight to the tables, which leaves the flag alone, so false means
  // that neither export touched it.
  EXPECT_FALSE(document.IsModified());
}

}  // namespace
}  // namespace ordal
