/*
 * Asks for confirmation before a payroll batch is saved: the agreement key typed again, whether to
 * keep the sorted order, and an optional count and amount for the batch to match.
 * ShowLaiPanSaveDialog builds the dialog from the caller's PayrollSaveInfo and writes the answers
 * back only after it was accepted. CheckOk tells a blank optional box from one that holds
 * unreadable text, a difference ExpectedCount and ExpectedAmount cannot report by themselves. The
 * two readers work on the boxes as they stand, so their results can be relied on only once CheckOk
 * has passed.
 */
#include "dialogs/payroll_save_dialog.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

#include "records/value_checks.h"
#include "text/gbk.h"
#include "widgets/prompter.h"
#include "widgets/qt_prompter.h"

namespace ordal {

PayrollSaveDialog::PayrollSaveDialog(const PayrollSaveInfo& info, QWidget* parent)
    : DialogBase(parent), key_(info.Key) {
  SetHeading(QStringLiteral("来盘保存"));
  auto* grid = new QGridLayout(ContentArea());
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setHorizontalSpacing(8);
  grid->setVerticalSpacing(10);

  lblKey = new QLabel(QStringLiteral("请再次输入密钥:"), ContentArea());
  EditKey = new QLineEdit(ContentArea());
  EditKey->setObjectName(QStringLiteral("EditKey"));
  // Only the display is masked; text() still returns the characters typed, and CheckOk compares
  // those.
  EditKey->setEchoMode(QLineEdit::Password);
  EditKey->setMinimumWidth(180);
  lblKey->setBuddy(EditKey);
  cbIndex = new QCheckBox(QStringLiteral("按排序后顺序保存"), ContentArea());
  cbIndex->setObjectName(QStringLiteral("cbIndex"));
  grid->addWidget(lblKey, 0, 0);
  grid->addWidget(EditKey, 0, 1);
  grid->addWidget(cbIndex, 1, 0, 1, 2);
  // The HR system's summary, when the clerk has one: a batch that adds up otherwise is not saved.
  auto* lblCount = new QLabel(QStringLiteral("应发笔数:"), ContentArea());
  EditCount = new QLineEdit(ContentArea());
  EditCount->setObjectName(QStringLiteral("EditCount"));
  EditCount->setPlaceholderText(QStringLiteral("可不填"));
  lblCount->setBuddy(EditCount);
  auto* lblAmount = new QLabel(QStringLiteral("应发金额:"), ContentArea());
  EditAmount = new QLineEdit(ContentArea());
  EditAmount->setObjectName(QStringLiteral("EditAmount"));
  EditAmount->setPlaceholderText(QStringLiteral("可不填"));
  lblAmount->setBuddy(EditAmount);
  grid->addWidget(lblCount, 2, 0);
  grid->addWidget(EditCount, 2, 1);
  grid->addWidget(lblAmount, 3, 0);
  grid->addWidget(EditAmount, 3, 1);

  // The key box and its label are enabled only when there is a key to repeat. CheckOk makes its
  // comparison either way, with the text of a disabled box when there is none.
  const bool hasKey = !key_.isEmpty();
  lblKey->setEnabled(hasKey);
  EditKey->setEnabled(hasKey);
  cbIndex->setEnabled(info.IsSorted);
  // A sorted table starts with its order kept. An unsorted one leaves the box unchecked and
  // disabled, so SaveSorted comes back false without a special case in ShowLaiPanSaveDialog.
  cbIndex->setChecked(info.IsSorted);
  if (hasKey)
    EditKey->setFocus();
  else
    cbIndex->setFocus();
}

void PayrollSaveDialog::keyPressEvent(QKeyEvent* event) {
  const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  // Enter on the number pad carries KeypadModifier, which is masked out so that both Enter keys
  // count as plain. Ctrl+Enter or Shift+Enter still goes to the base class, as does Enter while
  // another kind of widget has the focus.
  if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier &&
      qobject_cast<QCheckBox*>(focusWidget()) != nullptr) {
    event->accept();
    btnOk->click();
    return;
  }
  DialogBase::keyPressEvent(event);
}

bool PayrollSaveDialog::CheckOk() {
  // Keys are GBK byte strings; an entry without a GBK form matches none.
  const std::optional<GbkString> typed = TryToGbk(EditKey->text());
  // The typed text is compared untrimmed, so an extra space before or after the key makes it a
  // mismatch. On failure the box is focused with its text selected, and the next keystroke
  // replaces the entry.
  if (!typed || *typed != key_) {
    CurrentPrompter().MsgBox(QStringLiteral("密钥输入错误！"), MsgKind::Error, MsgButtons::Ok);
    EditKey->setFocus();
    EditKey->selectAll();
    return false;
  }
  // Blank is allowed and means no expected count. Only text that is there but gives no count is
  // refused, since ExpectedCount would otherwise return nullopt and the typed figure would be
  // dropped in silence. The amount below follows the same rule.
  if (!TrimText(EditCount->text()).isEmpty() && !ExpectedCount()) {
    CurrentPrompter().MsgBox(QStringLiteral("应发笔数应为不小于0的整数."), MsgKind::Error,
                             MsgButtons::Ok);
    EditCount->setFocus();
    return false;
  }
  if (!TrimText(EditAmount->text()).isEmpty() && !ExpectedAmount()) {
    CurrentPrompter().MsgBox(NotAnAmountMessage(TrimText(EditAmount->text())), MsgKind::Error,
                             MsgButtons::Ok);
    EditAmount->setFocus();
    return false;
  }
  return true;
}

std::optional<int> PayrollSaveDialog::ExpectedCount() const {
  bool ok = false;
  // toInt takes whole numbers within the range of int: "12" gives 12 and "0" is accepted, while
  // "12.5", "1,200" and a number too large for int clear ok. A negative number parses but is
  // turned down on the next line.
  const int count = TrimText(EditCount->text()).toInt(&ok);
  if (!ok || count < 0) return std::nullopt;
  return count;
}

std::optional<Currency> PayrollSaveDialog::ExpectedAmount() const {
  const AmountReading reading = ReadAmountText(EditAmount->text());
  if (!reading.ok) return std::nullopt;
  return reading.amount;
}

bool ShowLaiPanSaveDialog(PayrollSaveInfo& info) {
  PayrollSaveDialog dialog(info, DialogOwner());
  if (dialog.exec() != QDialog::Accepted) return false;
  // Reached only after acceptance, so a cancelled dialog leaves info as the caller filled it. An
  // optional box left blank resets its field to nullopt, even if info came in with a value.
  info.SaveSorted = dialog.cbIndex->isChecked();
  info.ExpectedCount = dialog.ExpectedCount();
  info.ExpectedAmount = dialog.ExpectedAmount();
  return true;
}

}  // namespace ordal
