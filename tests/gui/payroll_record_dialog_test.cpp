// The record dialog of the payroll documents on a table of its own: the add loop, the walk
// of modify mode, the record check and the clean-ups on leaving a box.

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "dialogs/payroll_record_dialog.h"
#include "payroll_test_support.h"
#include "records/layouts.h"
#include "scripted_prompter.h"
#include "window_fixture.h"

using namespace ordal;
using namespace ordal::testing;

// Drives the modal payroll record dialog on an in-memory table in its add, modify and check modes.
// Each test first hands OnDialog a script that works the boxes and buttons, then calls
// ShowLaiPanDialog, and judges the returned result, the table and the prompter's messages once the
// dialog has closed. What can only be seen while the dialog is open is copied into locals by the
// script and compared afterwards. The single table is defined again before each test, and the
// tests that need records call fill first.
class LaiPanDialogTest : public QObject, protected ordal::testing::WindowFixture {
  Q_OBJECT

 private slots:
  // QTest runs this before each test function. The tests count on it for an empty table:
  // recordCheckRefusesInOrder expects 0 records at its end, and those calling fill(2) expect
  // exactly two.
  void init() {
    DefineLaiPanTable(table_);
    Begin({.configFolder = false});
  }

  void cleanup() { End(); }

  // Adds three records in one showing of the dialog. The heading and the button caption are copied
  // inside the script because the dialog is gone when they are compared.
  void addModeStaysOpenForTheNext() {
    QString heading;
    QString closeCaption;
    int pendingAfterEach = 0;
    OnDialog<PayrollRecordDialog>([&](PayrollRecordDialog* d) {
      heading = d->Heading();
      closeCaption = d->btnCancel->text();
      const char* rows[][3] = {{"甲", "1", "1.1"}, {"乙", "2", "2.2"}, {"丙", "3", "3.3"}};
      for (const auto& row : rows) {
        Type(d->editxEacNam, QString::fromUtf8(row[0]));
        Type(d->editxEacNbr, QString::fromUtf8(row[1]));
        Type(d->editxTrxAmt, QString::fromUtf8(row[2]));
        d->btnOk->click();
        // Three things together show that the record was saved and the next one begun: the dialog
        // is still up, the table is inserting again and the name box is blank.
        if (d->isVisible() && table_.State() == TableState::Insert &&
            d->editxEacNam->text().isEmpty())
          ++pendingAfterEach;
      }
      // At this point a fourth, still empty record is being inserted. Closing drops it, so the
      // table is back in Browse with three rows.
      d->btnCancel->click();
    });
    const PayrollRecordDialogResult result = ShowLaiPanDialog(table_, kLaiPanAdd);
    QCOMPARE(heading, QStringLiteral("增加数据"));
    QCOMPARE(closeCaption, QStringLiteral("关闭"));
    QCOMPARE(pendingAfterEach, 3);
    QVERIFY(result.Changed);
    // The delta of added records is the sum of their amounts: 1.1 + 2.2 + 3.3 = 6.6.
    QCOMPARE(result.AmountDelta, Currency::Parse("6.6"));
    QCOMPARE(table_.State(), TableState::Browse);
    QCOMPARE(Rows(table_), QStringList({QStringLiteral("甲|1|1.1"), QStringLiteral("乙|2|2.2"),
                                        QStringLiteral("丙|3|3.3")}));
  }

  // Escape with a name typed but not confirmed drops the pending record: the count stays at the 2
  // from fill and Changed stays false.
  void closingAtOnceSavesNothing() {
    fill(2);
    OnDialog<PayrollRecordDialog>([](PayrollRecordDialog* d) {
      Type(d->editxEacNam, QStringLiteral("未确定"));
      QTest::keyClick(d, Qt::Key_Escape);
    });
    const PayrollRecordDialogResult result = ShowLaiPanDialog(table_, kLaiPanAdd);
    QVERIFY(!result.Changed);
    QCOMPARE(table_.RecordCount(), 2);
  }

  void modifyWalksOnAndClosesAfterTheLast() {
    fill(3);
    // Positions count from 0, so this is the second record, 户2, and the walk covers 户2 and 户3
    // only. 户1 before it must stay as it was.
    table_.MoveTo(1);
    QStringList shown;
    bool closedEarly = false;
    OnDialog<PayrollRecordDialog>([&](PayrollRecordDialog* d) {
      QCOMPARE(d->Heading(), QStringLiteral("修改数据"));
      shown << d->editxEacNam->text();
      Type(d->editxTrxAmt, QStringLiteral("20"));  // was 2
      // Confirming saves the record and loads the next one into the same boxes, which is why the
      // name read next is 户3.
      d->btnOk->click();
      shown << d->editxEacNam->text();
      Type(d->editxTrxAmt, QStringLiteral("30.5"));  // was 3
      d->btnOk->click();
      // The last record stays in edit after the first 确定.
      closedEarly = !d->isVisible();
      // Reading 户3 a second time shows that the confirmation before it saved without moving on.
      shown << d->editxEacNam->text();
      Type(d->editxTrxAmt, QStringLiteral("31"));
      d->btnOk->click();
      // Closes the dialog should it still be open, so that a failed expectation is reported after
      // the call instead of leaving the dialog up.
      if (d->isVisible()) d->btnCancel->click();
    });
    const PayrollRecordDialogResult result = ShowLaiPanDialog(table_, kLaiPanModify);
    QVERIFY(!closedEarly);
    QCOMPARE(shown,
             QStringList({QStringLiteral("户2"), QStringLiteral("户3"), QStringLiteral("户3")}));
    QVERIFY(result.Changed);
    // The last record is saved twice, 3 to 30.5 and then 30.5 to 31. Each save adds only its own
    // difference, 27.5 + 0.5 = 28, so the value in between is not counted double.
    QCOMPARE(result.AmountDelta, Currency::Parse("46"));  // (20-2) + (31-3)
    QCOMPARE(Rows(table_), QStringList({QStringLiteral("户1|1|1"), QStringLiteral("户2|2|20"),
                                        QStringLiteral("户3|3|31")}));
  }

  // Confirms the last record twice without typing anything. The first click leaves the dialog
  // open, the second closes it, and Changed is true although the delta is zero.
  void modifyOnTheLastRecordTakesTwoConfirmations() {
    fill(2);
    table_.Last();
    // Starts at -1, a value isVisible() cannot give, so the comparison with 1 fails if the script
    // never ran.
    int visibleAfterFirst = -1;
    bool closedAfterSecond = false;
    OnDialog<PayrollRecordDialog>([&](PayrollRecordDialog* d) {
      d->btnOk->click();
      visibleAfterFirst = d->isVisible();
      d->btnOk->click();
      closedAfterSecond = !d->isVisible();
      if (d->isVisible()) d->btnCancel->click();
    });
    const PayrollRecordDialogResult result = ShowLaiPanDialog(table_, kLaiPanModify);
    QCOMPARE(visibleAfterFirst, 1);
    QVERIFY(closedAfterSecond);
    QVERIFY(result.Changed);
    QCOMPARE(result.AmountDelta, Currency());
  }

  // In check mode a confirmation without an edit writes nothing and leaves the table in Browse;
  // only a changed amount is saved. Going from 1 to 5 gives a delta of 4.
  void checkModeSavesOnlyWhatWasChanged() {
    fill(2);
    table_.First();
    bool stayedWithoutChange = false;
    OnDialog<PayrollRecordDialog>([&](PayrollRecordDialog* d) {
      QCOMPARE(d->Heading(), QStringLiteral("核对数据"));
      d->btnOk->click();
      stayedWithoutChange = d->isVisible() && table_.State() == TableState::Browse;
      Type(d->editxTrxAmt, QStringLiteral("5"));  // was 1
      d->btnOk->click();
      d->btnCancel->click();
    });
    const PayrollRecordDialogResult result = ShowLaiPanDialog(table_, kLaiPanCheck);
    QVERIFY(stayedWithoutChange);
    QVERIFY(result.Changed);
    QCOMPARE(result.AmountDelta, Currency::Parse("4"));
    QCOMPARE(Rows(table_)[0], QStringLiteral("户1|1|5"));
  }

  // Each round mends just the box refused before, so the messages come in the order name, account,
  // amount. A name of blanks counts as missing, and an amount of 0 gets the same message as a
  // missing one.
  void recordCheckRefusesInOrder() {
    QStringList focusNames;
    OnDialog<PayrollRecordDialog>([&](PayrollRecordDialog* d) {
      auto confirm = [&] {
        d->btnOk->click();
        // QWidget::focusWidget() gives the child that last took the focus inside the dialog, even
        // when the window is not the active one. With no such child an empty name is recorded,
        // which fails the comparison instead of crashing.
        focusNames << (d->focusWidget() ? d->focusWidget()->objectName() : QString());
      };
      Type(d->editxEacNam, QStringLiteral("  "));
      confirm();
      Type(d->editxEacNam, QStringLiteral("张三"));
      confirm();
      Type(d->editxEacNbr, QStringLiteral("6225"));
      Type(d->editxTrxAmt, QStringLiteral("0"));
      confirm();
      d->btnCancel->click();
    });
    const PayrollRecordDialogResult result = ShowLaiPanDialog(table_, kLaiPanAdd);
    QVERIFY(!result.Changed);
    QCOMPARE(prompter_->ShownTexts(),
             QStringList({QStringLiteral("请输入户名."), QStringLiteral("请输入账号."),
                          QStringLiteral("请输入金额.")}));
    for (const auto& shown : prompter_->ShownMessages()) QCOMPARE(shown.kind, MsgKind::Information);
    QCOMPARE(focusNames, QStringList({QStringLiteral("editxEacNam"), QStringLiteral("editxEacNbr"),
                                      QStringLiteral("editxTrxAmt")}));
    QCOMPARE(table_.RecordCount(), 0);
  }

  // Yes means going back to correct the account, so the record stays pending with its boxes
  // filled. No means keeping it, so 62A5 is saved as typed.
  void nonDigitAccountAsksWhetherToChange() {
    bool stayed = false;
    OnDialog<PayrollRecordDialog>([&](PayrollRecordDialog* d) {
      Type(d->editxEacNam, QStringLiteral("张三"));
      Type(d->editxEacNbr, QStringLiteral("62A5"));
      Type(d->editxTrxAmt, QStringLiteral("8"));
      // The answer has to be queued before the click, because the question is asked while the
      // click is being handled.
      prompter_->QueueAnswer(MsgResult::Yes);
      d->btnOk->click();
      stayed = d->isVisible() && table_.State() == TableState::Insert &&
               d->editxEacNam->text() == QStringLiteral("张三");
      prompter_->QueueAnswer(MsgResult::No);
      d->btnOk->click();
      d->btnCancel->click();
    });
    const PayrollRecordDialogResult result = ShowLaiPanDialog(table_, kLaiPanAdd);
    QVERIFY(stayed);
    QCOMPARE(prompter_->ShownTexts(),
             QStringList(2, QStringLiteral("账号字段有非数字字符，是否修改？")));
    QCOMPARE(prompter_->ShownMessages()[0].kind, MsgKind::Question);
    QCOMPARE(prompter_->ShownMessages()[0].buttons, MsgButtons::YesNo);
    QCOMPARE(Rows(table_), QStringList{QStringLiteral("张三|62A5|8")});
    QCOMPARE(result.AmountDelta, Currency::Parse("8"));
  }

  void leavingBoxesCleansAndRounds() {
    QString account, amount, name;
    OnDialog<PayrollRecordDialog>([&](PayrollRecordDialog* d) {
      Type(d->editxEacNam, QStringLiteral("约翰·史密斯"));
      // Blanks, hyphen, slash and backslash all go on leaving the box, and the digits close up to
      // 62250012.
      Type(d->editxEacNbr, QStringLiteral(" 6225-00/1\\2 "));
      Leave(d->editxEacNbr);
      account = d->editxEacNbr->text();
      // A half is rounded up: 2.345 becomes 2.35, where rounding half to even would give 2.34.
      Type(d->editxTrxAmt, QStringLiteral("2.345"));
      Leave(d->editxTrxAmt);
      amount = d->editxTrxAmt->text();
      // Rounded by 确定 from the box in focus, once from the decimal as typed.
      Type(d->editxTrxAmt, QStringLiteral("1.055"));
      // click() called from code moves no focus, so the box has not been left when 确定 runs and the
      // rounding must come from the confirmation. As a binary double 1.055 lies just below the
      // half and would give 1.05; the expected 1.06 needs decimal arithmetic.
      d->editxTrxAmt->setFocus();
      d->btnOk->click();
      d->btnCancel->click();
    });
    ShowLaiPanDialog(table_, kLaiPanAdd);
    QCOMPARE(account, QStringLiteral("62250012"));
    QCOMPARE(amount, QStringLiteral("2.35"));
    // The middle dot of the name is stored as a plain full stop.
    QCOMPARE(Rows(table_), QStringList{QStringLiteral("约翰.史密斯|62250012|1.06")});
  }

  void boxesTakeAtMostTheirFieldWidth() {
    OnDialog<PayrollRecordDialog>([&](PayrollRecordDialog* d) {
      // Twelve characters of two GBK bytes each. The table ends up with ten of them, 20 bytes, so
      // the last two are not taken and no character is cut in half.
      Keys(d->editxCprAct, QStringLiteral("参考号参考号参考号参考号"));  // 24 bytes
      Type(d->editxEacNam, QStringLiteral("张三"));
      Type(d->editxEacNbr, QStringLiteral("1"));
      Type(d->editxTrxAmt, QStringLiteral("abc"));
      d->btnOk->click();  // an amount that is no number is refused
      Type(d->editxTrxAmt, QStringLiteral("1"));
      d->btnOk->click();
      d->btnCancel->click();
    });
    ShowLaiPanDialog(table_, kLaiPanAdd);
    QCOMPARE(table_.RecordCount(), 1);
    table_.First();
    QCOMPARE(FromGbk(table_.AsText(table_.FieldIndex("xCprAct"))),
             QStringLiteral("参考号参考号参考号参"));
    // The one message is the error for abc; the text beyond the field width raised none.
    QCOMPARE(prompter_->ShownMessages().size(), size_t(1));
    QCOMPARE(prompter_->ShownMessages()[0].kind, MsgKind::Error);
  }

  // The same amount rules as an import: separators and currency signs are read, a negative
  // amount is refused with the import's words.
  void amountsAsPeopleWriteThem() {
    QString shownAfterLeaving;
    OnDialog<PayrollRecordDialog>([&](PayrollRecordDialog* d) {
      Type(d->editxEacNam, QStringLiteral("张三"));
      Type(d->editxEacNbr, QStringLiteral("6225"));
      Type(d->editxTrxAmt, QStringLiteral("-5"));
      d->btnOk->click();  // refused
      // A thousands separator is accepted and removed on leaving the box, so 1,000 is shown as
      // 1000.
      Type(d->editxTrxAmt, QStringLiteral("1,000"));
      Leave(d->editxTrxAmt);
      shownAfterLeaving = d->editxTrxAmt->text();
      d->btnOk->click();
      Type(d->editxEacNam, QStringLiteral("李四"));
      Type(d->editxEacNbr, QStringLiteral("6226"));
      Type(d->editxTrxAmt, QStringLiteral("￥1,200.505"));
      d->editxTrxAmt->setFocus();
      d->btnOk->click();
      d->btnCancel->click();
    });
    const PayrollRecordDialogResult result = ShowLaiPanDialog(table_, kLaiPanAdd);
    QCOMPARE(prompter_->ShownTexts(), QStringList(QStringLiteral("金额必须大于0.")));
    QCOMPARE(shownAfterLeaving, QStringLiteral("1000"));
    QCOMPARE(Rows(table_),
             QStringList({QStringLiteral("张三|6225|1000"), QStringLiteral("李四|6226|1200.51")}));
    // The refused -5 leaves no trace: 1000 + 1200.51 = 2200.51.
    QCOMPARE(result.AmountDelta, Currency::Parse("2200.51"));
  }

  // A character the files cannot hold is refused as it comes, with a message naming it; it
  // is never dropped without a word.
  void charactersWithoutGbkFormAreRefusedWithAMessage() {
    QString shown;
    OnDialog<PayrollRecordDialog>([&](PayrollRecordDialog* d) {
      d->editxEacNam->setFocus();
      // insert() brings the whole text in one step, so both refused characters share one message
      // while 王 and 明 stay. Each of the two takes a surrogate pair in a QString and must be judged
      // as a whole, not by halves.
      d->editxEacNam->insert(QStringLiteral("王😀𠮷明"));
      shown = d->editxEacNam->text();
      Type(d->editxEacNbr, QStringLiteral("6225"));
      Keys(d->editxTrxTxt, QStringLiteral("工资😀"));
      Type(d->editxTrxAmt, QStringLiteral("8"));
      d->btnOk->click();
      d->btnCancel->click();
    });
    ShowLaiPanDialog(table_, kLaiPanAdd);
    QCOMPARE(shown, QStringLiteral("王明"));
    QCOMPARE(prompter_->ShownTexts(),
             QStringList({QStringLiteral("输入的内容包含GBK无法表示的字符 😀 (U+1F600)、𠮷 "
                                         "(U+20BB7)，文件不能保存，已拒绝输入."),
                          QStringLiteral("输入的内容包含GBK无法表示的字符 😀 (U+1F600)，文件不能"
                                         "保存，已拒绝输入.")}));
    QCOMPARE(prompter_->ShownMessages()[0].kind, MsgKind::Warning);
    QCOMPARE(Rows(table_), QStringList{QStringLiteral("王明|6225|8")});
    table_.First();
    QCOMPARE(FromGbk(table_.AsText(table_.FieldIndex("xTrxTxt"))), QStringLiteral("工资"));
  }

 private:
  // 户1 .. 户n with accounts 1 .. n and amounts 1 .. n.
  void fill(int n) {
    // Fields 0, 1 and 2 are name, account and amount, the order in which Rows prints them. Tests
    // that depend on the current record position the table themselves afterwards.
    for (int i = 1; i <= n; ++i) {
      table_.Append();
      table_.SetAsText(0, ToGbk(QStringLiteral("户%1").arg(i)));
      table_.SetAsText(1, QByteArray::number(i));
      table_.SetAsText(2, QByteArray::number(i));
      table_.Post();
    }
  }

  // Shared by all tests of the class. The dialog edits this table directly, so the saved records
  // are read from here after it closes.
  RecordTable table_;
};

QTEST_MAIN(LaiPanDialogTest)
#include "payroll_record_dialog_test.moc"
