#pragma once

#include <QString>

#include <optional>

#include "feedback/prompter.h"

namespace ordal::cli {

// The command line's person: messages go to standard error, questions take their default
// answer and file choosers are cancelled.
class StderrPrompter : public Prompter {
 public:
  MsgResult MsgBox(const QString& text, MsgKind kind, MsgButtons buttons) override;
  void ShowMessage(const QString& text) override;
  std::optional<QString> AskOpenFile(const QString& filter) override;
  std::optional<QString> AskSaveFile(const QString& filter, const QString& fileName) override;
  std::optional<QString> AskFolder(const QString& caption) override;
};

}  // namespace ordal::cli
