/*
 * Collects the paths of a data file and a return file, derives the path of the new return file,
 * and runs the re-ordering on them. The run gets the dialog as a callback that yields the three
 * paths or nothing on cancel. The choosers are the only writers of the boxes here, and CheckOk
 * tests what Paths() reads from them before the dialog may be accepted.
 */
#include "dialogs/batch_return_order_dialog.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

#include "datafiles/batch_return_order.h"
#include "widgets/progress_dialog.h"
#include "widgets/prompter.h"
#include "widgets/show_notices.h"

namespace ordal {

namespace {

// Read-only, so a path can enter only through setText from the choosers. The parent owns the box.
QLineEdit* pathBox(QWidget* parent, const char* name) {
  auto* box = new QLineEdit(parent);
  box->setObjectName(QLatin1String(name));
  box->setReadOnly(true);
  box->setMinimumWidth(320);
  return box;
}

QToolButton* browseButton(QWidget* parent, const char* name) {
  auto* button = new QToolButton(parent);
  button->setObjectName(QLatin1String(name));
  button->setText(QStringLiteral("..."));
  return button;
}

}  // namespace

BatchReturnOrderDialog::BatchReturnOrderDialog(QWidget* parent) : DialogBase(parent) {
  setObjectName(QStringLiteral("DlgBatchHuiPanOrder"));
  SetHeading(QStringLiteral("批量开户回盘记录顺序整理"));
  QWidget* area = ContentArea();
  EditLaiPan = pathBox(area, "EditLaiPan");
  EditHuiPan = pathBox(area, "EditHuiPan");
  EditNewHuiPan = pathBox(area, "EditNewHuiPan");
  btnLaiPan = browseButton(area, "btnLaiPan");
  btnHuiPan = browseButton(area, "btnHuiPan");
  connect(btnLaiPan, &QToolButton::clicked, this, &BatchReturnOrderDialog::chooseLaiPan);
  connect(btnHuiPan, &QToolButton::clicked, this, &BatchReturnOrderDialog::chooseHuiPan);

  // The third row has no button because its path follows from the return file chosen in the
  // second.
  auto* grid = new QGridLayout(area);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->addWidget(new QLabel(QStringLiteral("来盘文件："), area), 0, 0);
  grid->addWidget(EditLaiPan, 0, 1);
  grid->addWidget(btnLaiPan, 0, 2);
  grid->addWidget(new QLabel(QStringLiteral("回盘文件："), area), 1, 0);
  grid->addWidget(EditHuiPan, 1, 1);
  grid->addWidget(btnHuiPan, 1, 2);
  grid->addWidget(new QLabel(QStringLiteral("新回盘文件："), area), 2, 0);
  grid->addWidget(EditNewHuiPan, 2, 1);
}

BatchReturnOrderPaths BatchReturnOrderDialog::Paths() const {
  return {EditLaiPan->text(), EditHuiPan->text(), EditNewHuiPan->text()};
}

void BatchReturnOrderDialog::chooseLaiPan() {
  const std::optional<QString> path =
      CurrentPrompter().AskOpenFile(QStringLiteral("批量开户数据文件(*.btk)|*.btk"));
  if (path) EditLaiPan->setText(*path);
}

void BatchReturnOrderDialog::chooseHuiPan() {
  const std::optional<QString> path =
      CurrentPrompter().AskOpenFile(QStringLiteral("批量开户银行返回数据文件(*.bth)|*.bth"));
  // A cancelled choice leaves both boxes alone; a made one sets them together, so the new name
  // matches the return file on show.
  if (!path) return;
  EditHuiPan->setText(*path);
  EditNewHuiPan->setText(NewReturnFileNameOf(*path));
}

bool BatchReturnOrderDialog::CheckOk() {
  const QString refusal = CheckBatchHuiPanOrderPaths(Paths());
  if (refusal.isEmpty()) return true;
  // The boxes cannot be typed in, so the focus goes to a browse button: the data file's while that
  // box is blank, otherwise the return file's.
  CurrentPrompter().MsgBox(refusal, MsgKind::Information, MsgButtons::Ok);
  (EditLaiPan->text().trimmed().isEmpty() ? btnLaiPan : btnHuiPan)->setFocus();
  return false;
}

std::optional<BatchReturnOrderPaths> ShowBatchHuiPanOrderDialog(QWidget* parent) {
  BatchReturnOrderDialog dialog(parent);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  // The paths are copied out while the dialog and its boxes still exist.
  return dialog.Paths();
}

void RunBatchHuiPanOrderTool(QWidget* parent) {
  BatchReturnOrder run([parent] { return ShowBatchHuiPanOrderDialog(parent); }, &FileProgress());
  run.Run();
  // Notices are shown whatever the status is, and before the closing message, which needs
  // kStatusOk.
  ShowNotices(run.Notices);
  if (run.Status == kStatusOk)
    CurrentPrompter().MsgBox(BatchReturnOrderDoneText(), MsgKind::Information, MsgButtons::Ok);
}

}  // namespace ordal
