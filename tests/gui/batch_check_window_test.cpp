// The whole-batch check in the document windows: F7 lists every problem and goes to a
// record, an error stops the save, warnings are shown once, the control totals of the save
// dialog, the payee history across saves (also damaged), and the comparison with last month.

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTest>

#include <memory>

#include "dialogs/batch_comparison_dialog.h"
#include "dialogs/payroll_save_dialog.h"
#include "documents/batch_check_command.h"
#include "documents/batch_opening_window.h"
#include "documents/payroll_window.h"
#include "formats/import_problem_filter.h"
#include "formats/import_review_dialog.h"
#include "history/history_switch.h"
#include "payroll_test_support.h"
#include "records/code_tables.h"
#include "records/layouts.h"
#include "scripted_prompter.h"
#include "shell/main_window.h"
#include "window_fixture.h"

using namespace ordal;
using namespace ordal::testing;

namespace {

// One payee of a test batch. The name is UTF-16 because it holds Chinese text, while account and
// amount are plain digits and go into the table as they are.
struct Row {
  const char16_t* name;
  const char* account;
  const char* amount;
};

// Appends the rows behind those already in the table, so a test can call it again to extend a
// batch. Fields are set by position: 0 is the name, 1 the account, 2 the amount.
void AddRows(PayrollWindow& w, std::initializer_list<Row> rows) {
  RecordTable& t = w.Table();
  for (const Row& r : rows) {
    t.Append();
    t.SetAsText(0, ToGbk(QString::fromUtf16(r.name)));
    t.SetAsText(1, r.account);
    t.SetAsText(2, r.amount);
    t.Post();
  }
  // The rows went straight into the table, past the window's editors, so the window is told of the
  // change by hand.
  w.SetModified(true);
}

// Chooses the agreement by its number, takes the first currency and types the period as year and
// month, such as 202612.
void FillHeader(PayrollWindow& w, const QString& number, const QString& period) {
  const int index = w.cbCnvNbr->findText(number);
  QVERIFY(index >= 0);
  w.cbCnvNbr->setCurrentIndex(index);
  // setCurrentIndex does not send activated, which Qt keeps for a choice made by the user. It is
  // sent by hand so that the window reacts as it would to the clerk.
  emit w.cbCnvNbr->activated(index);
  w.cbCcyNbr->setCurrentIndex(0);
  Type(w.EditYear, period);
}

// What the list shows, "place|message" per row.
QStringList Shown(ImportReviewDialog* d) {
  QStringList out;
  // Reads through the filter model, so the rows come in the order and selection the dialog shows.
  // Column 0 is the place and column 5 the message.
  for (int r = 0; r < d->Filter()->rowCount(); ++r)
    out << d->Filter()->index(r, 0).data().toString() + u'|' +
               d->Filter()->index(r, 5).data().toString();
  return out;
}

// Qt runs init before each test function and cleanup after it, so each test starts from a new
// fixture. QObject has to stay the first base class, as moc requires.
class BatchCheckWindowTest : public QObject, protected ordal::testing::WindowFixture {
  Q_OBJECT

 private slots:
  void init() {
    Begin({.keylessAgreement = true});
    // A001 has the key K1, which has to be typed in the save dialog. Tests that are not about that
    // dialog use A002 and are not asked for a key.
    AddAgreement(kAgreementPayroll, QStringLiteral("A001"), QStringLiteral("工资协议"), "K1");
  }
  void cleanup() { End(); }

  void f7ListsEveryProblemAndGoesToTheRecord() {
    MainWindow main;
    PayrollWindow* w = NewLaiPanWindow(0);
    main.AddDocument(w);
    // Records 1 and 2 share an account, and 5000 lies far above the median of 100, 50 and 5000,
    // which is 100. That gives one finding per record.
    AddRows(
        *w,
        {{u"张三", "6225001", "100"}, {u"李四", "6225001", "50"}, {u"王五", "6225003", "5000"}});
    FillHeader(*w, QStringLiteral("A002"), QStringLiteral("202612"));
    // The state of the actions is brought up to date after the document is filled, since the
    // checks below read it.
    main.UpdateActions();
    QCOMPARE(main.actCheckBatch->shortcut(), QKeySequence(Qt::Key_F7));
    QVERIFY(main.actCheckBatch->isEnabled());
    QVERIFY(main.miCompareBatch->isEnabled());
    // Proves that the dialog appeared. The checks inside the handler would otherwise be skipped
    // without a failure.
    bool ran = false;
    QStringList shown;
    // The handler is registered before the action is triggered, because the dialog is modal and
    // trigger returns after it has closed.
    OnDialog<ImportReviewDialog>(
        [&shown](ImportReviewDialog* d) {
          // The rows are copied out while the dialog exists and are compared after it has closed.
          shown = Shown(d);
          QCOMPARE(d->Heading(), BatchCheckCommand::Heading());
          // F7 is not part of a save, so the list offers no button to go on with one.
          QVERIFY(d->btnOk->isHidden());
          QVERIFY(d->lblNothing->isHidden());
          // The amount far above the others, in the third record, is shown last.
          d->resize(1000, 600);
          const QModelIndex last = d->Filter()->index(d->Filter()->rowCount() - 1, 5);
          const QRect cell = d->grid->visualRect(last);
          QTest::mouseClick(d->grid->viewport(), Qt::LeftButton, {}, cell.center());
          QTest::mouseDClick(d->grid->viewport(), Qt::LeftButton, {}, cell.center());
          d->btnCancel->click();
        },
        &ran);
    main.actCheckBatch->trigger();
    QVERIFY(ran);
    QCOMPARE(shown.size(), 3);
    QVERIFY(shown[0].startsWith(QStringLiteral("第1条记录|账号 6225001 在本批出现 2 次")));
    QVERIFY(shown[2].startsWith(QStringLiteral("第3条记录|金额 5,000.00 超过本批金额中位数")));
    // The cursor of the document has moved to the record of the clicked row, and the count shows
    // that going there added none.
    QCOMPARE(w->Table().RecNo(), 3);
    QCOMPARE(w->Table().RecordCount(), 3);

    // A batch without findings says so instead.
    PayrollWindow* clean = NewLaiPanWindow(0);
    main.AddDocument(clean);
    AddRows(*clean, {{u"张三", "6225001", "100"}});
    FillHeader(*clean, QStringLiteral("A002"), QStringLiteral("202612"));
    main.UpdateActions();
    // Drops what was recorded earlier, so the single message counted below belongs to this check.
    prompter_->Clear();
    main.actCheckBatch->trigger();
    QCOMPARE(prompter_->ShownMessages().size(), size_t(1));
    QVERIFY(prompter_->ShownTexts()[0].startsWith(QStringLiteral("检查完毕，没有发现问题。")));
  }

  void anErrorStopsTheSave() {
    std::unique_ptr<PayrollWindow> w(NewLaiPanWindow(0));
    // Name, account and amount are all equal, which makes the second row a possible double payment
    // and raises a question. A shared account alone is a warning, as in warningsAreShownOnce.
    AddRows(*w, {{u"张三", "6225001", "100"}, {u"张三", "6225001", "100"}});
    FillHeader(*w, QStringLiteral("A002"), QStringLiteral("202612"));
    const QString path = config_->Path(QStringLiteral("repeat.agf"));
    // The clerk does not confirm the repeat: the list, and nothing written.
    prompter_->QueueAnswer(MsgResult::No);
    bool listed = false;
    OnDialog<ImportReviewDialog>(
        [](ImportReviewDialog* d) {
          QVERIFY(d->btnOk->isHidden());
          QVERIFY(!d->lblNothing->isHidden());
          QCOMPARE(d->Filter()->rowCount(), 2);
          d->btnCancel->click();
        },
        &listed);
    QVERIFY(!w->DoSave());
    QVERIFY(listed);
    QVERIFY(!QFileInfo::exists(path));
    // The refused save leaves the document marked as changed, so the clerk's work still counts as
    // unsaved.
    QVERIFY(w->IsModified());
    QVERIFY(prompter_->ShownTexts()[0].contains(QStringLiteral("确认这些记录不是重复付款吗")));

    // Confirmed, the repeats are warnings the clerk saves over.
    prompter_->QueueAnswer(MsgResult::Yes);
    // A file name is queued for this attempt and not for the first, which has to stop before it
    // asks for one.
    prompter_->QueueFile(path);
    bool warned = false;
    OnDialog<ImportReviewDialog>(
        [](ImportReviewDialog* d) {
          QVERIFY(!d->btnOk->isHidden());
          QCOMPARE(d->btnOk->text(), QStringLiteral("仍然保存"));
          d->btnOk->click();
        },
        &warned);
    QVERIFY(w->DoSave());
    QVERIFY(warned);
    QVERIFY(QFileInfo::exists(path));
  }

  void theControlTotalsOfTheSaveDialog() {
    std::unique_ptr<PayrollWindow> w(NewLaiPanWindow(0));
    AddRows(*w, {{u"张三", "6225001", "100"}, {u"李四", "6225002", "200"}});
    // A001 is needed here because its key brings up the save dialog with the fields for the
    // expected count and amount.
    FillHeader(*w, QStringLiteral("A001"), QStringLiteral("202612"));
    const QString path = config_->Path(QStringLiteral("totals.agf"));
    // Prepares the answer to the next save dialog. The texts are captured by value because the
    // handler runs later, during DoSave, when the arguments of this call are gone.
    auto typeTotals = [](const QString& count, const QString& amount) {
      OnDialog<PayrollSaveDialog>([count, amount](PayrollSaveDialog* d) {
        Type(d->EditKey, QStringLiteral("K1"));
        Type(d->EditCount, count);
        Type(d->EditAmount, amount);
        d->btnOk->click();
      });
    };
    // The count of 2 is right and the amount is not: 100 + 200 = 300.00 is 0.01 above 299.99. The
    // list must therefore hold the amount line and nothing else.
    typeTotals(QStringLiteral("2"), QStringLiteral("299.99"));
    QStringList shown;
    OnDialog<ImportReviewDialog>([&shown](ImportReviewDialog* d) {
      shown = Shown(d);
      d->btnCancel->click();
    });
    QVERIFY(!w->DoSave());
    QCOMPARE(
        shown,
        QStringList{QStringLiteral("合计|金额不符：应发金额 299.99，本批合计 300.00，多 0.01")});
    QVERIFY(!QFileInfo::exists(path));

    // A new handler is set for the second save. The amount 300, typed without decimals, equals the
    // total of 300.00.
    typeTotals(QStringLiteral("2"), QStringLiteral("300"));
    prompter_->QueueFile(path);
    QVERIFY(w->DoSave());
    QVERIFY(QFileInfo::exists(path));
  }

  void aSaveDialogRefusesTotalsThatAreNoNumbers() {
    PayrollSaveInfo info;
    // The key typed below matches this one, so the refusal comes from the count and not from the
    // key.
    info.Key = "K1";
    PayrollSaveDialog d(info);
    d.EditKey->setText(QStringLiteral("K1"));
    d.EditCount->setText(QStringLiteral("两笔"));
    d.btnOk->click();
    // The dialog is never opened in this test, so a refused click shows in its result, which must
    // not become Accepted.
    QVERIFY(d.isVisible() || d.result() != QDialog::Accepted);
    QVERIFY(prompter_->ShownTexts().join('\n').contains(QStringLiteral("应发笔数")));
    QVERIFY(!d.ExpectedCount());
    d.EditCount->setText(QStringLiteral("12"));
    // A comma counts as a thousands separator in the right place alone: 1,50 is refused, while
    // ￥1,234.50 below is read as 1234.5, currency sign included.
    d.EditAmount->setText(QStringLiteral("1,50"));
    QVERIFY(!d.ExpectedAmount());
    d.EditAmount->setText(QStringLiteral("￥1,234.50"));
    QCOMPARE(*d.ExpectedCount(), 12);
    QCOMPARE(*d.ExpectedAmount(), Currency::Parse("1234.5"));
  }

  void warningsAreShownOnce() {
    std::unique_ptr<PayrollWindow> w(NewLaiPanWindow(0));
    // The same account under two names gives warnings, not errors, so the list offers the button
    // to save.
    AddRows(*w, {{u"张三", "6225001", "100"}, {u"李四", "6225001", "200"}});
    FillHeader(*w, QStringLiteral("A002"), QStringLiteral("202612"));
    const QString path = config_->Path(QStringLiteral("once.agf"));
    prompter_->QueueFile(path);
    bool first = false;
    OnDialog<ImportReviewDialog>([](ImportReviewDialog* d) { d->btnOk->click(); }, &first);
    QVERIFY(w->DoSave());
    QVERIFY(first);

    // The same warnings again: saved without the list.
    Type(w->EditPayRmk, QStringLiteral("补发"));
    QVERIFY(w->IsModified());
    bool again = false;
    // The handler is kept under control through the returned flag. It is set although no list is
    // expected: if one came, cancelling it would make the save fail instead of blocking the test.
    std::shared_ptr<bool> armed =
        OnDialog<ImportReviewDialog>([](ImportReviewDialog* d) { d->btnCancel->click(); }, &again);
    // No file name is queued for this save, as the document already has its file from the first
    // one.
    QVERIFY(w->DoSave());
    *armed = false;
    QVERIFY(!again);
    QVERIFY(!w->IsModified());

    // A new warning brings the list back; 不保存 keeps the document as it was.
    AddRows(*w, {{u"王五", "6225001", "300"}});
    bool third = false;
    OnDialog<ImportReviewDialog>([](ImportReviewDialog* d) { d->btnCancel->click(); }, &third);
    QVERIFY(!w->DoSave());
    QVERIFY(third);
    QVERIFY(w->IsModified());
  }

  void thePayeeHistoryAcrossSaves() {
    const QString jan = config_->Path(QStringLiteral("jan.agf"));
    {
      // The November batch has its own scope, so its window is gone before the December one is
      // made and the history can come from the file alone.
      std::unique_ptr<PayrollWindow> w(NewLaiPanWindow(0));
      AddRows(*w, {{u"张三", "6225001", "100"}});
      FillHeader(*w, QStringLiteral("A002"), QStringLiteral("202611"));
      prompter_->QueueFile(jan);
      QVERIFY(w->DoSave());
    }
    QVERIFY(QFileInfo::exists(config_->Path(QStringLiteral("payees.db"))));
    std::unique_ptr<PayrollWindow> w(NewLaiPanWindow(0));
    // The same name as in November with an account ending in 9 instead of 1, which is what the
    // history has to notice.
    AddRows(*w, {{u"张三", "6225009", "100"}});
    FillHeader(*w, QStringLiteral("A002"), QStringLiteral("202612"));
    QStringList shown;
    OnDialog<ImportReviewDialog>([&shown](ImportReviewDialog* d) {
      shown = Shown(d);
      d->btnCancel->click();
    });
    // The check runs without a save, so the December batch is not yet part of the history it is
    // compared with.
    w->DoCheckBatch();
    QCOMPARE(shown,
             QStringList{QStringLiteral(
                 "第1条记录|户名 张三 在 202611 期的账号为 6225001，本批为 6225009，请核对")});

    // Switched off, the history is neither asked nor written.
    HistorySwitch::SetEnabled(false);
    prompter_->Clear();
    w->DoCheckBatch();
    QVERIFY(prompter_->ShownTexts()[0].startsWith(QStringLiteral("检查完毕，没有发现问题。")));
    // Switched on again before the next step, because a save with the history off would not run
    // into the damaged file.
    HistorySwitch::SetEnabled(true);

    // A damaged history: the save goes through and says so.
    {
      // Truncate discards the real content, and 4096 equal bytes take its place, which cannot be
      // opened as a database.
      QFile db(config_->Path(QStringLiteral("payees.db")));
      QVERIFY(db.open(QIODevice::WriteOnly | QIODevice::Truncate));
      db.write(QByteArray(4096, 'x'));
    }
    const QString dec = config_->Path(QStringLiteral("dec.agf"));
    prompter_->Clear();
    prompter_->QueueFile(dec);
    OnDialog<ImportReviewDialog>([](ImportReviewDialog* d) { d->btnOk->click(); });
    QVERIFY(w->DoSave());
    QVERIFY(QFileInfo::exists(dec));
    // The batch file and the history are separate results: the first must exist even though the
    // second failed, and the clerk is told of the failure.
    QVERIFY(prompter_->ShownTexts().join('\n').contains(
        QStringLiteral("文件已保存，但收款人名录未能记录本批")));
  }

  void theHistoryIsSwitchedAndClearedFromTheMenu() {
    MainWindow main;
    QVERIFY(main.miKeepPayees->isChecked());
    main.miKeepPayees->trigger();
    QVERIFY(!HistorySwitch::Enabled());
    // The second trigger restores the setting. The save below needs it on, or there would be no
    // history file to clear.
    main.miKeepPayees->trigger();
    QVERIFY(HistorySwitch::Enabled());

    const QString db = config_->Path(QStringLiteral("payees.db"));
    {
      std::unique_ptr<PayrollWindow> w(NewLaiPanWindow(0));
      AddRows(*w, {{u"张三", "6225001", "100"}});
      FillHeader(*w, QStringLiteral("A002"), QStringLiteral("202611"));
      prompter_->QueueFile(config_->Path(QStringLiteral("kept.agf")));
      QVERIFY(w->DoSave());
    }
    QVERIFY(QFileInfo::exists(db));
    // Clearing asks first. No must keep the file and Yes must delete it, so both answers are tried
    // on the same file.
    prompter_->QueueAnswer(MsgResult::No);
    main.miClearPayees->trigger();
    QVERIFY(QFileInfo::exists(db));
    prompter_->QueueAnswer(MsgResult::Yes);
    main.miClearPayees->trigger();
    QVERIFY(!QFileInfo::exists(db));
  }

  void theComparisonWithLastMonth() {
    const QString nov = config_->Path(QStringLiteral("nov.agf"));
    {
      std::unique_ptr<PayrollWindow> w(NewLaiPanWindow(0));
      AddRows(
          *w,
          {{u"张三", "6225001", "100"}, {u"李四", "6225002", "200"}, {u"赵六", "6225004", "400"}});
      FillHeader(*w, QStringLiteral("A002"), QStringLiteral("202611"));
      prompter_->QueueFile(nov);
      QVERIFY(w->DoSave());
    }
    std::unique_ptr<PayrollWindow> w(NewLaiPanWindow(0));
    // Against November, 张三 rises from 100 to 150, 李四 stays at 200, 赵六 is missing and 吴十 is new.
    // That makes three changes in three different groups.
    AddRows(
        *w,
        {{u"张三", "6225001", "150"}, {u"李四", "6225002", "200"}, {u"吴十", "6225010", "700"}});
    // The comparison asks for the earlier batch through the same queue as a save, so the November
    // file is queued as the answer.
    prompter_->QueueFile(nov);
    QStringList groups;
    int changes = 0;
    OnDialog<BatchComparisonDialog>([&](BatchComparisonDialog* d) {
      for (int r = 0; r < d->groups->rowCount(); ++r)
        groups << d->groups->item(r, 0)->text() + u'|' + d->groups->item(r, 1)->text();
      changes = d->changes->rowCount();
      // At 60 % the change of 张三 (50 %) is no longer listed.
      d->editPercent->setValue(60);
      QCOMPARE(d->changes->rowCount(), changes - 1);
      QVERIFY(d->ReportHtml().contains(QStringLiteral("吴十")));
      d->btnCancel->click();
    });
    w->DoCompareBatch();
    // All five groups are listed in a fixed order, including those with a count of 0.
    QCOMPARE(
        groups,
        (QStringList{QStringLiteral("新增收款人|1"), QStringLiteral("本期没有的收款人|1"),
                     QStringLiteral("户名相同、账号不同|0"), QStringLiteral("账号相同、户名不同|0"),
                     QStringLiteral("金额变化较大|1")}));
    QCOMPARE(changes, 3);
  }

  void theComparisonGoesToExcelAsAnotherReaderSeesIt() {
    QProcess probe;
    // Checks that Python can import openpyxl. Where it cannot, the test is skipped, since no
    // independent reader is at hand to judge the workbook.
    probe.start(QStringLiteral("/usr/bin/python3"), {"-c", "import openpyxl"});
    if (!probe.waitForFinished(30000) || probe.exitCode() != 0) QSKIP("openpyxl is missing");
    RecordTable earlier, current;
    DefineLaiPanTable(earlier);
    DefineLaiPanTable(current);
    auto add = [](RecordTable& t, const QString& name, const char* account, const char* amount) {
      t.Append();
      t.SetAsText(0, ToGbk(name));
      t.SetAsText(1, account);
      t.SetAsText(2, amount);
      t.Post();
    };
    // Nineteen digits with leading zeros are the hard case: stored as a number, the account would
    // lose its zeros, and Excel keeps just fifteen digits.
    add(earlier, QStringLiteral("张三"), "0062250010000000001", "100");
    add(current, QStringLiteral("张三"), "0062250010000000009", "100");
    add(current, QStringLiteral("吴十"), "6225010", "700.5");
    // The earlier batch comes first and the current one second. Swapped, 吴十 would be reported as
    // missing instead of new.
    BatchComparisonDialog d(earlier, current, QStringLiteral("nov.agf"));
    const QString book = config_->Path(QStringLiteral("compare.xlsx"));
    d.WriteWorkbook(book);
    QProcess p;
    // The script prints the sheet names on one line and then the rows of each sheet from the
    // second on, joined by bars. Empty cells become empty text, so a missing side shows as bars
    // with nothing between them.
    p.start(QStringLiteral("/usr/bin/python3"),
            {"-c",
             "import sys, openpyxl\n"
             "wb = openpyxl.load_workbook(sys.argv[1])\n"
             "print('|'.join(wb.sheetnames))\n"
             "for ws in wb:\n"
             "    for row in ws.iter_rows(min_row=2, values_only=True):\n"
             "        print('|'.join('' if v is None else str(v) for v in row))\n",
             book});
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitCode(), 0);
    const QStringList lines =
        QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.value(0), QStringLiteral("汇总|明细"));
    // On the summary sheet the amounts are numbers, so 700.5 comes back without a trailing zero:
    // first the current total, then the earlier one.
    QVERIFY(lines.contains(QStringLiteral("新增收款人|1|700.5|0")));
    QVERIFY(lines.contains(QStringLiteral("户名相同、账号不同|1|100|100")));
    // Accounts stay the digits they were, leading zeros too.
    QVERIFY(lines.contains(QStringLiteral(
        "户名相同、账号不同|1|张三|0062250010000000009|100.00|张三|0062250010000000001|100.00")));
    // The detail sheet writes amounts with two decimals. 吴十 has no earlier record, so the last
    // three columns are empty.
    QVERIFY(lines.contains(QStringLiteral("新增收款人|2|吴十|6225010|700.50|||")));
  }

  void theBatchOpeningWindowChecksBeforeSaving() {
    // The opening check gets the real code tables from the source tree, so codes such as CHN and
    // P01 can be looked up.
    LoadCodeTablesFrom(QStringLiteral(ORDAL_SOURCE_DIR "/data/Param.ini"));
    std::unique_ptr<BatchOpeningWindow> w(NewBatchLaiPanWindow());
    w->OpeningDate = QDate(2026, 12, 31);
    RecordTable& t = w->Table();
    // Both passes append the same values, XCTFIDC included, so the second record stands for the
    // same person as the first.
    for (int i = 0; i < 2; ++i) {
      t.Append();
      const QList<std::pair<const char*, QString>> values = {{"XCNRCOD", "CHN"},
                                                             {"XCTFTYP", "P01"},
                                                             {"XCTFIDC", "11010519491231002X"},
                                                             {"XCLTNAM", QStringLiteral("张三")},
                                                             {"XCLTGND", "F"},
                                                             {"XCLTMBL", "13800138000"},
                                                             {"XVCTCOD", "2-01"},
                                                             {"XISUDAT", "20200101"},
                                                             {"XVALDAT", "20400101"},
                                                             {"XOTCFLG", "N"}};
      // Fields are set by name here, and each text is converted to GBK like the names in the
      // payroll tests.
      for (const auto& [name, value] : values) t.SetAsText(t.FieldIndex(name), ToGbk(value));
      t.Post();
    }
    w->SetModified(true);
    QStringList shown;
    OnDialog<ImportReviewDialog>([&shown](ImportReviewDialog* d) {
      shown = Shown(d);
      d->btnCancel->click();
    });
    // The check has to come before the question for a file name: none is queued, and the save is
    // expected to end at the list.
    QVERIFY(!w->DoSave());
    QCOMPARE(shown.size(), 2);
    QVERIFY(shown[1].contains(QStringLiteral("同一人不能重复开户")));
    // The tables were loaded for the whole process, so they are reset to keep them from reaching a
    // later test.
    ResetCodeTables();
  }

 private:
};

}  // namespace

// The test needs a QApplication because it opens real windows and dialogs, and QTEST_MAIN creates
// one before running the slots.
QTEST_MAIN(BatchCheckWindowTest)
#include "batch_check_window_test.moc"
