/*
 * Asks the person through Qt's modal dialogs and turns the outcome into the plain results the rest
 * of the program works with. A question becomes a message box whose clicked button is mapped back
 * to a MsgResult; a file or folder request opens a chooser, and a cancelled one comes back as
 * nullopt. The choosers share one remembered starting folder, kept in an ini file and updated
 * after a choice is accepted. Each dialog is parented to the window in use at that moment.
 */
#include "widgets/qt_prompter.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>

#include "config/app_paths.h"
#include "records/save_file_name.h"
#include "widgets/application_title.h"
#include "widgets/file_filters.h"

namespace ordal {

namespace {

constexpr int kMinBoxWidth = 220;

QMessageBox::Icon IconOf(MsgKind kind) {
  switch (kind) {
    case MsgKind::Information:
      return QMessageBox::Information;
    case MsgKind::Question:
      return QMessageBox::Question;
    case MsgKind::Warning:
      return QMessageBox::Warning;
    case MsgKind::Error:
      return QMessageBox::Critical;
  }
  return QMessageBox::NoIcon;
}

// Turns the filter text the dialog reports into a number counted from 1: the third entry has index
// 2 and gives 3. Text that is not in the list gives 1, and of two equal entries the first is
// reported.
int EntryOf(const QStringList& entries, const QString& selected) {
  const qsizetype index = entries.indexOf(selected);
  return index < 0 ? 1 : int(index) + 1;
}

// The folder the person last chose a file or folder in, kept in the configuration folder;
// empty when none was chosen yet or it is gone.
QString LastFolder() {
  const QSettings kept(AppPaths::ConfigFile(QStringLiteral("dialogs.ini")), QSettings::IniFormat);
  const QString folder = kept.value(QStringLiteral("LastFolder")).toString();
  return !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : QString();
}

void RememberFolder(const QString& folder) {
  QSettings kept(AppPaths::ConfigFile(QStringLiteral("dialogs.ini")), QSettings::IniFormat);
  kept.setValue(QStringLiteral("LastFolder"), QDir::cleanPath(folder));
}

// A bare name such as "a.txt" carries no folder, so the chooser opens in the remembered one;
// "sub/a.txt" opens in sub, taken from the current directory.
QString ChooserFolder(const QString& fileName) {
  if (fileName.isEmpty() || QFileInfo(fileName).fileName() == fileName) return LastFolder();
  return QFileInfo(fileName).absolutePath();
}

// A system-like message box: a title and a close button, never minimised or maximised, and
// wide enough that its caption is not cut even when the text is short.
void SetUpBox(QMessageBox& box) {
  box.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                     Qt::WindowCloseButtonHint);
  // The spacer spans all columns of a new last row, so it sets a lower limit on the width while
  // having no height itself. The grid takes ownership of it. With another kind of layout the box
  // keeps its own width.
  if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
    grid->addItem(new QSpacerItem(kMinBoxWidth, 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                  grid->rowCount(), 0, 1, grid->columnCount());
  }
}

}  // namespace

QWidget* DialogOwner() {
  // An open modal dialog comes first, so a question raised from inside it is stacked above it and
  // not behind. The search for a visible main window matters when no window of the program is
  // active.
  if (QWidget* active = QApplication::activeModalWidget()) return active;
  if (QWidget* active = QApplication::activeWindow()) return active;
  for (QWidget* top : QApplication::topLevelWidgets()) {
    if (top->inherits("QMainWindow") && top->isVisible()) return top;
  }
  return nullptr;
}

MsgResult QtPrompter::MsgBox(const QString& text, MsgKind kind, MsgButtons buttons) {
  QMessageBox box(IconOf(kind), CaptionOf(kind), text, QMessageBox::NoButton, DialogOwner());
  SetUpBox(box);
  auto add = [&box](QMessageBox::StandardButton which, const char* caption) {
    QPushButton* button = box.addButton(which);
    button->setText(QString::fromUtf8(caption));
    return button;
  };
  switch (buttons) {
    case MsgButtons::Ok:
      box.setDefaultButton(add(QMessageBox::Ok, "确定"));
      box.setEscapeButton(QMessageBox::Ok);
      break;
    case MsgButtons::YesNo:
      box.setDefaultButton(add(QMessageBox::Yes, "是(&Y)"));
      add(QMessageBox::No, "否(&N)");
      // Closing the box or pressing Esc counts as this button, so a dismissed yes-or-no question
      // is answered No.
      box.setEscapeButton(QMessageBox::No);
      break;
    case MsgButtons::YesNoCancel:
      box.setDefaultButton(add(QMessageBox::Yes, "是(&Y)"));
      add(QMessageBox::No, "否(&N)");
      add(QMessageBox::Cancel, "取消");
      box.setEscapeButton(QMessageBox::Cancel);
      break;
    case MsgButtons::OkCancel:
      add(QMessageBox::Ok, "确定");
      box.setDefaultButton(add(QMessageBox::Cancel, "取消"));
      box.setEscapeButton(QMessageBox::Cancel);
      break;
  }
  box.exec();
  switch (box.standardButton(box.clickedButton())) {
    case QMessageBox::Ok:
      return MsgResult::Ok;
    case QMessageBox::Yes:
      return MsgResult::Yes;
    case QMessageBox::No:
      return MsgResult::No;
    // Cancel lands here too, as does a box with no clicked button; a box that has just OK cannot
    // report Cancel.
    default:
      return buttons == MsgButtons::Ok ? MsgResult::Ok : MsgResult::Cancel;
  }
}

void QtPrompter::ShowMessage(const QString& text) {
  QMessageBox box(QMessageBox::NoIcon, ApplicationTitle(), text, QMessageBox::NoButton,
                  DialogOwner());
  SetUpBox(box);
  box.addButton(QMessageBox::Ok)->setText(QStringLiteral("确定"));
  box.exec();
}

std::optional<FileChoice> ChooseOpenFile(const QString& filter, int initialEntry,
                                         const QString& folder) {
  const QStringList entries = QtFilterEntries(filter);
  QFileDialog dialog(DialogOwner(), QStringLiteral("打开"),
                     folder.isEmpty() ? LastFolder() : folder);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setNameFilters(entries);
  // Entries count from 1, so entry 2 selects index 1. A number outside the list leaves the dialog
  // on its own initial filter.
  if (initialEntry >= 1 && initialEntry <= entries.size()) {
    dialog.selectNameFilter(entries[initialEntry - 1]);
  }
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
    return std::nullopt;
  }
  const QString path = dialog.selectedFiles().first();
  // The folder is remembered after this check, so neither a cancelled dialog nor a path that is
  // not a file changes it.
  if (!QFileInfo(path).isFile()) return std::nullopt;
  RememberFolder(QFileInfo(path).absolutePath());
  return FileChoice{path, EntryOf(entries, dialog.selectedNameFilter())};
}

std::optional<FileChoice> ChooseSaveFile(const QString& filter, const QString& fileName,
                                         int initialEntry) {
  const QStringList entries = QtFilterEntries(filter);
  QFileDialog dialog(DialogOwner(), QStringLiteral("保存"), ChooserFolder(fileName));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setNameFilters(entries);
  if (initialEntry >= 1 && initialEntry <= entries.size()) {
    dialog.selectNameFilter(entries[initialEntry - 1]);
  }
  if (!fileName.isEmpty()) dialog.selectFile(QFileInfo(fileName).fileName());
  while (true) {
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
      return std::nullopt;
    }
    const QString chosen = dialog.selectedFiles().first();
    // Read after the dialog closes, because the person may have switched the filter, and the
    // extension rule is given the entry in force.
    const int entry = EntryOf(entries, dialog.selectedNameFilter());
    const QString completed = ApplySaveExtension(filter, entry, chosen);
    // The dialog asked about the name as typed; a completed name that hits another file
    // must not replace it unasked.
    if (completed != chosen && QFileInfo::exists(completed)) {
      QtPrompter prompter;
      const MsgResult answer = prompter.MsgBox(
          QStringLiteral("%1 已存在。\n要替换它吗？").arg(QFileInfo(completed).fileName()),
          MsgKind::Question, MsgButtons::YesNo);
      // Anything but Yes opens the same dialog again, so the person can pick another name; Cancel
      // there ends the loop.
      if (answer != MsgResult::Yes) continue;
    }
    RememberFolder(QFileInfo(completed).absolutePath());
    return FileChoice{completed, entry};
  }
}

std::optional<QString> QtPrompter::AskOpenFile(const QString& filter) {
  if (auto choice = ChooseOpenFile(filter, 1)) return choice->path;
  return std::nullopt;
}

std::optional<QString> QtPrompter::AskSaveFile(const QString& filter, const QString& fileName) {
  if (auto choice = ChooseSaveFile(filter, fileName)) return choice->path;
  return std::nullopt;
}

std::optional<QString> QtPrompter::AskFolder(const QString& caption) {
  const QString folder = QFileDialog::getExistingDirectory(DialogOwner(), caption, LastFolder());
  // Qt returns an empty string when the person cancels.
  if (folder.isEmpty()) return std::nullopt;
  RememberFolder(folder);
  return folder;
}

}  // namespace ordal
