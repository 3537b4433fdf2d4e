/*
 * Edits agreements on two pages, payroll and withholding, that share one edit panel. Changes go to
 * an AgreementEditor, and the lists are then updated from its rows; saving happens in apply, which
 * CheckOk and CheckCancel call. A row's position in a list is also its index in the editor, so
 * both must change together and keep the same order. Selecting a row or changing the page leads to
 * RefreshEditPanel, which refills the boxes. When the registry changed elsewhere, a new editor
 * replaces the old one and the pending edits are dropped.
 */
#include "dialogs/agreement_dialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "registry/agreement_row.h"
#include "text/gbk.h"
#include "text/ordal_error.h"
#include "widgets/prompter.h"
#include "widgets/qt_prompter.h"

namespace ordal {

namespace {

constexpr int kColumnWidths[] = {100, 200, 80};

// Page 1 is withholding; another index, even the -1 of a tab widget without a current page, counts
// as payroll.
int KindOfPage(int page) { return page == 1 ? kAgreementWithholding : kAgreementPayroll; }

// The key column gets the row's Stars, so the key itself does not appear in the list. Columns
// follow the header order set in makeList.
void ShowRow(QTreeWidgetItem* item, const AgreementRow& row) {
  item->setText(0, FromGbk(row.Number));
  item->setText(1, FromGbk(row.Description));
  item->setText(2, FromGbk(row.Stars));
}

QTreeWidgetItem* NewItem(const AgreementRow& row) {
  auto* item = new QTreeWidgetItem;
  ShowRow(item, row);
  return item;
}

}  // namespace

// The dialog keeps a reference to the registry, which must outlive it. The editor is made first
// because fillList reads its rows, and the panel exists before the lists are filled because a
// selection signal leads to RefreshEditPanel, which uses the panel's boxes and buttons.
AgreementDialog::AgreementDialog(AgreementRegistry& registry, QWidget* parent)
    : DialogBase(parent),
      registry_(registry),
      editor_(std::make_unique<AgreementEditor>(registry)) {
  SetHeading(QStringLiteral("协议号维护"));
  btnOk->setText(QStringLiteral("保存"));
  btnCancel->setText(QStringLiteral("关闭"));

  auto* layout = new QVBoxLayout(ContentArea());
  layout->setContentsMargins(0, 0, 0, 0);
  PageControl1 = new QTabWidget(ContentArea());
  PageControl1->setObjectName(QStringLiteral("PageControl1"));
  const QString captions[] = {QStringLiteral("代发协议"), QStringLiteral("代扣协议")};
  QTreeWidget** lists[] = {&ListView1, &ListView2};
  const char* names[] = {"ListView1", "ListView2"};
  for (int page = 0; page < 2; ++page) {
    auto* sheet = new QWidget(PageControl1);
    pageLayouts_[page] = new QVBoxLayout(sheet);
    pageLayouts_[page]->setContentsMargins(6, 6, 6, 6);
    *lists[page] = makeList(sheet, names[page]);
    pageLayouts_[page]->addWidget(*lists[page], 1);
    PageControl1->addTab(sheet, captions[page]);
  }
  layout->addWidget(PageControl1);
  EditPanel = makeEditPanel();
  // The single panel starts below the first list; PageControl1Change moves it from page to page.
  pageLayouts_[0]->addWidget(EditPanel);

  fillList(kAgreementPayroll);
  fillList(kAgreementWithholding);
  PageControl1->setCurrentIndex(0);
  // Connected after the tabs are added: adding the first tab already emits currentChanged, and the
  // slot would then use a panel that does not exist yet.
  connect(PageControl1, &QTabWidget::currentChanged, this, &AgreementDialog::PageControl1Change);
  RefreshEditPanel();
  EditCnvNbr->setFocus();
}

AgreementDialog::~AgreementDialog() = default;

QTreeWidget* AgreementDialog::makeList(QWidget* page, const char* name) {
  auto* list = new QTreeWidget(page);
  list->setObjectName(QLatin1String(name));
  list->setColumnCount(3);
  list->setHeaderLabels(
      {QStringLiteral("协议号"), QStringLiteral("协议说明"), QStringLiteral("协议密钥")});
  for (int column = 0; column < 3; ++column) list->setColumnWidth(column, kColumnWidths[column]);
  list->header()->setStretchLastSection(false);
  list->setRootIsDecorated(false);
  list->setItemsExpandable(false);
  list->setUniformRowHeights(true);
  list->setAllColumnsShowFocus(true);
  list->setSelectionMode(QAbstractItemView::SingleSelection);
  list->setSelectionBehavior(QAbstractItemView::SelectRows);
  list->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Both lists report to the same slot, which asks for the active page's list itself.
  connect(list, &QTreeWidget::itemSelectionChanged, this, &AgreementDialog::RefreshEditPanel);
  return list;
}

QWidget* AgreementDialog::makeEditPanel() {
  auto* panel = new QWidget(this);
  panel->setObjectName(QStringLiteral("EditPanel"));
  auto* grid = new QGridLayout(panel);
  grid->setContentsMargins(0, 6, 0, 0);
  grid->setHorizontalSpacing(6);
  grid->setVerticalSpacing(6);

  auto edit = [panel](const char* name, int maxLength, bool secret) {
    auto* box = new QLineEdit(panel);
    box->setObjectName(QLatin1String(name));
    // A length of 0 means no limit of ours; passed on to setMaxLength it would let nothing be
    // typed.
    if (maxLength > 0) box->setMaxLength(maxLength);
    if (secret) box->setEchoMode(QLineEdit::Password);
    return box;
  };
  auto label = [panel](const QString& text, QLineEdit* buddy) {
    auto* l = new QLabel(text, panel);
    l->setBuddy(buddy);
    return l;
  };
  EditCnvNbr = edit("EditCnvNbr", 0, false);
  EditCnvNam = edit("EditCnvNam", kMaxDescriptionChars, false);
  EditKey = edit("EditKey", kMaxKeyBytes, true);
  EditKey2 = edit("EditKey2", kMaxKeyBytes, true);
  grid->addWidget(label(QStringLiteral("协议号:"), EditCnvNbr), 0, 0);
  grid->addWidget(EditCnvNbr, 0, 1);
  grid->addWidget(label(QStringLiteral("协议说明:"), EditCnvNam), 0, 2);
  grid->addWidget(EditCnvNam, 0, 3, 1, 2);
  grid->addWidget(label(QStringLiteral("协议密钥:"), EditKey), 1, 0);
  grid->addWidget(EditKey, 1, 1);
  grid->addWidget(label(QStringLiteral("密钥确认:"), EditKey2), 1, 2);
  grid->addWidget(EditKey2, 1, 3);
  grid->addWidget(new QLabel(QStringLiteral("( 密钥两端的空格会被过滤掉 )"), panel), 1, 4);
  grid->setColumnStretch(1, 1);
  grid->setColumnStretch(3, 1);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  auto button = [panel, buttons](const QString& caption, const char* name) {
    QPushButton* b = NewButton(caption, name, panel);
    buttons->addWidget(b);
    return b;
  };
  btnReplace = button(QStringLiteral("替换"), "btnReplace");
  btnAdd = button(QStringLiteral("新增"), "btnAdd");
  btnDelete = button(QStringLiteral("删除"), "btnDelete");
  grid->addLayout(buttons, 2, 0, 1, 5);
  connect(btnReplace, &QPushButton::clicked, this, &AgreementDialog::btnReplaceClick);
  connect(btnAdd, &QPushButton::clicked, this, &AgreementDialog::btnAddClick);
  connect(btnDelete, &QPushButton::clicked, this, &AgreementDialog::btnDeleteClick);
  return panel;
}

int AgreementDialog::ActiveKind() const { return KindOfPage(PageControl1->currentIndex()); }

QTreeWidget* AgreementDialog::ListOf(int kind) const {
  return kind == kAgreementWithholding ? ListView2 : ListView1;
}

// Adds the items in the editor's order, which selectedRow relies on when its list position is used
// as an editor row.
void AgreementDialog::fillList(int kind) {
  QTreeWidget* list = ListOf(kind);
  list->setUpdatesEnabled(false);
  list->clear();
  for (const EditorRow& row : editor_->Rows(kind)) list->addTopLevelItem(NewItem(row.Row));
  list->setUpdatesEnabled(true);
}

// Gives -1 when nothing is selected. Single selection makes the first selected item the whole
// selection.
int AgreementDialog::selectedRow(int kind) const {
  const QList<QTreeWidgetItem*> selected = ListOf(kind)->selectedItems();
  return selected.isEmpty() ? -1 : ListOf(kind)->indexOfTopLevelItem(selected.first());
}

// Sets the panel from the active page's selection. Without a selected row, replacing and deleting
// are disabled and the boxes emptied, while adding stays possible. With one, both key boxes get
// the stored key, so changing just the description needs no retyping of the key.
void AgreementDialog::RefreshEditPanel() {
  const int kind = ActiveKind();
  const int row = selectedRow(kind);
  btnReplace->setEnabled(row >= 0);
  btnDelete->setEnabled(row >= 0);
  if (row < 0) {
    for (QLineEdit* box : {EditCnvNbr, EditCnvNam, EditKey, EditKey2}) box->clear();
    return;
  }
  const AgreementRow& shown = editor_->Rows(kind).at(row).Row;
  EditCnvNbr->setText(FromGbk(shown.Number));
  EditCnvNam->setText(FromGbk(shown.Description));
  EditKey->setText(FromGbk(shown.Key));
  EditKey2->setText(FromGbk(shown.Key));
}

// Carries the column widths over, so a column the person resized looks the same on both pages,
// then moves the panel. shownPage_ must name the page being left until the panel is out of its
// layout.
void AgreementDialog::PageControl1Change(int page) {
  QTreeWidget* left = ListOf(KindOfPage(shownPage_));
  QTreeWidget* entered = ListOf(KindOfPage(page));
  if (left != entered) {
    for (int column = 0; column < 3; ++column) {
      entered->setColumnWidth(column, left->columnWidth(column));
    }
  }
  pageLayouts_[shownPage_]->removeWidget(EditPanel);
  pageLayouts_[page]->addWidget(EditPanel);
  // The move gives the panel a new parent, and a widget whose parent changes is hidden until it is
  // shown again.
  EditPanel->show();
  shownPage_ = page;
  RefreshEditPanel();
}

AgreementEntry AgreementDialog::entry() const {
  return {EditCnvNbr->text(), EditCnvNam->text(), EditKey->text(), EditKey2->text()};
}

// Puts the focus on the box to correct; a refusal about neither number nor description goes to the
// first key box.
void AgreementDialog::refuse(const EntryRefusal& refusal) {
  CurrentPrompter().MsgBox(refusal.Message, MsgKind::Information, MsgButtons::Ok);
  QLineEdit* box = refusal.Field == EntryField::Number        ? EditCnvNbr
                   : refusal.Field == EntryField::Description ? EditCnvNam
                                                              : EditKey;
  box->setFocus();
}

void AgreementDialog::btnAddClick() {
  const int kind = ActiveKind();
  if (const std::optional<EntryRefusal> refusal = editor_->Add(kind, entry())) {
    refuse(*refusal);
    return;
  }
  QTreeWidget* list = ListOf(kind);
  // The editor adds at the end, so its last row is the new one and the item is appended at the
  // same position. A refusal returns before the list is touched, which keeps the two in step.
  list->addTopLevelItem(NewItem(editor_->Rows(kind).last().Row));
  // The new row gets the list's focus mark; the selection stays where it was.
  const QModelIndex added = list->model()->index(list->topLevelItemCount() - 1, 0);
  list->selectionModel()->setCurrentIndex(added, QItemSelectionModel::NoUpdate);
  list->scrollTo(added);
}

void AgreementDialog::btnReplaceClick() {
  const int kind = ActiveKind();
  const int row = selectedRow(kind);
  if (row < 0) return;
  if (const std::optional<EntryRefusal> refusal = editor_->Replace(kind, row, entry())) {
    refuse(*refusal);
    return;
  }
  // Rewrites the item from the editor's row, not from the boxes, so the list shows what was
  // stored. The item stays in place and keeps its selection.
  ShowRow(ListOf(kind)->topLevelItem(row), editor_->Rows(kind).at(row).Row);
}

void AgreementDialog::btnDeleteClick() {
  if (CurrentPrompter().MsgBox(AgreementEditor::DeleteQuestion(), MsgKind::Question,
                               MsgButtons::OkCancel) != MsgResult::Ok) {
    return;
  }
  // Kind and row are read after the question is answered, so they describe the selection at the
  // moment of deletion.
  const int kind = ActiveKind();
  const int row = selectedRow(kind);
  if (row < 0) return;
  editor_->Delete(kind, row);
  QTreeWidget* list = ListOf(kind);
  {
    // The editor's row is gone before the list's item. A selection signal in between would make
    // RefreshEditPanel look up a stale index: after deleting row 2 of three, the editor has rows 0
    // and 1 while the list still has row 2.
    const QSignalBlocker quiet(list);
    delete list->takeTopLevelItem(row);
    // Taking an item out can move the selection to a neighbour; cleared, a second press of the
    // delete button cannot remove that one unnoticed.
    list->clearSelection();
  }
  RefreshEditPanel();
}

// The file's new content, with nothing of this dialog's pending changes.
void AgreementDialog::showRegistry() {
  editor_ = std::make_unique<AgreementEditor>(registry_);
  for (QTreeWidget* list : {ListView1, ListView2}) {
    // The new editor may have fewer rows than the lists still show, so no selection signal may
    // reach RefreshEditPanel until both lists are refilled.
    const QSignalBlocker quiet(list);
    list->clearSelection();
  }
  fillList(kAgreementPayroll);
  fillList(kAgreementWithholding);
  RefreshEditPanel();
}

// True means the changes were saved and the dialog may close. When the registry was changed
// elsewhere, the lists are renewed before the message appears, and the dialog stays open for the
// person to enter the changes again.
bool AgreementDialog::apply() {
  try {
    if (editor_->ApplyChanges() == AgreementEditor::ApplyResult::Saved) return true;
    reread_ = true;
    showRegistry();
    CurrentPrompter().MsgBox(AgreementEditor::ChangedElsewhereMessage(), MsgKind::Warning,
                             MsgButtons::Ok);
    return false;
  } catch (const OrdalError& error) {
    // Config.dat is as it was; 保存 may be tried again.
    CurrentPrompter().MsgBox(error.message(), MsgKind::Error, MsgButtons::Ok);
    return false;
  }
}

// Without changes the dialog closes and no save is attempted.
bool AgreementDialog::CheckOk() { return !IsChanged() || apply(); }

bool AgreementDialog::CheckCancel() {
  if (!IsChanged()) return true;
  switch (CurrentPrompter().MsgBox(QStringLiteral("关闭之前是否保存修改？"), MsgKind::Question,
                                   MsgButtons::YesNoCancel)) {
    case MsgResult::Yes:
      // A failed save, or one given up because of a change elsewhere, keeps the dialog open here
      // as well.
      return apply();
    case MsgResult::No:
      return true;
    default:
      return false;
  }
}

// Refreshes the registry before the dialog copies anything from it. The result tells the caller
// that the agreements may differ from what it last saw: a cancelled dialog still gives true when
// the registry was read again, either before it opened or while saving. Confirming without changes
// does not count as a save.
bool RunBaseInfoDialog(QWidget* owner) {
  AgreementRegistry* registry = nullptr;
  bool reread = false;
  try {
    registry = &GetCnvList();
    reread = registry->Refresh();
  } catch (const OrdalError& error) {
    CurrentPrompter().MsgBox(error.message(), MsgKind::Error, MsgButtons::Ok);
    return false;
  }
  AgreementDialog dialog(*registry, owner != nullptr ? owner : DialogOwner());
  const bool saved = dialog.exec() == QDialog::Accepted && dialog.IsChanged();
  return saved || reread || dialog.Reread();
}

}  // namespace ordal
