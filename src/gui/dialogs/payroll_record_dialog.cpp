/*
 * Edits payroll records one after another in a table, through boxes bound to its fields. Start()
 * opens or shows a record and loadRecord() fills the boxes; typing is filtered at once but reaches
 * the table only on 确定. CheckOk then tidies the focused box, stores the boxes, checks the record,
 * posts it and moves on to a new or the next record, so it mostly returns false to keep the dialog
 * open. AmountDelta sums the effect of posted records only, and done() cancels whatever is still
 * pending.
 */
#include "dialogs/payroll_record_dialog.h"

#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

#include "records/batch_record_checks.h"
#include "records/payroll_checks.h"
#include "records/record_table.h"
#include "records/value_checks.h"
#include "text/conversion_error.h"
#include "text/gbk.h"
#include "text/ordal_error.h"
#include "widgets/prompter.h"
#include "widgets/qt_prompter.h"

namespace ordal {

namespace {

// The longest start of the text that fits the field's byte width (the text has a GBK form).
QString fitToWidth(const QString& text, int maxBytes) {
  const GbkString bytes = ToGbk(text);
  // Width counts GBK bytes, not characters: a Chinese character takes two, so a width of 5 holds
  // two of them. A width of zero or less means no limit.
  if (maxBytes <= 0 || bytes.size() <= maxBytes) return text;
  return FromGbk(CutToWidth(bytes, maxBytes));
}

}  // namespace

PayrollRecordDialog::PayrollRecordDialog(RecordTable& table, int mode, int fileKind,
                                         QWidget* parent)
    : DialogBase(parent), Mode(mode), table_(table), fileKind_(fileKind) {
  btnCancel->setText(QStringLiteral("关闭"));
  auto* grid = new QGridLayout(ContentArea());
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setHorizontalSpacing(6);
  grid->setVerticalSpacing(8);
  grid->setColumnMinimumWidth(1, 300);

  editxEacNam = addBox(0, "户名:", "xEacNam", true);
  editxEacNbr = addBox(1, "账号:", "xEacNbr", true);
  editxTrxAmt = addBox(2, "代发代扣金额:", "xTrxAmt", true);
  editxCprAct = addBox(3, "参考号:", "xCprAct", false);
  editxTrxTxt = addBox(4, "交易摘要:", "xTrxTxt", false);
  editxEacBnk = addBox(5, "其他行账户开户行:", "xEacBnk", false);
  editxEacCty = addBox(6, "其他行账户开户地:", "xEacCty", false);
  nameField_ = table_.FieldIndex("xEacNam");
  accountField_ = table_.FieldIndex("xEacNbr");
  amountField_ = table_.FieldIndex("xTrxAmt");
  editxTrxAmt->setAlignment(Qt::AlignRight);
  // Only these two boxes have rules for being left, which eventFilter runs when they lose the
  // focus.
  editxEacNbr->installEventFilter(this);
  editxTrxAmt->installEventFilter(this);

  switch (Mode) {
    case kLaiPanAdd:
      SetHeading(QStringLiteral("增加数据"));
      break;
    case kLaiPanModify:
      SetHeading(QStringLiteral("修改数据"));
      break;
    default:
      SetHeading(QStringLiteral("核对数据"));
      break;
  }
}

// Needs the grid to be the content area's layout already. A field the table lacks has a negative
// index; its box then stays blank and is skipped when storing.
QLineEdit* PayrollRecordDialog::addBox(int row, const char* label, const char* field,
                                       bool required) {
  auto* grid = static_cast<QGridLayout*>(ContentArea()->layout());
  auto* caption = new QLabel(QString::fromUtf8(label), ContentArea());
  auto* edit = new QLineEdit(ContentArea());
  // Skips the field's leading "x", which "editx" already supplies: "xEacNam" gives "editxEacNam".
  edit->setObjectName(QStringLiteral("editx") + QString::fromLatin1(field + 1));
  caption->setBuddy(edit);
  grid->addWidget(caption, row, 0, Qt::AlignRight);
  grid->addWidget(edit, row, 1);
  if (required) {
    auto* mark = new QLabel(QStringLiteral("*"), ContentArea());
    QPalette red = mark->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    mark->setPalette(red);
    grid->addWidget(mark, row, 2);
  }
  const int index = table_.FieldIndex(field);
  bindings_.append({edit, index});
  // textEdited fires for typing but not for setText, so corrections made by the code do not come
  // back into boxEdited.
  connect(edit, &QLineEdit::textEdited, this, [this, edit, index] { boxEdited(edit, index); });
  return edit;
}

void PayrollRecordDialog::Start() {
  atEnd_ = false;
  if (Mode == kLaiPanAdd) {
    table_.Append();
  } else if (Mode == kLaiPanModify) {
    editCurrent();
  } else {
    // The checking mode opens no edit here; the first change to a box does that through
    // editCurrent().
    AmountBefore = table_.IsEmpty() ? Currency() : table_.AsCurrency(amountField_);
  }
  loadRecord();
  editxEacNam->setFocus();
}

void PayrollRecordDialog::editCurrent() {
  // Read before editing starts, since CheckOk subtracts this old amount from the posted one.
  AmountBefore = table_.AsCurrency(amountField_);
  table_.Edit();
}

bool PayrollRecordDialog::pending() const {
  return table_.State() == TableState::Insert || table_.State() == TableState::Edit;
}

void PayrollRecordDialog::loadRecord() {
  loading_ = true;
  for (const Binding& b : bindings_) {
    // A pending record is read even if the table counts as empty, which covers the first one being
    // appended.
    b.edit->setText(b.field >= 0 && (pending() || !table_.IsEmpty())
                        ? FromGbk(table_.AsText(b.field))
                        : QString());
  }
  loading_ = false;
}

void PayrollRecordDialog::boxEdited(QLineEdit* edit, int field) {
  if (loading_ || field < 0) return;
  const FieldDef& def = table_.Field(field);
  // What the files cannot hold is refused as it comes, and the person is told what.
  const FilteredText encodable = DropWithoutGbkForm(edit->text(), edit->cursorPosition());
  // Characters without a GBK form must be gone before this, because fitToWidth converts the whole
  // text.
  const QString fitted =
      def.type == FieldType::Text ? fitToWidth(encodable.text, def.size) : encodable.text;
  if (fitted != edit->text()) {
    edit->setText(fitted);
    // setText puts the cursor at the end, so it is set back, but no further than the shortened
    // text reaches.
    edit->setCursorPosition(std::min<int>(encodable.caret, int(fitted.size())));
  }
  if (!encodable.refused.isEmpty()) {
    CurrentPrompter().MsgBox(RefusedCharactersMessage(encodable.refused), MsgKind::Warning,
                             MsgButtons::Ok);
  }
  // Changing a value of the record on show starts editing it, as a bound box does.
  if (!pending() && !table_.IsEmpty()) editCurrent();
}

bool PayrollRecordDialog::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusOut) {
    if (watched == editxEacNbr) editxEacNbrExit();
    if (watched == editxTrxAmt) editxTrxAmtExit();
  }
  // The event is still passed on, so the box handles its own loss of focus as usual.
  return DialogBase::eventFilter(watched, event);
}

void PayrollRecordDialog::editxEacNbrExit() {
  const std::optional<GbkString> account = TryToGbk(editxEacNbr->text());
  if (!account) return;
  const QString cleaned = FromGbk(CleanAccount(*account));
  // An unchanged account returns here, so merely passing through the box does not start an edit.
  if (cleaned == editxEacNbr->text()) return;
  editxEacNbr->setText(cleaned);
  if (!pending() && !table_.IsEmpty()) editCurrent();
}

void PayrollRecordDialog::editxTrxAmtExit() {
  const AmountReading amount = ReadAmountText(editxTrxAmt->text());
  // A text that is no amount stays as typed; 确定 refuses it.
  if (!amount.ok) return;
  const QString rounded = QString::fromLatin1(amount.amount.ToText());
  if (rounded == editxTrxAmt->text()) return;
  editxTrxAmt->setText(rounded);
  if (!pending() && !table_.IsEmpty()) editCurrent();
}

// Writes the boxes into the pending record and stops at the first refused value. Fields before it
// are already set, but nothing is posted, so the person can correct the box and press 确定 again.
bool PayrollRecordDialog::storeRecord() {
  for (const Binding& b : bindings_) {
    if (b.field < 0) continue;
    try {
      // A blank amount skips the parsing and is stored as text like the other fields.
      if (b.field == amountField_ && !TrimText(b.edit->text()).isEmpty()) {
        // The amount as people write it ("1,000", "￥1,200.00"), rounded once to the cent.
        const AmountReading amount = ReadAmountText(b.edit->text());
        // Caught just below, so a bad amount is reported and focused the same way as a value the
        // table refuses.
        if (!amount.ok) throw ConversionError(NotAnAmountMessage(TrimText(b.edit->text())));
        table_.SetAsCurrency(b.field, amount.amount);
        continue;
      }
      table_.SetAsText(b.field, ToGbk(b.edit->text()));
    } catch (const OrdalError& e) {
      CurrentPrompter().MsgBox(e.message(), MsgKind::Error, MsgButtons::Ok);
      b.edit->setFocus();
      return false;
    }
  }
  return true;
}

bool PayrollRecordDialog::CheckOk() {
  // 确定 leaves the box that has the focus first.
  if (focusWidget() == editxEacNbr) editxEacNbrExit();
  if (focusWidget() == editxTrxAmt) editxTrxAmtExit();
  // With no record opened for editing there is nothing to store, and the dialog stays open.
  if (!pending()) return false;
  if (!storeRecord()) return false;

  // Taken from the table after storing, so the check sees the values as the fields hold them.
  PayrollRecordInput record{table_.AsText(nameField_), table_.AsText(accountField_),
                            table_.AsCurrency(amountField_)};
  const RecordCheck check = CheckLaiPanRecord(record, fileKind_);
  // The name goes back to the table and its box before the verdict is looked at, so both show the
  // checked form even when the record is refused.
  table_.SetAsText(nameField_, record.Name);
  editxEacNam->setText(FromGbk(record.Name));
  QLineEdit* focus = check.Control == LaiPanControl::EacNam   ? editxEacNam
                     : check.Control == LaiPanControl::EacNbr ? editxEacNbr
                                                              : editxTrxAmt;
  if (check.Verdict == RecordVerdict::Refused) {
    CurrentPrompter().MsgBox(check.Message, MsgKind::Information, MsgButtons::Ok);
    focus->setFocus();
    return false;
  }
  // Yes means going back to the box; any other answer accepts the account and goes on to post.
  if (check.Verdict == RecordVerdict::AskNonDigitAccount &&
      CurrentPrompter().MsgBox(check.Message, MsgKind::Question, MsgButtons::YesNo) ==
          MsgResult::Yes) {
    focus->setFocus();
    return false;
  }

  // Read while this record is still current, before Append or Next moves away from it.
  const Currency posted = table_.AsCurrency(amountField_);
  table_.Post();
  Changed = true;
  if (Mode == kLaiPanAdd) {
    AmountDelta += posted;
    table_.Append();
    loadRecord();
    editxEacNam->setFocus();
    return false;
  }
  // Only the difference counts: changing 100 to 120 adds 20. editCurrent() renews AmountBefore, so
  // posting the same record again adds just the further change.
  AmountDelta += posted - AmountBefore;
  // With three records, 确定 on row 2 posts, sets atEnd_ and reopens that row; the following one
  // posts again and closes here.
  if (atEnd_) return true;
  // On the last record the walk finds no next one: it stays, and the next 确定 closes.
  if (table_.CurrentRow() >= table_.RecordCount() - 1)
    atEnd_ = true;
  else
    table_.Next();
  editCurrent();
  loadRecord();
  editxEacNam->setFocus();
  return false;
}

// Qt ends accepting and rejecting alike here, so the blank record opened after the last addition
// is dropped however the dialog closes.
void PayrollRecordDialog::done(int result) {
  if (pending()) table_.Cancel();
  DialogBase::done(result);
}

PayrollRecordDialogResult ShowLaiPanDialog(RecordTable& table, int mode, int fileKind) {
  PayrollRecordDialog dialog(table, mode, fileKind, DialogOwner());
  // Must come before exec(), as it opens the record and fills the boxes.
  dialog.Start();
  dialog.exec();
  return {dialog.Changed, dialog.AmountDelta};
}

}  // namespace ordal
