// The Shenzhen commands through the main window: a Kovra pair, a Shenzhen Mobile pair and a
// Shekou table imported into a payroll window, and a Kovra answer written from a return
// window beside its source pair.

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

#include <memory>
#include <tuple>

#include "datafiles/port_file_info.h"
#include "documents/payroll_return_window.h"
#include "documents/payroll_window.h"
#include "documents/port_commands.h"
#include "documents/staged_import_command.h"
#include "feedback/import_problem.h"
#include "feedback/import_report.h"
#include "formats/port_file_choice.h"
#include "kovra_dbf_pair.h"
#include "payroll_test_support.h"
#include "porting/dbf_writer.h"
#include "porting/kovra_format.h"
#include "records/code_tables.h"
#include "records/currency.h"
#include "records/file_kind.h"
#include "records/layouts.h"
#include "return_window_test_support.h"
#include "scripted_prompter.h"
#include "shell/document_registry.h"
#include "shell/main_window.h"
#include "text_bytes.h"
#include "widgets/prompter.h"
#include "window_fixture.h"
#include "wire_port_support.h"

using namespace ordal;
using namespace ordal::testing;

namespace {

// Drives the Shenzhen import and export commands through a live main window and compares the
// records, totals, header fields and written files they leave. init() builds the fixture with
// document windows registered anew, and cleanup() takes it down again. An import or export test
// scripts the file dialog with AnswerPortDialog() before it triggers the menu action, because the
// command takes its file from that dialog. Import findings pass through the fixture's reviewer, so
// reviewed_ and reviewAnswer_ are the state that test and command share. Source files are copied
// or written into config_'s folder before a test changes them.
const QList<QByteArray> kPayrollFields = {"xEacNam", "xEacNbr", "xTrxAmt", "xTrxTxt", "xCprAct"};

// Fills one record between Append() and Post(). The caller names the amount column because the
// tests put succeeded amounts in zTrxAmt and failed ones in zCprAmt. An empty error leaves zErrTxt
// untouched, which is how the succeeded records are made.
void addReturnRecord(RecordTable& table, const char* name, const QByteArray& account,
                     const char* amountField, const char* amount, const QByteArray& error = {}) {
  table.Append();
  table.SetAsText(table.FieldIndex("zEacNam"), g(name));
  table.SetAsText(table.FieldIndex("zEacNbr"), account);
  table.SetAsCurrency(table.FieldIndex(amountField), Currency::Parse(amount));
  if (!error.isEmpty()) table.SetAsText(table.FieldIndex("zErrTxt"), error);
  table.Post();
}

}  // namespace

// Qt Test runs the private slots as tests, so the helpers stand in the plain private section at
// the end, where they are not run by themselves. QObject has to remain the first base for moc.
class WireKovraTest : public QObject, protected ordal::testing::WindowFixture {
  Q_OBJECT

 private slots:
  void init() {
    // The tests create their windows through DocumentRegistry::Window(), so the registry must be
    // filled before any test body runs.
    Begin({.reviewImports = true, .documentWindows = true});
    LoadCodeTablesFrom(QStringLiteral(ORDAL_SOURCE_DIR "/data/Param.ini"));
    // A window that is never exposed fails here, and a failed check in init() keeps the test body
    // from running on it.
    QVERIFY(ShowMainWindow(900, 600));
  }

  // End() marks the open windows unmodified before it destroys the main window, so a test may
  // leave changed records behind without a question at closing. It also takes back the scripted
  // dialog and the reviewer, so they do not reach the next test.
  void cleanup() {
    ResetCodeTables();
    End();
  }

  // One row for each window kind: 0 and 1 take imports, 2 gives exports and 3 does neither. No row
  // has both, so a command enabled for the wrong direction is caught.
  void shenzhenMenuFollowsTheWindow_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("imports");
    QTest::addColumn<bool>("exports");
    QTest::newRow("payroll") << 0 << true << false;
    QTest::newRow("withholding") << 1 << true << false;
    QTest::newRow("return") << 2 << false << true;
    QTest::newRow("batch") << 3 << false << false;
  }

  // Adds a window of the row's kind and checks the commands one by one. The menu itself is enabled
  // when either direction is, so for the batch window, with both false, the whole menu is expected
  // to be off.
  void shenzhenMenuFollowsTheWindow() {
    QFETCH(int, kind);
    QFETCH(bool, imports);
    QFETCH(bool, exports);
    // Window(kind) yields a factory; the second pair of parentheses calls it, and the new window
    // goes straight to the main window.
    main_->AddDocument(DocumentRegistry::Window(kind)());
    QCOMPARE(main_->miShenZhen->menuAction()->isEnabled(), imports || exports);
    for (QAction* a : {main_->PortCommandAction(QStringLiteral("miKovraTo")),
                       main_->PortCommandAction(QStringLiteral("miKovraDelTo")),
                       main_->PortCommandAction(QStringLiteral("miKovraDBFTo")),
                       main_->PortCommandAction(QStringLiteral("miSZYDTo")),
                       main_->PortCommandAction(QStringLiteral("miSKTXTo"))})
      QCOMPARE(a->isEnabled(), imports);
    for (QAction* a : {main_->PortCommandAction(QStringLiteral("miToKovra")),
                       main_->PortCommandAction(QStringLiteral("miToKovraDel")),
                       main_->PortCommandAction(QStringLiteral("miToKovraDBF")),
                       main_->PortCommandAction(QStringLiteral("miToSZYD")),
                       main_->PortCommandAction(QStringLiteral("miToSKTX"))})
      QCOMPARE(a->isEnabled(), exports);
  }

  // Imports the pair over records that are already there. The old table also holds three records
  // with the same three names, so neither the count nor the names would show a replacement; the
  // accounts and amounts do.
  void kovraPairFillsRecordsTotalAndHeader() {
    const QString ttl = copyKovraPair();
    PayrollWindow* w = payrollWindow();
    // What the window held before is replaced.
    AnswerPortDialog(QStringLiteral(ORDAL_TEST_DATA_DIR "/dbf/old_payroll.dbf"));
    main_->PortCommandAction(QStringLiteral("miDbfTo"))->trigger();
    QCOMPARE(w->GetRecordCount(), 3);
    // Cleared so that the mark checked after the pair's import can come from that import alone.
    w->SetModified(false);

    // The old table has a row in error and so leaves a report of its own. Without this the check
    // for an empty list below would fail on that earlier report.
    reviewed_.clear();
    AnswerPortDialog(ttl);
    main_->PortCommandAction(QStringLiteral("miKovraTo"))->trigger();
    QVERIFY(reviewed_.empty());  // nothing to tell: stored without a review
    QCOMPARE(Records(w->Table(), {"xEacNam", "xEacNbr", "xTrxAmt"}),
             (QStringList{QStringLiteral("张三|6222000011112222|1000"),
                          QStringLiteral("李四|955880001|200.25"),
                          QStringLiteral("王五|6222000033334444|34.25")}));
    // 1000 + 200.25 + 34.25 = 1234.50, the sum of the three records above with nothing left from
    // the old table.
    QCOMPARE(w->TotalAmount(), Currency::Parse("1234.50"));
    QVERIFY(w->IsModified());
    // The agreement, the currency and the period come from the pair too, not just the records.
    QCOMPARE(w->cbCnvNbr->currentText(), QStringLiteral("12345"));
    QVERIFY(w->cbCcyNbr->currentText().startsWith(QStringLiteral("10 : ")));
    QCOMPARE(w->PeriodText(), QStringLiteral("200903"));
    QCOMPARE(main_->StatusText(2), QStringLiteral("总笔数: 3  合计金额: 1,234.50"));

    // A pair whose totals disagree is refused and leaves the window as it was.
    QVERIFY(WriteBytes(config_->Path(QStringLiteral("PAY.dat")),
                       FileBytes(config_->Path(QStringLiteral("PAY.dat"))).left(92)));
    // With the mark cleared, a refused import that still touched the window would show up in the
    // last check. The three records and the 1234.50 expected below are those of the first import.
    w->SetModified(false);
    AnswerPortDialog(ttl);
    main_->PortCommandAction(QStringLiteral("miKovraTo"))->trigger();
    QCOMPARE(w->GetRecordCount(), 3);
    QCOMPARE(w->TotalAmount(), Currency::Parse("1234.50"));
    QVERIFY(!w->IsModified());
  }

  // The findings of a pair are reviewed before the window's records go; 取消 keeps them, and
  // 导入正确的记录 replaces them with the good records only.
  void kovraFindingsAreReviewedBeforeTheRecordsGo() {
    const QString ttl = copyKovraPair();
    const QString dat = config_->Path(QStringLiteral("PAY.dat"));
    QByteArray detail = FileBytes(dat);
    // The second record starts right after the first line feed, and its flag lies at offset 45
    // from there. One byte is overwritten in place, so the fixed columns after it do not shift.
    const qsizetype second = detail.indexOf('\n') + 1;
    detail[second + 45] = 'Y';  // the second record's debit flag
    QVERIFY(WriteBytes(dat, detail));
    PayrollWindow* w = payrollWindow();
    keyRecord(w);
    // Taken as text before the import, so the comparison after the refusal covers names, accounts
    // and amounts and not just the count.
    const QStringList before = Records(w->Table(), {"xEacNam", "xEacNbr", "xTrxAmt"});
    w->SetModified(false);

    // The reviewer returns this value, so false plays the user who cancels. It is read when the
    // command asks, and must therefore be set before the trigger.
    reviewAnswer_ = false;
    AnswerPortDialog(ttl);
    main_->PortCommandAction(QStringLiteral("miKovraTo"))->trigger();
    QCOMPARE(int(reviewed_.size()), 1);
    QCOMPARE(int(reviewed_[0].Problems().size()), 1);
    const ImportProblem& flag = reviewed_[0].Problems()[0];
    QCOMPARE(flag.severity, ProblemSeverity::Error);
    QCOMPARE(flag.where.source, QStringLiteral("PAY.dat"));
    QCOMPARE(flag.where.place, QStringLiteral("第2行"));
    QCOMPARE(flag.message, QStringLiteral("明细文件第2行\"扣款标志\"字段错误: Y"));
    // The report counts the two good records although the refusal stores none of them: the number
    // tells what would be taken, not what was.
    QCOMPARE(reviewed_[0].TakenRecords(), 2);
    QCOMPARE(Records(w->Table(), {"xEacNam", "xEacNbr", "xTrxAmt"}), before);
    QCOMPARE(w->TotalAmount(), Currency::Parse("9.99"));
    QVERIFY(!w->IsModified());
    // The header waits for the review as well. After a refusal the period is still empty, although
    // the pair's summary holds one.
    QCOMPARE(w->PeriodText(), QString());

    // The same files are imported again with the other answer, so whatever differs below is due to
    // the review alone.
    reviewAnswer_ = true;
    AnswerPortDialog(ttl);
    main_->PortCommandAction(QStringLiteral("miKovraTo"))->trigger();
    QCOMPARE(Records(w->Table(), {"xEacNam", "xEacNbr", "xTrxAmt"}),
             (QStringList{QStringLiteral("张三|6222000011112222|1000"),
                          QStringLiteral("王五|6222000033334444|34.25")}));
    // 1000 + 34.25 = 1034.25; the 200.25 of the faulty record is missing. The untouched summary
    // still speaks of three records and 1234.50, so taking the good records is allowed although
    // they fall short of the summary's total.
    QCOMPARE(w->TotalAmount(), Currency::Parse("1034.25"));
    QVERIFY(w->IsModified());
    QCOMPARE(w->PeriodText(), QStringLiteral("200903"));
  }

  // Builds a return file that answers the three records of the pair, opens it and exports it
  // against that pair. The result is a second pair with _H added to the names, in the folder of
  // the source.
  void kovraAnswerWritesTheHCopies() {
    const QString ttl = copyKovraPair();
    // The bytes of both source files are kept so that the end of the test can show that writing
    // the answer changed neither.
    const QByteArray sourceSummary = FileBytes(ttl);
    const QByteArray sourceDetail = FileBytes(config_->Path(QStringLiteral("PAY.dat")));
    RecordTable succ, fail;
    DefineHuiPanTable(succ, true);
    DefineHuiPanTable(fail, false);
    addReturnRecord(succ, "张三", "6222000011112222", "zTrxAmt", "1000.00");
    addReturnRecord(succ, "王五", "6222000033334444", "zTrxAmt", "34.25");
    // The failed record carries its amount in zCprAmt and a reason in zErrTxt. It belongs to the
    // second line of the source, between the two succeeded ones.
    addReturnRecord(fail, "李四", "955880001", "zCprAmt", "200.25", "(E000005)");
    const QString agh = config_->Path(QStringLiteral("answer.agh"));
    QVERIFY(WriteReturnFile(agh, kPayrollReturn, succ, fail, "12345",
                            {"CnvNbr=12345", "CcyNbr=10", "Date=200903"}));
    // The kind is passed as undecided, so the cast below also checks that opening the file led to
    // a return window.
    main_->OpenDocument(agh, kKindUndecided);
    QVERIFY(qobject_cast<PayrollReturnWindow*>(main_->ActiveChild()) != nullptr);
    QVERIFY(main_->PortCommandAction(QStringLiteral("miToKovra"))->isEnabled());

    // The dialog names the source summary, not the file to be written; the output names are
    // derived from it.
    AnswerPortDialog(ttl);
    main_->PortCommandAction(QStringLiteral("miToKovra"))->trigger();
    const QByteArray detail = FileBytes(config_->Path(QStringLiteral("PAY_H.dat")));
    const QList<QByteArray> lines = detail.split('\n');
    QVERIFY2(lines.size() >= 3, detail.constData());
    // The last character of a line is its result. trimmed() removes a carriage return left by the
    // split at line feeds, which would otherwise be taken for that character. The lines follow the
    // source's order, so the failed record stands second although the return keeps it in a
    // separate table.
    QCOMPARE(lines[0].trimmed().right(1), QByteArray("Y"));
    // The expected letter comes from the format's own mapping, so this checks that the error text
    // reaches that mapping and not which letter it gives.
    QCOMPARE(lines[1].trimmed().right(1), KovraFormat::ErrorLetter("(E000005)").left(1));
    QCOMPARE(lines[2].trimmed().right(1), QByteArray("Y"));
    const QByteArray summary = FileBytes(config_->Path(QStringLiteral("PAY_H.ttl")));
    // From offset 45 the summary holds the succeeded count in 8 digits and then the amount in 14
    // characters. With 1000.00 + 34.25 that reads 00000002 and 00000001034.25; the failed 200.25
    // is not in it.
    QCOMPARE(summary.size(), 91);
    // Two succeeded records of 1034.25 in all.
    QCOMPARE(summary.mid(45, 22), QByteArray("00000002") + "00000001034.25");
    // The source pair is left alone.
    QCOMPARE(FileBytes(ttl), sourceSummary);
    QCOMPARE(FileBytes(config_->Path(QStringLiteral("PAY.dat"))), sourceDetail);
  }

  // A source record the return lacks: the answer fails, and the window then says where the
  // search stopped (the record, the succeeded and the failed count) before the failure.
  void kovraDbfAnswerTellsWhereTheSearchStopped() {
    const QString folder = config_->Path(QStringLiteral("kdbf"));
    QVERIFY(QDir().mkpath(folder));
    // The pair agrees with itself, 2 records and 10.00 + 5.00 = 15.00, so the export can stop only
    // over the account 999, which the return does not have.
    QVERIFY(WriteKovraDbfPair(folder, "0", "2", "15.00",
                              {{g("甲"), "05", "111", "10.00"}, {g("丙"), "05", "999", "5.00"}}));
    RecordTable succ, fail;
    DefineHuiPanTable(succ, true);
    DefineHuiPanTable(fail, false);
    addReturnRecord(succ, "甲", "111", "zTrxAmt", "10.00");
    const QString agh = config_->Path(QStringLiteral("short.agh"));
    QVERIFY(WriteReturnFile(agh, kPayrollReturn, succ, fail, "12345",
                            {"CnvNbr=12345", "CcyNbr=10", "Date=200911"}));
    main_->OpenDocument(agh, kKindUndecided);
    QVERIFY(qobject_cast<PayrollReturnWindow*>(main_->ActiveChild()) != nullptr);
    // Drops whatever opening the file may have shown, so that the exact comparison below sees the
    // export's messages alone.
    prompter_->Clear();

    // This command is given the folder of the pair, with a closing slash, instead of a file.
    AnswerPortDialog(folder + QLatin1Char('/'));
    main_->PortCommandAction(QStringLiteral("miToKovraDBF"))->trigger();
    // The search stopped at record 2, after one succeeded and no failed record had been matched.
    QCOMPARE(prompter_->ShownTexts(), QStringList{QStringLiteral("2 1 0")});
    QVERIFY(prompter_->ShownMessages().at(0).plain);
    // Neither answer file may remain, although the first record did find its match before the
    // search stopped.
    QVERIFY(!QFile::exists(folder + QStringLiteral("/Data_H.dbf")));
    QVERIFY(!QFile::exists(folder + QStringLiteral("/Head_H.dbf")));
  }

  void mobilePairImportsWithItsHeader() {
    // The parts add up to 91 bytes. The agreement 77777 starts at offset 5, the count at 23, the
    // amount at 31 and the date at 67. Count and amount have to fit the detail file below: two
    // records, 10.5 + 20 = 30.50.
    const QByteArray summary = "00000" + QByteArray("77777") + "0" + "0" + QByteArray(11, ' ') +
                               QByteArray("00000002") + QByteArray("00000000030.50") +
                               QByteArray(22, '0') + "20100228" + QByteArray(16, ' ');
    QCOMPARE(summary.size(), 91);
    // Builds a fixed-width line of 11 + 2 + 21 + 12 + 1 = 47 bytes. leftJustified() and
    // rightJustified() count bytes and do not cut here, so a longer value would push the following
    // columns out of place.
    const auto detail = [](const QByteArray& name, const QByteArray& account,
                           const QByteArray& amount) {
      return name.leftJustified(11, ' ') + "09" + account.leftJustified(21, ' ') +
             amount.rightJustified(12, ' ') + 'X';
    };
    const QString ttl = config_->Path(QStringLiteral("M.ttl"));
    QVERIFY(WriteBytes(ttl, summary + "\r\n"));
    // The detail file shares the base name of the summary, and only the summary is named in the
    // dialog. The second line has no line end, so this also covers a last record that stops at the
    // end of the file.
    QVERIFY(WriteBytes(config_->Path(QStringLiteral("M.dat")),
                       detail(g("中国移动"), "100200300", "10.5") + "\r\n" +
                           detail(g("深圳分公司"), "400500", "20")));
    PayrollWindow* w = payrollWindow();
    AnswerPortDialog(ttl);
    main_->PortCommandAction(QStringLiteral("miSZYDTo"))->trigger();
    // The file has one name per record, and the import is expected to put it into xEacNam and
    // xTrxTxt alike.
    QCOMPARE(Records(w->Table(), {"xEacNam", "xEacNbr", "xTrxAmt", "xTrxTxt"}),
             (QStringList{QStringLiteral("中国移动|100200300|10.5|中国移动"),
                          QStringLiteral("深圳分公司|400500|20|深圳分公司")}));
    QCOMPARE(w->TotalAmount(), Currency::Parse("30.50"));
    QVERIFY(w->IsModified());
    QCOMPARE(w->cbCnvNbr->currentText(), QStringLiteral("77777"));
    // The period is the year and month of the summary's date: 20100228 gives 201002.
    QCOMPARE(w->PeriodText(), QStringLiteral("201002"));
  }

  void shekouTableAddsToTheRecords() {
    const QString dbf = config_->Path(QStringLiteral("in.dbf"));
    {
      // The inner block destroys the writer before the import opens the file.
      DbfWriter writer(dbf, {{"CO_NO", 'C', 8, 0},
                             {"CO_ACNO", 'C', 25, 0},
                             {"CO_FMAUNT", 'F', 13, 2},
                             {"FEE_DATE", 'C', 8, 0}});
      // Here the fields are set first and Append() then takes them as a row, the reverse of
      // RecordTable, where Append() comes before the values.
      writer.SetField("CO_NO", g("甲"));
      writer.SetField("CO_ACNO", "111");
      writer.SetField("CO_FMAUNT", "10.25");
      writer.SetField("FEE_DATE", "A1");
      writer.Append();
      writer.SetField("CO_NO", g("乙"));
      writer.SetField("CO_ACNO", "222");
      writer.SetField("CO_FMAUNT", "20");
      writer.SetField("FEE_DATE", "A2");
      writer.Append();
      writer.Commit();
    }
    PayrollWindow* w = payrollWindow();
    // Remembered because this import brings no header; the last check compares the agreement field
    // with it.
    const QString typed = w->cbCnvNbr->currentText();
    AnswerPortDialog(dbf);
    main_->PortCommandAction(QStringLiteral("miSKTXTo"))->trigger();
    // FEE_DATE ends up in xCprAct and is taken as plain text: A1 is no date and still passes.
    QCOMPARE(Records(w->Table(), {"xEacNam", "xEacNbr", "xTrxAmt", "xCprAct"}),
             (QStringList{QStringLiteral("甲|111|10.25|A1"), QStringLiteral("乙|222|20|A2")}));
    QCOMPARE(w->TotalAmount(), Currency::Parse("30.25"));
    QVERIFY(w->IsModified());
    // A second import appends; with 清空现有数据 it replaces.
    AnswerPortDialog(dbf);
    main_->PortCommandAction(QStringLiteral("miSKTXTo"))->trigger();
    // Clearing is off unless the second argument asks for it, so the same two rows are added
    // again: 4 records and 2 x 30.25 = 60.50.
    QCOMPARE(w->GetRecordCount(), 4);
    QCOMPARE(w->TotalAmount(), Currency::Parse("60.50"));
    AnswerPortDialog(dbf, true);
    main_->PortCommandAction(QStringLiteral("miSKTXTo"))->trigger();
    QCOMPARE(w->GetRecordCount(), 2);
    QCOMPARE(w->TotalAmount(), Currency::Parse("30.25"));
    QVERIFY(reviewed_.empty());
    // A table without FEE_DATE is refused; with 清空现有数据 the records stay all the same.
    const QString other = config_->Path(QStringLiteral("old.dbf"));
    QFile::copy(QStringLiteral(ORDAL_TEST_DATA_DIR "/dbf/old_payroll.dbf"), other);
    // The refusal must leave the mark alone too, so it is cleared after the imports above had set
    // it.
    w->SetModified(false);
    AnswerPortDialog(other, true);
    main_->PortCommandAction(QStringLiteral("miSKTXTo"))->trigger();
    QCOMPARE(Records(w->Table(), {"xEacNam", "xEacNbr", "xTrxAmt", "xCprAct"}),
             (QStringList{QStringLiteral("甲|111|10.25|A1"), QStringLiteral("乙|222|20|A2")}));
    QCOMPARE(w->TotalAmount(), Currency::Parse("30.25"));
    QVERIFY(!w->IsModified());
    // The tables carry no header: the window keeps its own.
    QCOMPARE(w->cbCnvNbr->currentText(), typed);
  }

 private:
  // Puts a fresh copy of the pair into the configuration folder and returns the path of the
  // summary, or an empty string when a copy fails. Both files keep their base name, which is what
  // ties them together.
  QString copyKovraPair() {
    for (const char* name : {"PAY.ttl", "PAY.dat"}) {
      const QString target = config_->Path(QLatin1String(name));
      // QFile::copy() does not overwrite, so an existing target has to go first.
      QFile::remove(target);
      if (!QFile::copy(QStringLiteral(ORDAL_TEST_DATA_DIR "/kovra/") + QLatin1String(name), target))
        return {};
      // A copy takes over the permissions of its source. Where the test data is read-only, the
      // tests could not rewrite PAY.dat without this.
      QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
    }
    return config_->Path(QStringLiteral("PAY.ttl"));
  }

  // One record of 9.99 keyed as the record dialog stores it.
  static void keyRecord(PayrollWindow* w) {
    // Only the table is written here, yet the findings test then reads 9.99 from TotalAmount(), so
    // the window's total has to follow a posted record.
    RecordTable& t = w->Table();
    t.Append();
    t.SetAsText(t.FieldIndex("xEacNam"), g("老"));
    t.SetAsText(t.FieldIndex("xEacNbr"), "6225");
    t.SetAsText(t.FieldIndex("xTrxAmt"), "9.99");
    t.Post();
  }

  // Opens a window of kind 0 and returns it as the active child, or null if the active window is
  // of another class. The pointer is borrowed: the window lives in the main window, which End()
  // destroys.
  PayrollWindow* payrollWindow() {
    main_->AddDocument(DocumentRegistry::Window(0)());
    return qobject_cast<PayrollWindow*>(main_->ActiveChild());
  }
};

// Supplies main() with an application object. The moc output is included after it because the
// Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(WireKovraTest)
#include "wire_kovra_test.moc"
