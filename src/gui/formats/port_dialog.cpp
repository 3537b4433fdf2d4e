/*
 * Asks for the file and the options of an import or export and hands the answer back in the
 * caller's PortFileInfo. Construction builds the control groups for all modes, then setUp hides,
 * disables or fixes them to suit info_ and loads the choices kept from an earlier run. CheckOk
 * vets the entry, done keeps the choices of an accepted dialog, and ShowPortDialog then copies
 * them out through ReadAnswer. The two mode flags set in setUp steer loading, saving, checking and
 * reading alike, so they must be set before any of these.
 */
#include "formats/port_dialog.h"

#include <QButtonGroup>
#include <QCoreApplication>
#include <QDir>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

#include "formats/port_file_choice.h"
#include "formats/return_export_dialog.h"
#include "text/gbk.h"
#include "widgets/dialog_choices.h"
#include "widgets/prompter.h"
#include "widgets/qt_prompter.h"
#include "widgets/separator_box.h"

namespace ordal {

namespace {

constexpr int kDialogHeight = 300;

// A static inside the function exists from its first use, so the query can be set without regard
// to the order in which globals are initialised.
std::function<bool()>& templateHintQuery() {
  static std::function<bool()> query;
  return query;
}

// Without a query the hint stays hidden, since an empty function tests as false and is not called.
bool templateHintShown() { return templateHintQuery() && templateHintQuery()(); }

// An exclusive group refuses to uncheck its checked button, so exclusiveness is lifted for the
// loop and then restored.
void Uncheck(QButtonGroup* group) {
  group->setExclusive(false);
  for (QAbstractButton* button : group->buttons()) button->setChecked(false);
  group->setExclusive(true);
}

QRadioButton* Radio(const QString& caption, const char* name, QWidget* parent, QButtonGroup* group,
                    QLayout* layout) {
  auto* button = new QRadioButton(caption, parent);
  button->setObjectName(QLatin1String(name));
  group->addButton(button);
  layout->addWidget(button);
  return button;
}

// One set of choices per direction, file type and format (their titles tell the formats apart).
DialogChoices choicesOf(const PortFileInfo& info) {
  // Loading and saving must build the same key. A changed title gives a new key, so choices kept
  // under the old title are no longer found.
  return DialogChoices(
      QStringLiteral("PortDialog"),
      (info.ForRead != 0 ? QStringLiteral("导入") : QStringLiteral("导出")) + info.DefaultExt +
          (IsFolderMode(info) ? QStringLiteral("目录") : QString()) + u' ' + info.Title);
}

}  // namespace

PortDialog::PortDialog(const PortFileInfo& info, QWidget* parent)
    : DialogBase(parent), info_(info) {
  buildForm();
  setUp();
}

void PortDialog::buildForm() {
  setWindowTitle(QStringLiteral("导入导出"));
  QWidget* area = ContentArea();
  auto* layout = new QGridLayout(area);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setHorizontalSpacing(8);
  layout->setVerticalSpacing(8);

  auto* fileRow = new QHBoxLayout;
  fileRow->setSpacing(4);
  auto* fileLabel = new QLabel(QStringLiteral("选择文件:"), area);
  EditFileName = new QLineEdit(area);
  EditFileName->setObjectName(QStringLiteral("EditFileName"));
  EditFileName->setMinimumWidth(300);
  fileLabel->setBuddy(EditFileName);
  btnFile = NewButton(QStringLiteral("..."), "btnFile", area);
  btnFile->setFixedWidth(btnFile->fontMetrics().horizontalAdvance(QStringLiteral("...")) + 20);
  fileRow->addWidget(fileLabel);
  fileRow->addWidget(EditFileName, 1);
  fileRow->addWidget(btnFile);
  layout->addLayout(fileRow, 0, 0, 1, 2);
  connect(btnFile, &QPushButton::clicked, this, &PortDialog::btnFileClick);

  lblPlate = new QLabel(QStringLiteral("(导入的文件请使用模板格式。)"), area);
  lblPlate->setObjectName(QStringLiteral("lblPlate"));
  QPalette red = lblPlate->palette();
  red.setColor(QPalette::WindowText, Qt::red);
  lblPlate->setPalette(red);
  lblPlate->hide();
  layout->addWidget(lblPlate, 1, 0, 1, 2);

  gbOption = new QGroupBox(QStringLiteral("选项"), area);
  auto* optionLayout = new QVBoxLayout(gbOption);
  clearKeep_ = new QButtonGroup(this);
  rbClearData =
      Radio(QStringLiteral("清空现有数据"), "rbClearData", gbOption, clearKeep_, optionLayout);
  rbReserveData =
      Radio(QStringLiteral("保留现有数据"), "rbReserveData", gbOption, clearKeep_, optionLayout);
  optionLayout->addStretch(1);
  rbClearData->setChecked(true);
  layout->addWidget(gbOption, 2, 0);

  gbSeparator = new SeparatorBox(area);
  // The cast holds only as long as SeparatorBox lays itself out with a QGridLayout.
  static_cast<QGridLayout*>(gbSeparator->layout())->setRowStretch(2, 1);
  layout->addWidget(gbSeparator, 2, 1);

  // The row/column and return-part groups take the separator group's place.
  gbRowCol = new QGroupBox(QStringLiteral("行列设置"), area);
  auto* rowColLayout = new QHBoxLayout(gbRowCol);
  // Both boxes report to this dialog's eventFilter, which checks the number when the focus leaves.
  auto number = [this](const char* name, const char* text) {
    auto* box = new QLineEdit(QLatin1String(text), gbRowCol);
    box->setObjectName(QLatin1String(name));
    box->setFixedWidth(box->fontMetrics().horizontalAdvance(QStringLiteral("000")) + 16);
    box->setAlignment(Qt::AlignRight);
    box->installEventFilter(this);
    return box;
  };
  EditRow = number("EditRow", "2");
  EditCol = number("EditCol", "1");
  rowColLayout->addWidget(new QLabel(QStringLiteral("从第"), gbRowCol));
  rowColLayout->addWidget(EditRow);
  rowColLayout->addWidget(new QLabel(QStringLiteral("行、第"), gbRowCol));
  rowColLayout->addWidget(EditCol);
  rowColLayout->addWidget(new QLabel(QStringLiteral("列导入"), gbRowCol));
  rowColLayout->addStretch(1);
  layout->addWidget(gbRowCol, 2, 1);

  gbOption2 = new QGroupBox(QStringLiteral("选项二"), area);
  auto* option2Layout = new QVBoxLayout(gbOption2);
  auto* parts = new QButtonGroup(this);
  rbSuccData = Radio(QStringLiteral("导入成功数据"), "rbSuccData", gbOption2, parts, option2Layout);
  rbFailData = Radio(QStringLiteral("导入失败数据"), "rbFailData", gbOption2, parts, option2Layout);
  rbAllData = Radio(QStringLiteral("导入全部数据"), "rbAllData", gbOption2, parts, option2Layout);
  rbAllData->setChecked(true);
  layout->addWidget(gbOption2, 2, 1);
  layout->setColumnStretch(1, 1);
  layout->setRowStretch(2, 1);
  EditFileName->setFocus();
}

void PortDialog::setUp() {
  SetHeading(info_.Title);
  gbRowCol->hide();
  gbOption2->hide();
  if (info_.ForRead == 0) {
    // An export shows neither button chosen, so ReadAnswer reports ClearData as false, unless the
    // folder branch below checks rbClearData again.
    Uncheck(clearKeep_);
    rbClearData->setEnabled(false);
    rbReserveData->setEnabled(false);
  }
  rowColumnMode_ = IsRowColumnMode(info_);
  if (rowColumnMode_) {
    gbSeparator->hide();
    gbRowCol->show();
    lblPlate->setVisible(templateHintShown());
  }
  returnPartMode_ = IsReturnPartMode(info_);
  if (returnPartMode_) {
    gbSeparator->hide();
    gbOption2->show();
  }
  if (!IsTextExtension(info_.DefaultExt)) gbSeparator->Withdraw();
  if (IsFolderMode(info_)) {
    // Folder mode always clears. Disabling the buttons also matters to loadChoices and
    // saveChoices, which skip ClearData while rbClearData is disabled, so a kept value cannot undo
    // this.
    rbClearData->setChecked(true);
    rbClearData->setEnabled(false);
    rbReserveData->setEnabled(false);
    gbSeparator->setEnabled(false);
    if (IsTextExtension(info_.DefaultExt)) {
      // Folder pairs of text files are always bar-separated.
      gbSeparator->Fix('|');
    }
  }
  // Comes last because it depends on the mode flags and enabled states set above.
  loadChoices();
}

// Guards loading and saving alike, so a separator that is fixed or hidden is neither replaced by a
// kept one nor kept itself.
bool PortDialog::separatorChoosable() const {
  return IsTextExtension(info_.DefaultExt) && !IsFolderMode(info_) && !rowColumnMode_ &&
         !returnPartMode_;
}

void PortDialog::loadChoices() {
  const DialogChoices kept = choicesOf(info_);
  // Has tells a kept "false" from no kept value; in the latter case the button checked by
  // buildForm stays.
  if (info_.ForRead != 0 && rbClearData->isEnabled() && kept.Has(QStringLiteral("ClearData")))
    (kept.Value(QStringLiteral("ClearData")).toBool() ? rbClearData : rbReserveData)
        ->setChecked(true);
  if (separatorChoosable()) gbSeparator->Choose(kept.Separator(QStringLiteral("Separator")));
  if (rowColumnMode_) {
    const std::pair<QLineEdit*, const char*> boxes[] = {{EditRow, "StartRow"},
                                                        {EditCol, "StartCol"}};
    for (const auto& [box, key] : boxes) {
      const QString value = kept.Value(QLatin1String(key)).toString();
      // A kept text that RowColumnValue refuses leaves the default in the box: row 2 or column 1.
      if (RowColumnValue(value)) box->setText(value);
    }
  }
  if (returnPartMode_) {
    bool known = false;
    const int part = kept.Value(QStringLiteral("Part")).toInt(&known);
    // toInt gives 0 for a missing value as well, which would select rbSuccData; known rules that
    // out. The numbers 0, 1 and 2 are those saveChoices writes and ReadAnswer puts in Option.
    if (known && part >= 0 && part <= 2)
      (part == 0 ? rbSuccData : part == 1 ? rbFailData : rbAllData)->setChecked(true);
  }
}

void PortDialog::saveChoices() const {
  DialogChoices kept = choicesOf(info_);
  if (info_.ForRead != 0 && rbClearData->isEnabled())
    kept.SetValue(QStringLiteral("ClearData"), rbClearData->isChecked());
  if (separatorChoosable()) kept.SetSeparator(QStringLiteral("Separator"), GetSeparator());
  if (rowColumnMode_) {
    kept.SetValue(QStringLiteral("StartRow"), TrimText(EditRow->text()));
    kept.SetValue(QStringLiteral("StartCol"), TrimText(EditCol->text()));
  }
  if (returnPartMode_)
    kept.SetValue(QStringLiteral("Part"), rbSuccData->isChecked()   ? 0
                                          : rbFailData->isChecked() ? 1
                                                                    : 2);
}

// QDialog comes through here for accepting and rejecting alike, so a cancelled dialog leaves the
// kept choices as they were.
void PortDialog::done(int result) {
  if (result == QDialog::Accepted) saveChoices();
  DialogBase::done(result);
}

void PortDialog::showEvent(QShowEvent* event) {
  if (!fitted_) {
    fitted_ = true;
    // The dialog keeps the size of its layout: the controls' area takes up what 300 needs.
    layout()->activate();
    // A layout 260 high lacks 40, which are added to the height of the controls' area; one of 300
    // or more stays as it is.
    const int missing = kDialogHeight - height();
    if (missing > 0) {
      ContentArea()->setMinimumHeight(ContentArea()->height() + missing);
      // The new minimum height only posts layout requests. Sending them now lets the dialog grow
      // before it appears instead of just after.
      QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }
  }
  DialogBase::showEvent(event);
}

char PortDialog::GetSeparator() const { return gbSeparator->Separator(); }

void PortDialog::btnFileClick() {
  Prompter& prompter = CurrentPrompter();
  std::optional<QString> chosen;
  if (IsFolderPickMode(info_)) {
    chosen = prompter.AskFolder(QStringLiteral("选择目录"));
    if (chosen) chosen = CompleteFolderText(QDir::toNativeSeparators(*chosen));
  } else if (info_.ForRead != 0 || IsFolderMode(info_)) {
    // Folder mode asks for an existing file even on an export; only the other exports get the save
    // dialog, which starts from the name already typed.
    chosen = prompter.AskOpenFile(info_.Filter);
  } else {
    chosen = prompter.AskSaveFile(info_.Filter, TrimText(EditFileName->text()));
  }
  // Cancelling the prompt leaves the typed name alone.
  if (chosen) EditFileName->setText(QDir::toNativeSeparators(*chosen));
}

bool PortDialog::CheckOk() {
  ++exitChecks_;
  if (const std::optional<QString> refusal = CheckPortEntry(info_, EditFileName->text())) {
    CurrentPrompter().MsgBox(*refusal, MsgKind::Error, MsgButtons::Ok);
    EditFileName->setFocus();
    return false;
  }
  if (rowColumnMode_) {
    for (QLineEdit* box : {EditRow, EditCol}) {
      if (!RowColumnValue(box->text())) {
        CurrentPrompter().MsgBox(RowColumnRangeMessage(), MsgKind::Information, MsgButtons::Ok);
        box->setFocus();
        return false;
      }
    }
  }
  return true;
}

bool PortDialog::eventFilter(QObject* watched, QEvent* event) {
  // Switching to another window or opening a popup such as the context menu does not count as
  // leaving the box, so a half-typed number is not refused then.
  if ((watched == EditRow || watched == EditCol) && event->type() == QEvent::FocusOut &&
      static_cast<QFocusEvent*>(event)->reason() != Qt::ActiveWindowFocusReason &&
      static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) {
    auto* box = static_cast<QLineEdit*>(watched);
    // After the focus has settled, so the box can take it back. 确定 in between drops it: it
    // checks the boxes itself, so one value is refused once.
    const int check = ++exitChecks_;
    // If the count was 4, leaving the box makes it 5 and check holds 5; a CheckOk before the timer
    // fires makes it 6, and the queued check does nothing. With this as context, the timer is also
    // dropped if the dialog is destroyed first.
    QTimer::singleShot(0, this, [this, box, check] {
      if (check == exitChecks_) EditRowExit(box);
    });
  }
  return DialogBase::eventFilter(watched, event);
}

void PortDialog::EditRowExit(QLineEdit* box) {
  // The dialog may have been closed, by cancelling for instance, between the focus change and this
  // call; no message is wanted then.
  if (!isVisible() || RowColumnValue(box->text())) return;
  CurrentPrompter().MsgBox(RowColumnRangeMessage(), MsgKind::Information, MsgButtons::Ok);
  box->setFocus();
}

// Start row, start column and Option are written only in their own modes and otherwise keep the
// caller's values. After a passed CheckOk both numbers are valid, so the fallback 0 does not
// arise.
void PortDialog::ReadAnswer(PortFileInfo& info) const {
  info.FileName = TrimText(EditFileName->text());
  info.ClearData = rbClearData->isChecked();
  info.Separator = GetSeparator();
  if (rowColumnMode_) {
    info.StartRow = RowColumnValue(EditRow->text()).value_or(0);
    info.StartCol = RowColumnValue(EditCol->text()).value_or(0);
  }
  if (returnPartMode_) {
    info.Option = rbSuccData->isChecked() ? 0 : rbFailData->isChecked() ? 1 : 2;
  }
}

bool ShowPortDialog(PortFileInfo& info) {
  PortDialog dialog(info, DialogOwner());
  // On cancel info is returned without the entries being written to it.
  if (dialog.exec() != QDialog::Accepted) return false;
  dialog.ReadAnswer(info);
  return true;
}

// The query is asked each time a dialog opens in row and column mode, so the hint follows its
// answer at that moment; an empty function turns the hint off.
void SetTemplateHintQuery(std::function<bool()> query) { templateHintQuery() = std::move(query); }

// Has to run before the first import or export that is to show these dialogs.
void InstallPortDialogs() {
  ReplacePortDialog(ShowPortDialog);
  ReplaceReturnExportDialog(ShowReturnExportDialog);
}

}  // namespace ordal
