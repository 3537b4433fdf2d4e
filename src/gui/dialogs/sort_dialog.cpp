/*
 * Lets the clerk choose up to two sort columns and a direction for each. Both columns use the same
 * group of controls, built by sortGroup and preset by showKey from the caller's IndexInfo. Combo
 * entries are shifted by one against field numbers to make room for "无"; entryOf and fieldOf
 * convert between the two and must stay each other's inverse. Choice reads the controls back, and
 * ShowIndexDialog copies that into the caller's info only when the dialog was accepted.
 */
#include "dialogs/sort_dialog.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QVBoxLayout>

#include "widgets/qt_prompter.h"

namespace ordal {

namespace {

// Creates the controls for one sort column and stores their pointers in key, through which showKey
// and Choice reach them later. The widgets belong to the returned box, and the box to parent.
QGroupBox* sortGroup(const QString& title, const RecordTable& table, QWidget* parent,
                     SortDialog::Key& key) {
  auto* box = new QGroupBox(title, parent);
  auto* pick = key.field = new QComboBox(box);
  pick->addItem(QStringLiteral("无"));
  for (int i = 0; i < table.FieldCount(); ++i) pick->addItem(table.Field(i).title);
  pick->setMinimumWidth(170);
  auto* asc = key.ascending = new QRadioButton(QStringLiteral("升序"), box);
  auto* desc = key.descending = new QRadioButton(QStringLiteral("降序"), box);
  // Each box has its own button group, so choosing a direction for one column leaves the other
  // column's direction alone.
  auto* group = new QButtonGroup(box);
  group->addButton(asc);
  group->addButton(desc);
  asc->setChecked(true);
  auto* directions = new QHBoxLayout;
  directions->addWidget(asc);
  directions->addWidget(desc);
  directions->addStretch(1);
  auto* layout = new QVBoxLayout(box);
  layout->addWidget(pick);
  layout->addLayout(directions);
  return box;
}

// "无" is entry 0; field i is entry i + 1.
int entryOf(const RecordTable& table, const QByteArray& fieldName) {
  // Field 2 becomes entry 3. An empty name, or a field this table does not have, falls back to
  // "无", so a sort remembered from another table does not select a wrong column.
  if (fieldName.isEmpty()) return 0;
  const int field = table.FieldIndex(fieldName);
  return field < 0 ? 0 : field + 1;
}

QByteArray fieldOf(const RecordTable& table, int entry) {
  // Entry 3 gives the name of field 2. Entry 0, the -1 of a combo box without a selection, and
  // anything past the last field give an empty name, which means no sort column.
  return entry <= 0 || entry > table.FieldCount() ? QByteArray() : table.Field(entry - 1).name;
}

void showKey(const SortDialog::Key& key, const RecordTable& table, const QByteArray& fieldName,
             bool descending) {
  // Expects the combo box to be filled already, since an index can only be selected once its entry
  // exists. Checking one radio button below releases the other through their group.
  key.field->setCurrentIndex(entryOf(table, fieldName));
  (descending ? key.descending : key.ascending)->setChecked(true);
}

}  // namespace

SortDialog::SortDialog(const RecordTable& table, const IndexInfo& info, QWidget* parent)
    : DialogBase(parent), table_(table) {
  setObjectName(QStringLiteral("DlgIndex"));
  SetHeading(QStringLiteral("排序"));
  QGroupBox* first = sortGroup(QStringLiteral("首列"), table, ContentArea(), First);
  QGroupBox* second = sortGroup(QStringLiteral("次列"), table, ContentArea(), Second);
  First.field->setObjectName(QStringLiteral("cbFirst"));
  Second.field->setObjectName(QStringLiteral("cbSecond"));
  auto* layout = new QVBoxLayout(ContentArea());
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(first);
  layout->addWidget(second);

  // Comes after both sortGroup calls, which set the control pointers; before them First and Second
  // hold null.
  showKey(First, table, info.FirstField, info.FirstDescending);
  showKey(Second, table, info.SecondField, info.SecondDescending);
}

// The two columns are reported independently, as they stand. A direction is filled in even where
// the column is "无", and nothing here stops both from naming the same field or only the second
// from being set.
IndexInfo SortDialog::Choice() const {
  IndexInfo info;
  info.FirstField = fieldOf(table_, First.field->currentIndex());
  info.FirstDescending = First.descending->isChecked();
  info.SecondField = fieldOf(table_, Second.field->currentIndex());
  info.SecondDescending = Second.descending->isChecked();
  return info;
}

bool ShowIndexDialog(RecordTable& table, IndexInfo& info) {
  SortDialog dialog(table, info, DialogOwner());
  if (dialog.exec() != QDialog::Accepted) return false;
  info = dialog.Choice();
  return true;
}

}  // namespace ordal
