#pragma once

#include <QStringList>

#include <deque>
#include <vector>

#include "feedback/prompter.h"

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

  MsgResult MsgBox(const QString& text, MsgKind kind, MsgButtons buttons) override;
  void ShowMessage(const QString& text) override;
  std::optional<QString> AskOpenFile(const QString& filter) override;
  std::optional<QString> AskSaveFile(const QString& filter, const QString& fileName) override;
  std::optional<QString> AskFolder(const QString& caption) override;

  // Answers used in order; when they run out, a message box answers Yes (YesNo*) or Ok, and
  // a chooser is cancelled.
  void QueueAnswer(MsgResult answer) { answers_.push_back(answer); }
  void QueueFile(const std::optional<QString>& path) { files_.push_back(path); }

  const std::vector<Shown>& ShownMessages() const { return shown_; }
  QStringList ShownTexts() const;
  const QStringList& AskedFilters() const { return filters_; }
  void Clear() { shown_.clear(); }

 private:
  std::optional<QString> nextFile();
  std::deque<MsgResult> answers_;
  std::deque<std::optional<QString>> files_;
  std::vector<Shown> shown_;
  QStringList filters_;
};

}  // namespace ordal
