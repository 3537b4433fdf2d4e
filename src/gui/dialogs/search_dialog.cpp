/*
 * Lets the clerk build a list of search conditions on a table's fields. The constructor copies the
 * caller's conditions into working_, and the add and remove buttons change that copy, with
 * showConditions redrawing the visible list after each change. CheckOk copies working_ to
 * accepted_, which ShowSearchDialog hands back to the caller, so cancelling leaves the caller's
 * conditions untouched. Rows of lstConditions match indexes of working_, and rows of lstFields
 * match field numbers of the table; the handlers depend on both. The table is held by reference
 * and must outlive the dialog.
 */
#include "dialogs/search_dialog.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "widgets/prompter.h"
#include "widgets/qt_prompter.h"

namespace ordal {

namespace {
// The position in this array is also the button's id in operators_. The order must agree with
// OperatorButtons in the header, and the button loop's bound of 6 with the number of entries.
constexpr CompareOp kOperators[] = {CompareOp::Equal,        CompareOp::NotEqual,
                                    CompareOp::Greater,      CompareOp::Less,
                                    CompareOp::GreaterEqual, CompareOp::LessEqual};
}  // namespace

SearchDialog::SearchDialog(const RecordTable& table, const SearchConditions& conditions,
                           QWidget* parent)
    : DialogBase(parent), table_(table) {
  // Conditions on fields this table lacks (made on the other page of a return window) are
  // not shown; 确定 leaves them out, 取消 keeps them.
  for (const SearchCondition& c : conditions) {
    // The name is taken from the table rather than from the condition passed in. addCondition
    // takes its names from the same place, so its comparison by name also finds the conditions
    // loaded here.
    const int field = table.FieldIndex(c.field);
    if (field >= 0) working_.push_back(SearchCondition{table.Field(field).name, c.op, c.value});
  }
  setObjectName(QStringLiteral("DlgSearch"));
  SetHeading(QStringLiteral("查找定位"));

  lstFields = new QListWidget(ContentArea());
  lstFields->setObjectName(QStringLiteral("lstFields"));
  // One row per field, titles only, in table order. addCondition turns the row back into a field
  // number, so sorting or filtering this list would attach conditions to the wrong fields.
  for (int i = 0; i < table.FieldCount(); ++i) lstFields->addItem(table.Field(i).title);
  lstFields->setFixedSize(170, 200);

  operators_ = new QButtonGroup(this);
  operators_->setExclusive(true);
  auto* operatorRow = new QHBoxLayout;
  operatorRow->setSpacing(2);
  for (int i = 0; i < 6; ++i) {
    auto* b = new QToolButton(ContentArea());
    b->setText(OperatorText(kOperators[i]));
    b->setCheckable(true);
    b->setAutoRaise(false);
    b->setFixedSize(26, 24);
    operators_->addButton(b, i);
    OperatorButtons << b;
    operatorRow->addWidget(b);
  }
  operatorRow->addStretch(1);
  // An operator is down from the start, and the exclusive group keeps one down from then on.
  OperatorButtons.first()->setChecked(true);

  EditValue = new QLineEdit(ContentArea());
  EditValue->setObjectName(QStringLiteral("EditValue"));
  EditValue->setFixedWidth(170);

  btnAdd = new QToolButton(ContentArea());
  btnAdd->setObjectName(QStringLiteral("btnAdd"));
  btnAdd->setText(QStringLiteral(">"));
  btnAdd->setToolTip(QStringLiteral("增加查询条件"));
  btnAdd->setFixedSize(30, 26);
  btnRemove = new QToolButton(ContentArea());
  btnRemove->setObjectName(QStringLiteral("btnRemove"));
  btnRemove->setText(QStringLiteral("<"));
  btnRemove->setToolTip(QStringLiteral("减少查询条件"));
  btnRemove->setFixedSize(30, 26);
  connect(btnAdd, &QToolButton::clicked, this, &SearchDialog::addCondition);
  connect(btnRemove, &QToolButton::clicked, this, &SearchDialog::removeCondition);

  lstConditions = new QListWidget(ContentArea());
  lstConditions->setObjectName(QStringLiteral("lstConditions"));
  lstConditions->setFixedSize(220, 258);

  auto* left = new QVBoxLayout;
  left->addWidget(new QLabel(QStringLiteral("列:"), ContentArea()));
  left->addWidget(lstFields);
  left->addLayout(operatorRow);
  left->addWidget(EditValue);
  auto* middle = new QVBoxLayout;
  middle->addStretch(1);
  middle->addWidget(btnAdd);
  middle->addWidget(btnRemove);
  middle->addStretch(1);
  auto* right = new QVBoxLayout;
  right->addWidget(new QLabel(QStringLiteral("查询条件:"), ContentArea()));
  right->addWidget(lstConditions);
  right->addStretch(1);
  auto* row = new QHBoxLayout(ContentArea());
  row->setContentsMargins(0, 0, 0, 0);
  row->addLayout(left);
  row->addLayout(middle);
  row->addLayout(right);

  // Called once the list and btnRemove exist, because it fills the one and enables or disables the
  // other.
  showConditions();
  if (lstFields->count() > 0) lstFields->setCurrentRow(0);
}

CompareOp SearchDialog::SelectedOperator() const {
  const int id = operators_->checkedId();
  // checkedId is -1 when no button is down, which would index before the array; Equal stands in
  // for that case.
  return id >= 0 ? kOperators[id] : CompareOp::Equal;
}

QString SearchDialog::entryText(const SearchCondition& condition) const {
  const int field = table_.FieldIndex(condition.field);
  // A condition's field name is looked up for its title. An unknown field gives an empty title
  // instead of reading the table at -1.
  return (field >= 0 ? table_.Field(field).title : QString()) + condition.Line();
}

void SearchDialog::showConditions() {
  // Read before clear(), which drops the current row. The row number is restored, not the
  // condition: after removing row 1 of three, row 1 is current again and now shows the former
  // third condition. After removing the last row the number is out of range and no row is selected
  // here.
  const int selected = lstConditions->currentRow();
  lstConditions->clear();
  for (const SearchCondition& c : working_) lstConditions->addItem(entryText(c));
  if (selected >= 0 && selected < lstConditions->count()) lstConditions->setCurrentRow(selected);
  btnRemove->setEnabled(!working_.empty());
}

void SearchDialog::addCondition() {
  const QListWidgetItem* item = lstFields->currentItem();
  // In a list widget an item can be current without being selected, for instance after it was
  // deselected. Requiring both keeps the button from adding a field that is not highlighted.
  if (item == nullptr || !item->isSelected()) return;
  // The value goes in exactly as typed, without trimming or checking against the field, and an
  // empty value is accepted too.
  const SearchCondition condition{table_.Field(lstFields->row(item)).name, SelectedOperator(),
                                  EditValue->text()};
  PutCondition(working_, condition);
  showConditions();
  // showConditions has restored the old row number, which may belong to another field. The
  // selection moves to the condition just put in, found by its field name.
  for (size_t i = 0; i < working_.size(); ++i)
    if (working_[i].field == condition.field) lstConditions->setCurrentRow(int(i));
}

void SearchDialog::removeCondition() {
  const int row = lstConditions->currentRow();
  // The row indexes working_ directly; -1, meaning no row is current, must not reach the erase.
  if (row < 0 || row >= int(working_.size())) return;
  working_.erase(working_.begin() + row);
  showConditions();
}

bool SearchDialog::CheckOk() {
  // An empty list cannot be confirmed, so this dialog never returns an empty set as accepted.
  // Someone who removed every condition can only cancel, and the caller then keeps the earlier
  // ones.
  if (working_.empty()) {
    CurrentPrompter().MsgBox(QStringLiteral("请输入查询条件"), MsgKind::Information,
                             MsgButtons::Ok);
    return false;
  }
  // accepted_ is set here and nowhere else; until OK passes, Conditions() returns an empty list.
  accepted_ = working_;
  return true;
}

bool ShowSearchDialog(RecordTable& table, SearchConditions& conditions) {
  SearchDialog dialog(table, conditions, DialogOwner());
  if (dialog.exec() != QDialog::Accepted) return false;
  conditions = dialog.Conditions();
  return true;
}

}  // namespace ordal
