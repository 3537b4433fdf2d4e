#pragma once

#include <QString>

#include <optional>

namespace ordal {

// The four message-box kinds with their captions: 信息, 确认, 注意, 错误.
enum class MsgKind { Information = 0, Question = 1, Warning = 2, Error = 3 };
enum class MsgButtons { Ok, YesNo, YesNoCancel, OkCancel };
enum class MsgResult { Ok, Cancel, Yes, No };

QString CaptionOf(MsgKind kind);

// How the core asks a person something. The desktop program answers with dialogs; tests and
// ordal-cli with ScriptedPrompter.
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

// The prompter the core uses. Until a window installs its own, a ScriptedPrompter that
// answers every question with its default (Ok / the first button) and cancels choosers.
Prompter& CurrentPrompter();
void SetPrompter(Prompter* prompter);  // nullptr restores the default one

}  // namespace ordal
