#pragma once

#include <memory>

#include "registry/agreement_editor.h"
#include "widgets/dialog_base.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTreeWidget;
class QVBoxLayout;

namespace ordal {

// The agreement maintenance: the payroll and the withholding agreements on two pages, with
// 新增, 替换 and 删除 on the edit panel. Changes are collected and reach the registry (and
// Config.dat) only through 保存, or 是 to the question on closing.
//
// The keys live in the editor's rows only: the lists show one "*" per key character, and a
// key enters a widget only in the masked key boxes of the selected row.
//
// Another program (ordal-cli, another copy of the program) may save Config.dat while the
// dialog is open. Saving then applies nothing: the dialog says so and shows the file's new
// content, so that nothing the other program saved is undone.
class AgreementDialog : public DialogBase {
  Q_OBJECT
 public:
  explicit AgreementDialog(AgreementRegistry& registry, QWidget* parent = nullptr);
  ~AgreementDialog() override;

  bool IsChanged() const { return editor_->IsChanged(); }
  // The registry was read again because another program had saved it.
  bool Reread() const { return reread_; }
  // The registry kind of the active page: kAgreementPayroll or kAgreementWithholding.
  int ActiveKind() const;
  QTreeWidget* ListOf(int kind) const;
  QTreeWidget* ActiveList() const { return ListOf(ActiveKind()); }
  const AgreementEditor& Editor() const { return *editor_; }

  QTabWidget* PageControl1 = nullptr;
  QTreeWidget* ListView1 = nullptr;  // 代发协议
  QTreeWidget* ListView2 = nullptr;  // 代扣协议
  QWidget* EditPanel = nullptr;
  QLineEdit* EditCnvNbr = nullptr;
  QLineEdit* EditCnvNam = nullptr;
  QLineEdit* EditKey = nullptr;
  QLineEdit* EditKey2 = nullptr;
  QPushButton* btnReplace = nullptr;
  QPushButton* btnAdd = nullptr;
  QPushButton* btnDelete = nullptr;

  void btnAddClick();
  void btnReplaceClick();
  void btnDeleteClick();

 protected:
  // 保存: applies the changes; stays open when Config.dat could not be written.
  bool CheckOk() override;
  // 关闭 and the close box: with changes, "关闭之前是否保存修改？".
  bool CheckCancel() override;

 private:
  QTreeWidget* makeList(QWidget* page, const char* name);
  QWidget* makeEditPanel();
  void fillList(int kind);
  int selectedRow(int kind) const;
  void RefreshEditPanel();
  void PageControl1Change(int page);
  AgreementEntry entry() const;
  void refuse(const EntryRefusal& refusal);
  bool apply();
  void showRegistry();

  AgreementRegistry& registry_;
  std::unique_ptr<AgreementEditor> editor_;
  bool reread_ = false;
  QVBoxLayout* pageLayouts_[2] = {nullptr, nullptr};
  int shownPage_ = 0;
};

// 编辑 › 协议号维护...: runs the dialog modally on Config.dat as it is now; true when it closed
// with 保存 after a change, or the registry was read again because another program had saved
// it, so the open payroll and withholding windows reload their agreements. A registry that
// cannot be read is reported and the dialog not shown.
bool RunBaseInfoDialog(QWidget* owner);

}  // namespace ordal
