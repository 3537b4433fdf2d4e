/*
 * Builds and runs the dialog that asks where a return's succeeded and failed records go. The
 * constructor creates the widgets, then fills them from its own copy of the record, then lays the
 * remembered choices over those defaults. Leaving a box completes its text, and CheckOk repeats
 * that before handing the entries to CheckReturnExport, so the checks and ReadAnswer see the same
 * completed text. An accepted dialog stores its choices for the next run, and
 * ShowReturnExportDialog copies the answer into the caller's record.
 */
#include "formats/return_export_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "formats/return_export_check.h"
#include "widgets/dialog_choices.h"
#include "widgets/prompter.h"
#include "widgets/qt_prompter.h"
#include "widgets/separator_box.h"

namespace ordal {

namespace {
// The key joins extension and title, so choices are remembered separately for each pair: a ".txt"
// export does not change what a ".dbf" export with the same title offers.
DialogChoices choicesOf(const ReturnExportFileInfo& info) {
  return DialogChoices(QStringLiteral("ReturnExportDialog"), info.Extension + u' ' + info.Title);
}
}  // namespace

ReturnExportDialog::ReturnExportDialog(const ReturnExportFileInfo& info, QWidget* parent)
    : DialogBase(parent), info_(info) {
  // The order matters: setUp writes to widgets that are null until buildForm has created them.
  buildForm();
  setUp();
}

void ReturnExportDialog::buildForm() {
  QWidget* area = ContentArea();
  auto* layout = new QGridLayout(area);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setHorizontalSpacing(8);
  layout->setVerticalSpacing(8);

  auto edit = [area](const char* name) {
    auto* box = new QLineEdit(area);
    box->setObjectName(QLatin1String(name));
    return box;
  };
  auto label = [area](const QString& text, QWidget* buddy) {
    auto* l = new QLabel(text, area);
    l->setBuddy(buddy);
    return l;
  };
  EditDir = edit("EditDir");
  EditDir->setMinimumWidth(280);
  btnDir = NewButton(QStringLiteral("..."), "btnDir", area);
  // Measured from the font, so the dots still fit when the person uses a larger one; the 20 pixels
  // are room around them.
  btnDir->setFixedWidth(btnDir->fontMetrics().horizontalAdvance(QStringLiteral("...")) + 20);
  EditSuccFile = edit("EditSuccFile");
  EditFailFile = edit("EditFailFile");
  layout->addWidget(label(QStringLiteral("选择导出目录:"), EditDir), 0, 0);
  auto* dirRow = new QHBoxLayout;
  dirRow->setSpacing(4);
  dirRow->addWidget(EditDir, 1);
  dirRow->addWidget(btnDir);
  layout->addLayout(dirRow, 0, 1);
  layout->addWidget(label(QStringLiteral("成功记录文件:"), EditSuccFile), 1, 0);
  layout->addWidget(EditSuccFile, 1, 1);
  layout->addWidget(label(QStringLiteral("失败记录文件:"), EditFailFile), 2, 0);
  layout->addWidget(EditFailFile, 2, 1);

  auto* groups = new QHBoxLayout;
  auto* options = new QGroupBox(QStringLiteral("选项"), area);
  auto* optionLayout = new QVBoxLayout(options);
  ckSucc = new QCheckBox(QStringLiteral("导出成功记录"), options);
  ckSucc->setObjectName(QStringLiteral("ckSucc"));
  ckFail = new QCheckBox(QStringLiteral("导出失败记录"), options);
  ckFail->setObjectName(QStringLiteral("ckFail"));
  optionLayout->addWidget(ckSucc);
  optionLayout->addWidget(ckFail);
  optionLayout->addStretch(1);
  groups->addWidget(options);

  gbSeparator = new SeparatorBox(area);
  groups->addWidget(gbSeparator, 1);
  layout->addLayout(groups, 3, 0, 1, 2);
  // Row 4 holds nothing and takes the spare height, which keeps the rows above together when the
  // dialog grows.
  layout->setRowStretch(4, 1);

  connect(btnDir, &QPushButton::clicked, this, &ReturnExportDialog::btnDirClick);
  connect(EditDir, &QLineEdit::editingFinished, this, &ReturnExportDialog::EditDirExit);
  // editingFinished comes on Enter and on losing the focus. The setText in the handler does not
  // emit it again, so completing the text cannot loop.
  connect(EditSuccFile, &QLineEdit::editingFinished, this, [this] { EditFileExit(EditSuccFile); });
  connect(EditFailFile, &QLineEdit::editingFinished, this, [this] { EditFileExit(EditFailFile); });
  EditDir->setFocus();
}

void ReturnExportDialog::setUp() {
  SetHeading(info_.Title);
  EditDir->setText(info_.Folder);
  const QString succName = QStringLiteral("STK1") + info_.Extension;
  const QString failName = QStringLiteral("STK2") + info_.Extension;
  // When the person may choose, both parts start ticked. Otherwise the record decides and the
  // ticks are locked: with ExportSucc true, ExportFail false and ".txt", the first box shows
  // "STK1.txt" and the second is empty and disabled.
  if (info_.ChooseTables) {
    ckSucc->setChecked(true);
    ckFail->setChecked(true);
    EditSuccFile->setText(succName);
    EditFailFile->setText(failName);
  } else {
    ckSucc->setEnabled(false);
    ckFail->setEnabled(false);
    ckSucc->setChecked(info_.ExportSucc);
    ckFail->setChecked(info_.ExportFail);
    if (info_.ExportSucc) {
      EditSuccFile->setText(succName);
    } else {
      EditSuccFile->setEnabled(false);
    }
    if (info_.ExportFail) {
      EditFailFile->setText(failName);
    } else {
      EditFailFile->setEnabled(false);
    }
    // With locked ticks and nothing to export, no entry could pass the checks, so the button is
    // disabled from the start.
    btnOk->setEnabled(info_.ExportSucc || info_.ExportFail);
  }
  if (!IsTextExtension(info_.Extension)) gbSeparator->Withdraw();
  // Has to come last, since the remembered choices replace the defaults set above.
  loadChoices();
}

void ReturnExportDialog::loadChoices() {
  const DialogChoices kept = choicesOf(info_);
  if (IsTextExtension(info_.Extension))
    gbSeparator->Choose(kept.Separator(QStringLiteral("Separator")));
  if (info_.ChooseTables) {
    // Only a stored value replaces a tick, so at first use both parts stay ticked.
    if (kept.Has(QStringLiteral("ExportSucc")))
      ckSucc->setChecked(kept.Value(QStringLiteral("ExportSucc")).toBool());
    if (kept.Has(QStringLiteral("ExportFail")))
      ckFail->setChecked(kept.Value(QStringLiteral("ExportFail")).toBool());
  }
}

void ReturnExportDialog::saveChoices() const {
  DialogChoices kept = choicesOf(info_);
  if (IsTextExtension(info_.Extension))
    kept.SetSeparator(QStringLiteral("Separator"), GetSeparator());
  // Locked ticks come from the record and are not the person's choice, so they are not remembered.
  if (info_.ChooseTables) {
    kept.SetValue(QStringLiteral("ExportSucc"), ckSucc->isChecked());
    kept.SetValue(QStringLiteral("ExportFail"), ckFail->isChecked());
  }
}

void ReturnExportDialog::done(int result) {
  // Qt calls done for a cancel as well; the test keeps a cancelled dialog from changing the
  // remembered choices.
  if (result == QDialog::Accepted) saveChoices();
  DialogBase::done(result);
}

char ReturnExportDialog::GetSeparator() const { return gbSeparator->Separator(); }

void ReturnExportDialog::btnDirClick() {
  // A cancelled folder choice leaves the text in the box as it was.
  if (const std::optional<QString> folder =
          CurrentPrompter().AskFolder(QStringLiteral("选择目录"))) {
    EditDir->setText(CompleteFolderText(QDir::toNativeSeparators(*folder)));
  }
}

void ReturnExportDialog::EditDirExit() { EditDir->setText(CompleteFolderText(EditDir->text())); }

void ReturnExportDialog::EditFileExit(QLineEdit* box) {
  box->setText(CompleteExportFileName(box->text(), info_.Extension));
}

bool ReturnExportDialog::CheckOk() {
  // What leaving the boxes does, also when 确定 comes straight from the keyboard.
  EditDirExit();
  // A disabled box belongs to a part that is not exported, so its text is left alone.
  if (EditSuccFile->isEnabled()) EditFileExit(EditSuccFile);
  if (EditFailFile->isEnabled()) EditFileExit(EditFailFile);
  // Read only after the boxes are completed, so the names checked carry their completed form.
  const ReturnExportEntry entry{EditDir->text(), EditSuccFile->text(), EditFailFile->text(),
                                ckSucc->isChecked(), ckFail->isChecked()};
  ExportField focus = ExportField::None;
  if (CheckReturnExport(entry, info_, CurrentPrompter(), focus)) return true;
  // None gives no box, and the focus then stays where it is.
  QLineEdit* box = focus == ExportField::Folder     ? EditDir
                   : focus == ExportField::SuccFile ? EditSuccFile
                   : focus == ExportField::FailFile ? EditFailFile
                                                    : nullptr;
  if (box != nullptr) box->setFocus();
  return false;
}

void ReturnExportDialog::ReadAnswer(ReturnExportFileInfo& info) const {
  info.Folder = EditDir->text();
  info.ExportSucc = ckSucc->isChecked();
  info.ExportFail = ckFail->isChecked();
  // The name of a part that is not exported keeps the value the record already had.
  if (info.ExportSucc) info.SuccFileName = EditSuccFile->text();
  if (info.ExportFail) info.FailFileName = EditFailFile->text();
  info.Separator = GetSeparator();
}

bool ShowReturnExportDialog(ReturnExportFileInfo& info) {
  ReturnExportDialog dialog(info, DialogOwner());
  if (dialog.exec() != QDialog::Accepted) return false;
  dialog.ReadAnswer(info);
  return true;
}

}  // namespace ordal
