#include "dialogs/payroll_save_dialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

#include "feedback/prompter.h"
#include "text/gbk.h"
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
  EditKey->setEchoMode(QLineEdit::Password);
  EditKey->setMinimumWidth(180);
  lblKey->setBuddy(EditKey);
  cbIndex = new QCheckBox(QStringLiteral("按排序后顺序保存"), ContentArea());
  cbIndex->setObjectName(QStringLiteral("cbIndex"));
  grid->addWidget(lblKey, 0, 0);
  grid->addWidget(EditKey, 0, 1);
  grid->addWidget(cbIndex, 1, 0, 1, 2);

  const bool hasKey = !key_.isEmpty();
  lblKey->setEnabled(hasKey);
  EditKey->setEnabled(hasKey);
  cbIndex->setEnabled(info.IsSorted);
  cbIndex->setChecked(info.IsSorted);
  if (hasKey)
    EditKey->setFocus();
  else
    cbIndex->setFocus();
}

bool PayrollSaveDialog::CheckOk() {
  // Keys are GBK byte strings; an entry without a GBK form matches none.
  const std::optional<GbkString> typed = TryToGbk(EditKey->text());
  if (!typed || *typed != key_) {
    CurrentPrompter().MsgBox(QStringLiteral("密钥输入错误！"), MsgKind::Error, MsgButtons::Ok);
    EditKey->setFocus();
    EditKey->selectAll();
    return false;
  }
  return true;
}

bool ShowLaiPanSaveDialog(PayrollSaveInfo& info) {
  PayrollSaveDialog dialog(info, DialogOwner());
  if (dialog.exec() != QDialog::Accepted) return false;
  info.SaveSorted = dialog.cbIndex->isChecked();
  return true;
}

}  // namespace ordal
