/*
 * Routes the program's questions to whichever prompter is installed at the moment of the call.
 * SetPrompter stores one process-wide pointer and CurrentPrompter reads it, falling back to a
 * silent object that answers by rule.
 */
#include "widgets/prompter.h"

namespace ordal {

MsgResult DefaultAnswer(MsgButtons buttons) {
  return (buttons == MsgButtons::YesNo || buttons == MsgButtons::YesNoCancel) ? MsgResult::Yes
                                                                              : MsgResult::Ok;
}

namespace {

// Answers as a person pressing Enter would, and chooses no file.
class DefaultAnswers : public Prompter {
 public:
  MsgResult MsgBox(const QString&, MsgKind, MsgButtons buttons) override {
    return DefaultAnswer(buttons);
  }
  void ShowMessage(const QString&) override {}
  std::optional<QString> AskOpenFile(const QString&) override { return std::nullopt; }
  std::optional<QString> AskSaveFile(const QString&, const QString&) override {
    return std::nullopt;
  }
  std::optional<QString> AskFolder(const QString&) override { return std::nullopt; }
};

Prompter*& installed() {
  static Prompter* p = nullptr;
  return p;
}

}  // namespace

Prompter& CurrentPrompter() {
  static DefaultAnswers fallback;
  return installed() ? *installed() : fallback;
}

// Stores the bare pointer and never deletes it, so the caller must keep the object alive until
// another one, or nullptr, is set.
void SetPrompter(Prompter* prompter) { installed() = prompter; }

}  // namespace ordal
