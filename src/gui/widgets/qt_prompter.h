#pragma once

#include <QString>

#include <optional>

#include "widgets/prompter.h"

class QWidget;

namespace ordal {

// A file chosen in a chooser and the filter entry (from 1) selected when it was chosen.
struct FileChoice {
  QString path;
  int entry = 1;
};

// The choosers with the entry they open on and report.
std::optional<FileChoice> ChooseOpenFile(const QString& filter, int initialEntry,
                                         const QString& folder = QString());
// The save chooser with the overwrite question; the name is completed by the extension rule
// (ApplySaveExtension) and, when completing it names another existing file, asked about again.
std::optional<FileChoice> ChooseSaveFile(const QString& filter, const QString& fileName,
                                         int initialEntry = 1);

// The desktop program's answers to the core's questions: message boxes with the four
// captions, their icons and Chinese buttons, and the system's file choosers.
class QtPrompter : public Prompter {
 public:
  MsgResult MsgBox(const QString& text, MsgKind kind, MsgButtons buttons) override;
  void ShowMessage(const QString& text) override;
  std::optional<QString> AskOpenFile(const QString& filter) override;
  std::optional<QString> AskSaveFile(const QString& filter, const QString& fileName) override;
  std::optional<QString> AskFolder(const QString& caption) override;
};

// The window a dialog belongs to: the active window, else the main window.
QWidget* DialogOwner();

}  // namespace ordal
