#pragma once

#include <QString>

#include <optional>

#include "feedback/msg_kind.h"

namespace ordal {

enum class MsgButtons { Ok, YesNo, YesNoCancel, OkCancel };
enum class MsgResult { Ok, Cancel, Yes, No };

// What a box answers when the person just presses Enter: Yes where it asks yes or no, else Ok.
MsgResult DefaultAnswer(MsgButtons buttons);

// How the program asks a person something. The desktop program answers with dialogs
// (QtPrompter); the window tests with a scripted double.
class Prompter {
 public:
  virtual ~Prompter() = default;

  virtual MsgResult MsgBox(const QString& text, MsgKind kind, MsgButtons buttons) = 0;
  // A plain message dialog with one OK button (no caption of the four kinds).
  virtual void ShowMessage(const QString& text) = 0;
  // File choosers with "description|pattern|..." filters; nullopt when cancelled.
  virtual std::optional<QString> AskOpenFile(const QString& filter) = 0;
  virtual std::optional<QString> AskSaveFile(const QString& filter, const QString& fileName) = 0;
  virtual std::optional<QString> AskFolder(const QString& caption) = 0;
};

// The prompter the windows and dialogs ask through; the tests put theirs in place of the
// dialogs here. Until one is installed, every question takes its default answer and every
// chooser is cancelled.
Prompter& CurrentPrompter();
void SetPrompter(Prompter* prompter);  // nullptr restores the default one

}  // namespace ordal
