/*
 * Keeps the process-wide prompter and plays the scripted one. CurrentPrompter returns the
 * installed prompter or a fallback that lives as long as the program. The scripted one records the
 * messages it is shown and takes answers from two queues, one for message boxes and one shared by
 * the three choosers, so files must be queued in the order the choosers will open.
 */
#include "feedback/prompter.h"

#include "feedback/scripted_prompter.h"

namespace ordal {

QString CaptionOf(MsgKind kind) {
  switch (kind) {
    case MsgKind::Information:
      return QStringLiteral("信息");
    case MsgKind::Question:
      return QStringLiteral("确认");
    case MsgKind::Warning:
      return QStringLiteral("注意");
    case MsgKind::Error:
      return QStringLiteral("错误");
  }
  return {};
}

namespace {
Prompter*& installed() {
  static Prompter* p = nullptr;
  return p;
}
}  // namespace

Prompter& CurrentPrompter() {
  static ScriptedPrompter fallback;
  return installed() ? *installed() : fallback;
}

// Only the pointer is kept: the caller owns the prompter and must restore the default before
// destroying it.
void SetPrompter(Prompter* prompter) { installed() = prompter; }

MsgResult ScriptedPrompter::MsgBox(const QString& text, MsgKind kind, MsgButtons buttons) {
  shown_.push_back({text, kind, buttons, false});
  if (!answers_.empty()) {
    // A queued answer is returned as it is, without a check against the buttons offered.
    const MsgResult r = answers_.front();
    answers_.pop_front();
    return r;
  }
  return (buttons == MsgButtons::YesNo || buttons == MsgButtons::YesNoCancel) ? MsgResult::Yes
                                                                              : MsgResult::Ok;
}

void ScriptedPrompter::ShowMessage(const QString& text) {
  shown_.push_back({text, MsgKind::Information, MsgButtons::Ok, true});
}

std::optional<QString> ScriptedPrompter::nextFile() {
  if (files_.empty()) return std::nullopt;
  const bool has = files_.front().has_value();
  const QString path = has ? *files_.front() : QString();
  files_.pop_front();
  // A queued nullopt uses up its turn and cancels that one chooser; the next one takes the
  // following entry.
  if (!has) return std::nullopt;
  return path;
}

std::optional<QString> ScriptedPrompter::AskOpenFile(const QString& filter) {
  filters_.append(filter);
  return nextFile();
}

std::optional<QString> ScriptedPrompter::AskSaveFile(const QString& filter, const QString&) {
  filters_.append(filter);
  return nextFile();
}

std::optional<QString> ScriptedPrompter::AskFolder(const QString&) { return nextFile(); }

QStringList ScriptedPrompter::ShownTexts() const {
  QStringList out;
  for (const Shown& s : shown_) out.append(s.text);
  return out;
}

}  // namespace ordal
