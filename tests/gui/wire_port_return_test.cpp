// The foreign formats through the main window as the program registers its windows: 打开其他
// for the older DBF data table and the bank's DBF return pair, the exports of the return
// windows, and which import and export commands each window enables.

#include <QDir>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTest>

#include <memory>
#include <set>

#include "datafiles/port_file_info.h"
#include "documents/batch_return_window.h"
#include "documents/payroll_return_window.h"
#include "documents/payroll_window.h"
#include "documents/port_commands.h"
#include "documents/staged_import_command.h"
#include "feedback/import_report.h"
#include "formats/port_file_choice.h"
#include "payroll_test_support.h"
#include "records/currency.h"
#include "scripted_prompter.h"
#include "shell/document_registry.h"
#include "shell/main_window.h"
#include "widgets/prompter.h"
#include "window_fixture.h"
#include "wire_port_support.h"

using namespace ordal;
using namespace ordal::testing;

namespace {

// Object names under which the actions are looked up in the main window. The enabling test probes
// these names alone, so a name in an expected list that is missing here makes that row fail.
const char* const kPortCommands[] = {
    "miExcelTo",   "miDbfTo",     "miTextTo",     "miToExcel",    "miToDBF",      "miToText",
    "miDBFLaiPan", "miDBFHuiPan", "miKovraTo",    "miKovraDelTo", "miKovraDBFTo", "miSZYDTo",
    "miSKTXTo",    "miToKovra",   "miToKovraDel", "miToKovraDBF", "miToSZYD",     "miToSKTX"};

const QString kReturnFolder = QStringLiteral(ORDAL_TEST_DATA_DIR "/dbf/return");

// Fields compared through Records(), which turns a record into one string, so lists of records can
// be compared with a single QCOMPARE.
const QList<QByteArray> kSuccFields = {"zEacNam", "zEacNbr", "zTrxAmt"};
const QList<QByteArray> kFailFields = {"zEacNam", "zEacNbr", "zCprAmt", "zErrTxt"};

}  // namespace

// Qt Test runs the private slots as tests, with init() and cleanup() around every data row too, so
// no window or scripted answer should be relied on from an earlier test. The tests share the
// fixture's main_, prompter_, reviewed_ and reviewAnswer_. Dialog answers are put in place first,
// then a command is triggered, and its outcome is read straight afterwards from the active child
// window and the status bar.
class WirePortReturnTest : public QObject, protected ordal::testing::WindowFixture {
  Q_OBJECT

 private slots:
  void init() {
    Begin({.reviewImports = true, .documentWindows = true});
    // A do-nothing opener keeps the tests from launching an outside program; cleanup() hands back
    // an empty one.
    ReplaceExternalOpener([](const QString&) {});
    QVERIFY(ShowMainWindow(900, 600));
  }

  void cleanup() {
    End();
    ReplaceExternalOpener({});
  }

  // A row gives a window kind, -1 for no window, and the complete set of commands that must be
  // enabled with it. Commands left out of a row are thereby expected to be disabled.
  void enablingFollowsTheActiveWindow_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("enabled");
    const QStringList opens = {"miDBFLaiPan", "miDBFHuiPan"};
    const QStringList shenzhenIn = {"miKovraTo", "miKovraDelTo", "miKovraDBFTo", "miSZYDTo",
                                    "miSKTXTo"};
    const QStringList shenzhenOut = {"miToKovra", "miToKovraDel", "miToKovraDBF", "miToSZYD",
                                     "miToSKTX"};
    QTest::newRow("none") << -1 << opens;
    QTest::newRow("payroll") << 0 << opens + shenzhenIn + QStringList{"miExcelTo", "miDbfTo",
                                                                      "miTextTo",  "miToExcel",
                                                                      "miToDBF",   "miToText"};
    QTest::newRow("withholding") << 1 << opens + shenzhenIn + QStringList{"miExcelTo", "miDbfTo",
                                                                          "miTextTo",  "miToExcel",
                                                                          "miToDBF",   "miToText"};
    QTest::newRow("return") << 2
                            << opens + shenzhenOut +
                                   QStringList{"miToExcel", "miToDBF", "miToText"};
    QTest::newRow("batch") << 3
                           << opens + QStringList{"miExcelTo", "miTextTo", "miToExcel", "miToText"};
    QTest::newRow("batch return") << 4 << opens + QStringList{"miToExcel"};
  }

  void enablingFollowsTheActiveWindow() {
    QFETCH(int, kind);
    QFETCH(QStringList, enabled);
    // The kind indexes the registry, which returns a factory; the second pair of parentheses calls
    // it to make the window.
    if (kind >= 0) main_->AddDocument(DocumentRegistry::Window(kind)());
    std::set<QString> seen;
    for (const char* name : kPortCommands) {
      QAction* action = main_->findChild<QAction*>(QLatin1String(name));
      QVERIFY2(action != nullptr, name);
      if (action->isEnabled()) seen.insert(QLatin1String(name));
    }
    // Comparing whole sets catches a command wrongly enabled as well as one wrongly disabled, and
    // the order of the lists does not matter. The batch row, for instance, must yield exactly six
    // names: the two opening commands and four of its own.
    QCOMPARE(seen, std::set<QString>(enabled.begin(), enabled.end()));
    QVERIFY(main_->miOpenOther->menuAction()->isEnabled());
    // Kinds 0 to 2 are the rows that list Shenzhen commands, in or out; with kinds 3, 4 or no
    // window the submenu itself must be disabled.
    QCOMPARE(main_->miShenZhen->menuAction()->isEnabled(), kind >= 0 && kind <= 2);
  }

  void oldDbfDataOpensThroughTheMenu() {
    AnswerPortDialog(QStringLiteral(ORDAL_TEST_DATA_DIR "/dbf/old_payroll.dbf"));
    main_->miDBFLaiPan->trigger();
    auto* w = qobject_cast<PayrollWindow*>(main_->ActiveChild());
    QVERIFY(w != nullptr);
    // The table's findings were shown first: Tom's negative amount keeps his record out.
    QCOMPARE(int(reviewed_.size()), 1);
    QCOMPARE(reviewed_[0].ErrorRows(), 1);
    QCOMPARE(reviewed_[0].LeftOutRows(), 1);
    QCOMPARE(w->GetRecordCount(), 3);
    // The title carries the path exactly as the dialog answer gave it.
    QCOMPARE(w->Title(),
             QStringLiteral("DBF格式代发代扣文件 " ORDAL_TEST_DATA_DIR "/dbf/old_payroll.dbf"));
    QCOMPARE(main_->StatusText(2), QStringLiteral("总笔数: 3  合计金额: 12,346,913.48"));
    QVERIFY(main_->actSave->isEnabled());
    QVERIFY(!w->IsModified());

    // Cancelled, in the dialog or in the review: the window made for it is dropped.
    ReplacePortDialog([](PortFileInfo&) { return false; });
    main_->miDBFLaiPan->trigger();
    QCOMPARE(main_->Children().size(), 1);
    // This time the dialog is accepted and the review refuses, so the second way of cancelling is
    // covered; the answer is set back afterwards because the import below has to be accepted.
    reviewAnswer_ = false;
    AnswerPortDialog(QStringLiteral(ORDAL_TEST_DATA_DIR "/dbf/old_payroll.dbf"));
    main_->miDBFLaiPan->trigger();
    QCOMPARE(main_->Children().size(), 1);
    reviewAnswer_ = true;

    // The import commands reach the window, and the status bar follows.
    AnswerPortDialog(QStringLiteral(ORDAL_TEST_DATA_DIR "/dbf/old_payroll.dbf"));
    // AnswerPortDialog leaves ClearData false by default, so the same file is added to the records
    // already there: 3 + 3 = 6, and 12,346,913.48 twice is 24,693,826.96. Unlike opening the file,
    // this marks the window as modified.
    main_->PortCommandAction(QStringLiteral("miDbfTo"))->trigger();
    QCOMPARE(w->GetRecordCount(), 6);
    QCOMPARE(main_->StatusText(2), QStringLiteral("总笔数: 6  合计金额: 24,693,826.96"));
    QVERIFY(w->IsModified());
  }

  void bankDbfPairOpensThroughTheMenu() {
    PayrollReturnWindow* w = openPair(kReturnFolder);
    QVERIFY(w != nullptr);
    QCOMPARE(w->Title(), QStringLiteral("DBF格式银行返回文件"));
    QVERIFY(w->IsSuccPageActive());
    QCOMPARE(w->SuccTable().RecordCount(), 2);
    QCOMPARE(w->FailTable().RecordCount(), 3);
    // Raw currency counts ten-thousandths: 3005000 is the 300.50 and 3513500 the 351.35 that the
    // status bar shows below.
    QCOMPARE(w->SuccTotal(), Currency::FromRaw(3005000));
    QCOMPARE(w->FailOriginalTotal(), Currency::FromRaw(3513500));
    QCOMPARE(w->FailTransactedTotal(), Currency());
    QCOMPARE(w->TotalAmount(), w->SuccTotal());
    QCOMPARE(w->SuccTable().CurrentRow(), 0);
    QCOMPARE(w->FailTable().CurrentRow(), 0);
    QCOMPARE(main_->StatusText(2), QStringLiteral("总笔数: 2  合计金额: 300.50"));
    // Switching the page alone must refresh the status bar, from the two succeeded records to the
    // three failed ones with both of their totals.
    w->ShowPage(1);
    QCOMPARE(main_->StatusText(2), QStringLiteral("总笔数: 3  成功金额: 0.00  原始金额: 351.35"));
    QVERIFY(!w->IsModified());
    QVERIFY(!w->IsNewFile());

    // A folder without the pair: said, and no window stays.
    QTemporaryDir empty;
    prompter_->QueueFile(empty.path());
    main_->miDBFHuiPan->trigger();
    QCOMPARE(main_->Children().size(), 1);
    QVERIFY(prompter_->ShownTexts().last().startsWith(QStringLiteral("目录 ")));
  }

  void returnWindowExportsRoundTrip() {
    PayrollReturnWindow* w = openPair(kReturnFolder);
    QVERIFY(w != nullptr);
    // Taken before any export: the succeeded list is checked against the reopened pair, the failed
    // list against this same window at the end.
    const QStringList succ = Records(w->SuccTable(), kSuccFields);
    const QStringList fail = Records(w->FailTable(), kFailFields);

    // DBF: the pair again, the person choosing which tables.
    QTemporaryDir out;
    const QString folder = out.path() + QLatin1Char('/');
    bool chooseTables = false;
    ReplaceReturnExportDialog([&](ReturnExportFileInfo& info) {
      chooseTables = info.ChooseTables;
      info.Folder = folder;
      info.SuccFileName = QStringLiteral("STK1.dbf");
      info.FailFileName = QStringLiteral("STK2.dbf");
      return true;
    });
    QVERIFY(w->RunPortCommand(QStringLiteral("miToDBF")));
    QVERIFY(chooseTables);
    // Reopening passes just the folder, so the two file names given above must be ones the opening
    // command finds by itself.
    PayrollReturnWindow* back = openPair(out.path());
    QVERIFY(back != nullptr);
    QCOMPARE(Records(back->SuccTable(), kSuccFields), succ);
    // The error text is not part of this comparison; name, account and original amount are what
    // must survive the round trip.
    QCOMPARE(Records(back->FailTable(), {"zEacNam", "zEacNbr", "zCprAmt"}),
             Records(w->FailTable(), {"zEacNam", "zEacNbr", "zCprAmt"}));
    QCOMPARE(back->FailOriginalTotal(), w->FailOriginalTotal());

    // Text: two files, one line a record; only the failed records when so chosen.
    AnswerReturnExport(folder, QStringLiteral("succ.txt"), QStringLiteral("fail.txt"));
    QVERIFY(w->RunPortCommand(QStringLiteral("miToText")));
    QCOMPARE(FileBytes(folder + QStringLiteral("succ.txt")).count("\r\n"), 2);
    // The pair has no transacted amount for the failed records: 0.00 in its column.
    const QList<QByteArray> failLines = FileBytes(folder + QStringLiteral("fail.txt")).split('\n');
    // Three records give four pieces, because the line end after the last record leaves an empty
    // piece behind it.
    QCOMPARE(failLines.size(), 4);
    QCOMPARE(failLines[0].split('\t')[2], QByteArray("0.00"));
    QCOMPARE(failLines[0].split('\t')[3], QByteArray("300.25"));
    // An empty name makes AnswerReturnExport switch off the succeeded table. The check for ".txt"
    // below would catch a file made by adding the extension to that empty name.
    AnswerReturnExport(folder, QString(), QStringLiteral("only_fail.txt"));
    QVERIFY(w->RunPortCommand(QStringLiteral("miToText")));
    QVERIFY(QFile::exists(folder + QStringLiteral("only_fail.txt")));
    QVERIFY(!QFile::exists(folder + QStringLiteral(".txt")));

    // Excel: a sheet for each page.
    const QString book = folder + QStringLiteral("return.xlsx");
    AnswerPortDialog(book);
    // Queued before the command runs, as the command has finished by the time the next line checks
    // its result.
    prompter_->QueueAnswer(MsgResult::No);
    QVERIFY(w->RunPortCommand(QStringLiteral("miToExcel")));
    const QJsonArray sheets = ReadWorkbook(book);
    QCOMPARE(sheets.size(), 2);
    QCOMPARE(sheets[0].toObject()["name"].toString(), QStringLiteral("成功"));
    QCOMPARE(sheets[1].toObject()["name"].toString(), QStringLiteral("失败"));
    // A heading row comes on top of the records: 1 + 2 for the succeeded and 1 + 3 for the failed.
    // Row 1 is therefore the first record, compared below with table row 0 after conversion from
    // GBK.
    QCOMPARE(sheets[0].toObject()["rows"].toArray().size(), 3);
    QCOMPARE(sheets[1].toObject()["rows"].toArray().size(), 4);
    QCOMPARE(sheets[1].toObject()["rows"].toArray()[1].toArray()[0].toString(),
             FromGbk(w->FailTable().TextAt(0, w->FailTable().FieldIndex("zEacNam"))));
    QCOMPARE(Records(w->FailTable(), kFailFields), fail);  // exports change nothing
  }

  void batchReturnWindowExportsToExcel() {
    // Kind 4 is the batch return window, the same number as in the enabling rows.
    main_->OpenDocument(QStringLiteral(ORDAL_TEST_DATA_DIR "/xml/batch_return.bth"), 4);
    auto* w = qobject_cast<BatchReturnWindow*>(main_->ActiveChild());
    QVERIFY(w != nullptr);
    QTemporaryDir out;
    const QString book = out.filePath(QStringLiteral("batch_return.xlsx"));
    AnswerPortDialog(book);
    prompter_->QueueAnswer(MsgResult::No);
    QVERIFY(w->RunPortCommand(QStringLiteral("miToExcel")));
    const QJsonArray sheets = ReadWorkbook(book);
    QCOMPARE(sheets.size(), 2);
    // Expected sizes come from the window's own tables plus one heading row, so they follow the
    // sample file if its records change.
    QCOMPARE(sheets[0].toObject()["rows"].toArray().size(), w->SuccTable().RecordCount() + 1);
    QCOMPARE(sheets[1].toObject()["rows"].toArray().size(), w->FailTable().RecordCount() + 1);
  }

 private:
  // Opens the pair in `folder` through the menu and returns its window, or null when the number of
  // windows did not grow by exactly one. Without that count, a failed opening could hand back the
  // window that was active before. Callers must check for null.
  PayrollReturnWindow* openPair(const QString& folder) {
    const int before = int(main_->Children().size());
    prompter_->QueueFile(folder);
    main_->miDBFHuiPan->trigger();
    if (main_->Children().size() != before + 1) return nullptr;
    return qobject_cast<PayrollReturnWindow*>(main_->ActiveChild());
  }
};

// Supplies main() with the application object the widgets need. The moc output is included below
// because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(WirePortReturnTest)
#include "wire_port_return_test.moc"
