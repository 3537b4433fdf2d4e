/*
 * Drives the search dialog and the sort dialog against one table of three fields and checks what
 * they show, what they hand back and what a cancel leaves alone. Many tests build a dialog on the
 * stack and work its public widgets directly. Those that go through ShowSearchDialog or
 * ShowIndexDialog first queue an answer with whenShown, because these calls return only once the
 * dialog is closed. The table gets fields but no rows: the dialogs are judged by field names,
 * titles and their order alone.
 */
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "dialogs/search_dialog.h"
#include "dialogs/sort_dialog.h"
#include "records/record_table.h"
#include "scripted_prompter.h"
#include "window_fixture.h"

using namespace ordal;

namespace {

// ClearFields comes first because the same member table is defined again before each test. The
// order of the fields fixes the row numbers used below: 0 is 户名, 1 is 账号, 2 is 金额. In the sort
// dialog each is one higher, as its lists begin with 无.
void defineTable(RecordTable& table) {
  table.ClearFields();
  table.AddField({"xEacNam", FieldType::Text, 20, QStringLiteral("户名"), 12, QString()});
  table.AddField({"xEacNbr", FieldType::Text, 30, QStringLiteral("账号"), 20, QString()});
  table.AddField(
      {"xTrxAmt", FieldType::Currency, 0, QStringLiteral("金额"), 14, QStringLiteral("#,##0.00")});
  table.Open();
}

QStringList entries(const QListWidget* list) {
  QStringList texts;
  for (int i = 0; i < list->count(); ++i) texts << list->item(i)->text();
  return texts;
}

// Enters a condition as a person would. The add button comes last, since it takes up the field,
// operator and value set before it. `op` is a position in OperatorButtons, not a CompareOp.
void addCondition(SearchDialog& dlg, int field, int op, const QString& value) {
  dlg.lstFields->setCurrentRow(field);
  dlg.OperatorButtons[op]->click();
  dlg.EditValue->setText(value);
  dlg.btnAdd->click();
}

// Answers the next modal dialog from inside its own event loop.
template <typename Dialog>
void whenShown(std::function<void(Dialog&)> answer) {
  // The timer is only queued here and fires once an event loop runs, which is the modal dialog's
  // own; so whenShown must be called before the blocking call. `answer` is captured by value
  // because this function has long returned by then, and it must close the dialog or the blocking
  // call does not come back.
  QTimer::singleShot(0, [answer] {
    auto* dlg = qobject_cast<Dialog*>(QApplication::activeModalWidget());
    // Returns from the lambda only: a missing or different dialog is recorded as a failure and
    // `answer` is skipped.
    QVERIFY(dlg != nullptr);
    answer(*dlg);
  });
}

// Positions in OperatorButtons, so the order must stay that of the buttons: =, <>, >, <, >=, <=,
// with Le as 5.
enum { Eq, Ne, Gt, Lt, Ge, Le };

}  // namespace

class SearchDialogTest : public QObject, protected ordal::testing::WindowFixture {
  Q_OBJECT
 private slots:
  // QtTest runs init before and cleanup after each test function, which keeps Begin and End
  // paired.
  void init() {
    defineTable(table_);
    Begin({.configFolder = false});
  }
  void cleanup() { End(); }

  void opensWithFieldsAndStoredConditions() {
    const SearchConditions stored = {{"xEacNam", CompareOp::Equal, QStringLiteral("张三")},
                                     {"xTrxAmt", CompareOp::GreaterEqual, QStringLiteral("100")}};
    SearchDialog dlg(table_, stored);
    QCOMPARE(dlg.Heading(), QStringLiteral("查找定位"));
    QCOMPARE(entries(dlg.lstFields),
             QStringList({QStringLiteral("户名"), QStringLiteral("账号"), QStringLiteral("金额")}));
    QCOMPARE(entries(dlg.lstConditions),
             QStringList({QStringLiteral("户名='张三'"), QStringLiteral("金额>='100'")}));
    QCOMPARE(dlg.SelectedOperator(), CompareOp::Equal);
    QStringList ops;
    for (QToolButton* b : dlg.OperatorButtons) ops << b->text();
    QCOMPARE(ops, QStringList({"=", "<>", ">", "<", ">=", "<="}));
    QCOMPARE(dlg.btnAdd->toolTip(), QStringLiteral("增加查询条件"));
    QCOMPARE(dlg.btnRemove->toolTip(), QStringLiteral("减少查询条件"));
  }

  void conditionsOnFieldsTheTableLacksAreLeftOut() {
    // Made on the other page of a return window: 错误信息 is no field of this table.
    const SearchConditions stored = {{"zErrTxt", CompareOp::Equal, QStringLiteral("户名错")},
                                     {"XEACNAM", CompareOp::Equal, QStringLiteral("张三")}};
    SearchDialog dlg(table_, stored);
    QCOMPARE(entries(dlg.lstConditions), QStringList({QStringLiteral("户名='张三'")}));
    dlg.accept();
    // One of the two stored conditions survives. XEACNAM is matched without regard to case and
    // comes back in the table's own spelling, xEacNam.
    QCOMPARE(dlg.Conditions(),
             (SearchConditions{{"xEacNam", CompareOp::Equal, QStringLiteral("张三")}}));
  }

  void exactlyOneOperatorIsDown() {
    SearchDialog dlg(table_, {});
    dlg.OperatorButtons[Le]->click();
    dlg.OperatorButtons[Le]->click();  // pressing it again keeps it down
    // Counting the checked buttons catches both ways the group could go wrong: two down at once,
    // or none after the second click.
    int down = 0;
    for (QToolButton* b : dlg.OperatorButtons) down += b->isChecked() ? 1 : 0;
    QCOMPARE(down, 1);
    QCOMPARE(dlg.SelectedOperator(), CompareOp::LessEqual);
  }

  void addingForAFieldWithAConditionReplacesItInPlace() {
    SearchDialog dlg(table_, {});
    addCondition(dlg, 0, Eq, QStringLiteral("甲"));
    addCondition(dlg, 2, Gt, QStringLiteral("1"));
    // Same field as the first call, so it takes over row 0 with the new operator and value; the
    // list stays at two entries and 金额 stays second.
    addCondition(dlg, 0, Ne, QStringLiteral("乙"));
    QCOMPARE(entries(dlg.lstConditions),
             QStringList({QStringLiteral("户名<>'乙'"), QStringLiteral("金额>'1'")}));
    dlg.accept();
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    const SearchConditions expected = {{"xEacNam", CompareOp::NotEqual, QStringLiteral("乙")},
                                       {"xTrxAmt", CompareOp::Greater, QStringLiteral("1")}};
    QCOMPARE(dlg.Conditions(), expected);
  }

  void anEmptyValueIsQuotedEmpty() {
    SearchDialog dlg(table_, {});
    addCondition(dlg, 1, Eq, QString());
    QCOMPARE(entries(dlg.lstConditions), QStringList({QStringLiteral("账号=''")}));
    dlg.accept();
    // Qt treats a null and an empty QString as equal, so this asks for no text and does not tell
    // the two apart.
    QCOMPARE(dlg.Conditions().at(0).value, QString());
  }

  void aQuoteInTheValueStaysLiteral() {
    SearchDialog dlg(table_, {});
    addCondition(dlg, 0, Eq, QStringLiteral("O'Neil"));
    // The outer quotes belong to the display. A quote inside the value is neither doubled nor
    // escaped, and the value itself comes back without the outer ones.
    QCOMPARE(entries(dlg.lstConditions), QStringList({QStringLiteral("户名='O'Neil'")}));
    dlg.accept();
    QCOMPARE(dlg.Conditions().at(0).value, QStringLiteral("O'Neil"));
  }

  void addWithoutAFieldDoesNothing() {
    SearchDialog dlg(table_, {});
    dlg.lstFields->clearSelection();
    // Clearing the selection leaves the current row as it was; only row -1 takes the current field
    // away.
    dlg.lstFields->setCurrentRow(-1);
    dlg.EditValue->setText(QStringLiteral("x"));
    dlg.btnAdd->click();
    QCOMPARE(dlg.lstConditions->count(), 0);
  }

  void removeTakesTheSelectedConditionAndNeedsOne() {
    SearchDialog dlg(table_, {});
    QVERIFY(!dlg.btnRemove->isEnabled());
    addCondition(dlg, 0, Eq, QStringLiteral("a"));
    addCondition(dlg, 1, Eq, QStringLiteral("b"));
    QVERIFY(dlg.btnRemove->isEnabled());
    dlg.lstConditions->setCurrentRow(0);
    dlg.btnRemove->click();
    QCOMPARE(entries(dlg.lstConditions), QStringList({QStringLiteral("账号='b'")}));
    // The remaining condition has moved up to row 0, so the same row is taken again. That empties
    // the list and disables the button.
    dlg.lstConditions->setCurrentRow(0);
    dlg.btnRemove->click();
    QVERIFY(!dlg.btnRemove->isEnabled());
  }

  void okWithoutConditionsAsksForOneAndStaysOpen() {
    SearchDialog dlg(table_, {});
    // Shown without exec(), so that isVisible() can tell a refused accept() from one that closed
    // the dialog.
    dlg.show();
    dlg.accept();
    QVERIFY(dlg.isVisible());
    QCOMPARE(prompter_->ShownTexts(), QStringList({QStringLiteral("请输入查询条件")}));
    QCOMPARE(prompter_->ShownMessages().at(0).kind, MsgKind::Information);
    dlg.close();
  }

  void cancelKeepsThePreviousConditions() {
    SearchConditions conditions = {{"xEacNam", CompareOp::Equal, QStringLiteral("张三")}};
    const SearchConditions before = conditions;
    whenShown<SearchDialog>([](SearchDialog& dlg) {
      // Something is changed before the cancel; otherwise a dialog that wrote straight into the
      // caller's list would go unnoticed.
      addCondition(dlg, 2, Gt, QStringLiteral("5"));
      dlg.reject();
    });
    QVERIFY(!ShowSearchDialog(table_, conditions));
    QCOMPARE(conditions, before);
  }

  void okRewritesTheConditionsInListOrder() {
    SearchConditions conditions = {{"xEacNam", CompareOp::Equal, QStringLiteral("张三")}};
    whenShown<SearchDialog>([](SearchDialog& dlg) {
      // The stored condition already fills row 0, so this one lands behind it and the caller's
      // list grows from one to two.
      addCondition(dlg, 2, Lt, QStringLiteral("5"));
      dlg.accept();
    });
    QVERIFY(ShowSearchDialog(table_, conditions));
    const SearchConditions expected = {{"xEacNam", CompareOp::Equal, QStringLiteral("张三")},
                                       {"xTrxAmt", CompareOp::Less, QStringLiteral("5")}};
    QCOMPARE(conditions, expected);
  }

  // --- sort ---

  void sortListsHoldNoneThenTheFields() {
    SortDialog dlg(table_, {});
    QCOMPARE(dlg.Heading(), QStringLiteral("排序"));
    for (QComboBox* cb : {dlg.First.field, dlg.Second.field}) {
      // Three fields plus 无 at index 0, which puts 金额, field 2, at index 3.
      QCOMPARE(cb->count(), 4);
      QCOMPARE(cb->itemText(0), QStringLiteral("无"));
      QCOMPARE(cb->itemText(3), QStringLiteral("金额"));
      QCOMPARE(cb->currentIndex(), 0);
    }
    QVERIFY(dlg.First.ascending->isChecked());
    QVERIFY(dlg.Second.ascending->isChecked());
    QCOMPARE(dlg.First.descending->text(), QStringLiteral("降序"));
  }

  void sortOpensOnTheStoredChoice() {
    // Each field name is followed by its descending flag. The second name differs from the table's
    // in case, yet it is found, and Choice() gives the table's spelling.
    const IndexInfo info{"xTrxAmt", true, "XEACNAM", false};
    SortDialog dlg(table_, info);
    QCOMPARE(dlg.First.field->currentText(), QStringLiteral("金额"));
    QVERIFY(dlg.First.descending->isChecked());
    QCOMPARE(dlg.Second.field->currentText(), QStringLiteral("户名"));
    QVERIFY(dlg.Second.ascending->isChecked());
    const IndexInfo expected{"xTrxAmt", true, "xEacNam", false};
    QCOMPARE(dlg.Choice(), expected);
  }

  void noneFirstAndAFieldSecondMeansTheNaturalOrder() {
    IndexInfo info{"xTrxAmt", false, QByteArray(), false};
    whenShown<SortDialog>([](SortDialog& dlg) {
      dlg.First.field->setCurrentIndex(0);
      dlg.Second.field->setCurrentIndex(2);
      dlg.Second.descending->setChecked(true);
      dlg.accept();
    });
    QVERIFY(ShowIndexDialog(table_, info));
    const IndexInfo expected{QByteArray(), false, "xEacNbr", true};
    QCOMPARE(info, expected);
    // Without a first field there is no sort index, even though the second field and its direction
    // were handed back as chosen.
    QVERIFY(!SortIndexOf(table_, info).has_value());
  }

  void sortCancelLeavesTheChoice() {
    IndexInfo info{"xEacNam", true, QByteArray(), false};
    const IndexInfo before = info;
    whenShown<SortDialog>([](SortDialog& dlg) {
      dlg.First.field->setCurrentIndex(3);
      dlg.reject();
    });
    QVERIFY(!ShowIndexDialog(table_, info));
    QCOMPARE(info, before);
  }

 private:
  RecordTable table_;
};

// Supplies main() with a QApplication, which widgets need. The moc file is included below because
// a class with Q_OBJECT is defined in this source file itself.
QTEST_MAIN(SearchDialogTest)
#include "search_dialog_test.moc"
