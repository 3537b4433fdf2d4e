/*
 * Answers prompts with nobody present: texts go out through PrintError, a box with a Yes button is
 * answered Yes and other boxes Ok, while the file and folder choosers return no value, as a
 * cancelled dialog would.
 */
#include "stderr_prompter.h"

#include "cli_output.h"

namespace ordal::cli {

MsgResult StderrPrompter::MsgBox(const QString& text, MsgKind kind, MsgButtons buttons) {
  PrintError(CaptionOf(kind) + QStringLiteral(": ") + text);
  return (buttons == MsgButtons::YesNo || buttons == MsgButtons::YesNoCancel) ? MsgResult::Yes
                                                                              : MsgResult::Ok;
}

void StderrPrompter::ShowMessage(const QString& text) { PrintError(text); }

std::optional<QString> StderrPrompter::AskOpenFile(const QString&) { return std::nullopt; }

std::optional<QString> StderrPrompter::AskSaveFile(const QString&, const QString&) {
  return std::nullopt;
}

std::optional<QString> StderrPrompter::AskFolder(const QString&) { return std::nullopt; }

}  // namespace ordal::cli
