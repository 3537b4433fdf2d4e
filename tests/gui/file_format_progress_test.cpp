// File operators under the real progress dialog: roll-back, cancel and the account warning.
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "datafiles/file_format.h"
#include "records/file_kind.h"
#include "records/record_table.h"
#include "scripted_prompter.h"
#include "widgets/progress_dialog.h"
#include "widgets/record_grid.h"
#include "window_fixture.h"

using namespace ordal;

namespace {

// The cast to a reference throws std::bad_cast if FileProgress() is anything but a ProgressDialog,
// so initTestCase() installs the dialog before any test calls this.
ProgressDialog& dialog() { return dynamic_cast<ProgressDialog&>(FileProgress()); }

// Field 0 is the name and field 1 the account. The starting records get only the name "old".
void define(RecordTable& table, int records) {
  table.ClearFields();
  table.AddField({"xEacNam", FieldType::Text, 20, QStringLiteral("户名"), 12, QString()});
  table.AddField({"xEacNbr", FieldType::Text, 30, QStringLiteral("账号"), 20, QString()});
  table.Open();
  for (int i = 0; i < records; ++i) {
    table.Append();
    table.SetAsText(0, "old");
    table.Post();
  }
}

// Appends `records` records, then succeeds or fails; stops when 取消 is pressed.
class FakeReader : public FileFormat {
 public:
  FakeReader() { ProgressDlg = &FileProgress(); }

  int records = 10;
  bool fail = false;
  bool letterInAccount = false;

  // Needs PrimaryTable set by the test. A cancel is reported by writing Status here, a failure
  // through Fail(), and a bad account only as a flag, since the read itself still succeeds.
  bool DoRead() override {
    ProgressDlg->SetTitle(QStringLiteral("从文件读取"));
    ProgressDlg->SetTotal(records);
    for (int i = 0; i < records; ++i) {
      // Asked before each append, so a cancel takes effect at the next record. The records
      // appended so far stay in the table when this returns; the tests expect Read() to have
      // removed them.
      if (CancelRequested()) {
        Status = kStatusCancelled;
        return false;
      }
      PrimaryTable->Append();
      // Only the fourth record (i == 3) gets the letter, so `records` must be at least 4 for the
      // flag to be set.
      PrimaryTable->SetAsText(1, letterInAccount && i == 3 ? "62A5" : "6225");
      PrimaryTable->Post();
      if (letterInAccount && i == 3) NonDigitAccountSeen = true;
      ProgressDlg->Step();
    }
    if (fail) {
      // A zero timer fires only when events are next processed. It is set before Fail() so that
      // the click is already pending if that call waits on the dialog.
      QTimer::singleShot(0, &dialog(), [] { dialog().btnCancel->click(); });  // the user's 关闭
      Fail(QStringLiteral("文件格式错误."));
      return false;
    }
    return true;
  }
};

}  // namespace

class FileOprProgressTest : public QObject, protected ordal::testing::WindowFixture {
  Q_OBJECT
 private slots:
  void initTestCase() { InstallProgressDialog(); }
  void init() { Begin({.configFolder = false}); }
  void cleanup() { End(); }

  // The reader appends 10 records to the 25 and then fails, so a count of 35 would mean the
  // roll-back did not happen. The grid is attached before the read to check that its model comes
  // back to 25 as well.
  void aFailedReadLeavesTheTableAsItWas() {
    RecordTable table;
    define(table, 25);
    RecordGrid grid;
    grid.SetTable(&table);
    FakeReader reader;
    reader.PrimaryTable = &table;
    reader.FileKind = kPayrollData;
    reader.fail = true;
    reader.Read();
    QCOMPARE(reader.Status, uint8_t(kStatusFailed));
    QCOMPARE(table.RecordCount(), 25);
    QCOMPARE(grid.Model()->rowCount(), 25);
    QCOMPARE(dialog().StatusLabel()->text(), QStringLiteral("文件格式错误."));
    QVERIFY(prompter_->ShownTexts().isEmpty());
  }

  void aCancelledReadLeavesTheTableAndSaysNothing() {
    RecordTable table;
    define(table, 0);
    FakeReader reader;
    reader.PrimaryTable = &table;
    reader.FileKind = kPayrollData;
    // Far more records than can be read in 30 ms, so the click comes in the middle of the read. It
    // can arrive only because the read processes events on its way.
    reader.records = 5000000;
    QTimer::singleShot(30, &dialog(), [] { dialog().btnCancel->click(); });
    reader.Read();
    QCOMPARE(reader.Status, uint8_t(kStatusCancelled));
    QCOMPARE(table.RecordCount(), 0);
    QVERIFY(!dialog().isVisible());
    QVERIFY(prompter_->ShownTexts().isEmpty());
  }

  void theAccountWarningFollowsAGoodPayrollRead_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("letter");
    QTest::addColumn<int>("warnings");
    QTest::newRow("payroll with a letter") << int(kPayrollData) << true << 1;
    QTest::newRow("payroll all digits") << int(kPayrollData) << false << 0;
    QTest::newRow("batch with a letter") << int(kBatchData) << true << 0;
  }
  void theAccountWarningFollowsAGoodPayrollRead() {
    QFETCH(int, kind);
    QFETCH(bool, letter);
    QFETCH(int, warnings);
    RecordTable table;
    define(table, 0);
    FakeReader reader;
    reader.PrimaryTable = &table;
    // The data column holds an int, so the kind is narrowed back to the byte the reader keeps.
    reader.FileKind = uint8_t(kind);
    reader.letterInAccount = letter;
    reader.Read();
    QCOMPARE(reader.Status, uint8_t(kStatusOk));
    QCOMPARE(table.RecordCount(), 10);
    // The reader only notes it; the window shows it once the read is over.
    QVERIFY(prompter_->ShownTexts().isEmpty());
    // The two counts together prove that the notice is there the expected number of times and that
    // no other notice came with it.
    QCOMPARE(int(reader.Notices.count(NonDigitAccountNotice())), warnings);
    QCOMPARE(int(reader.Notices.size()), warnings);
  }

 private:
};

QTEST_MAIN(FileOprProgressTest)
#include "file_format_progress_test.moc"
