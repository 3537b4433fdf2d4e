/*
 * Lets a test drive code that would otherwise ask a person: the test queues replies first, the
 * code calls the overrides, and the test then reads back what was asked. Message boxes and
 * choosers draw on separate queues, so only the order within each kind matters.
 */
#pragma once

#include <QStringList>

#include <deque>
#include <optional>
#include <vector>

#include "widgets/prompter.h"

namespace ordal {

// Answers from a script, and records every message it was shown.
class ScriptedPrompter : public Prompter {
 public:
  struct Shown {
    QString text;
    MsgKind kind;
    MsgButtons buttons;
    bool plain;  // ShowMessage
  };

  MsgResult MsgBox(const QString& text, MsgKind kind, MsgButtons buttons) override {
    shown_.push_back({text, kind, buttons, false});
    if (answers_.empty()) return DefaultAnswer(buttons);
    const MsgResult r = answers_.front();
    answers_.pop_front();
    return r;
  }
  void ShowMessage(const QString& text) override {
    shown_.push_back({text, MsgKind::Information, MsgButtons::Ok, true});
  }
  std::optional<QString> AskOpenFile(const QString& filter) override {
    filters_.append(filter);
    return nextFile();
  }
  std::optional<QString> AskSaveFile(const QString& filter, const QString&) override {
    filters_.append(filter);
    return nextFile();
  }
  // Shares one queue with the file choosers, so paths must be queued in call order across all
  // three; the caption is not recorded.
  std::optional<QString> AskFolder(const QString&) override { return nextFile(); }

  // Answers used in order; when they run out, a message box takes its default answer
  // (DefaultAnswer) and a chooser is cancelled.
  void QueueAnswer(MsgResult answer) { answers_.push_back(answer); }
  // A queued nullopt cancels one chooser: after nullopt, "b.txt", the first call is cancelled and
  // the second gets "b.txt".
  void QueueFile(const std::optional<QString>& path) { files_.push_back(path); }

  const std::vector<Shown>& ShownMessages() const { return shown_; }
  QStringList ShownTexts() const {
    QStringList out;
    for (const Shown& s : shown_) out.append(s.text);
    return out;
  }
  const QStringList& AskedFilters() const { return filters_; }
  // Unused answers, queued paths and recorded filters survive this.
  void Clear() { shown_.clear(); }

 private:
  std::optional<QString> nextFile() {
    if (files_.empty()) return std::nullopt;
    // Copied, since pop_front destroys the element.
    const std::optional<QString> next = files_.front();
    files_.pop_front();
    return next;
  }

  std::deque<MsgResult> answers_;
  std::deque<std::optional<QString>> files_;
  std::vector<Shown> shown_;
  QStringList filters_;
};

}  // namespace ordal
