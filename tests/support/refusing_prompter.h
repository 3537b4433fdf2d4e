#pragma once

// A Prompter for code that must not ask a person anything: every call is a fault. Each call
// is recorded and handed to the failure hook (a gtest ADD_FAILURE, say); the answers are
// those of a cancelled dialog. Installed for its lifetime; the earlier prompter comes back.

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>

#include "feedback/prompter.h"

namespace ordal {

class RefusingPrompter : public Prompter {
 public:
  using Failure = std::function<void(const QString& call)>;

  explicit RefusingPrompter(Failure failure = {})
      : failure_(std::move(failure)), previous_(&CurrentPrompter()) {
    SetPrompter(this);
  }
  ~RefusingPrompter() override { SetPrompter(previous_); }
  RefusingPrompter(const RefusingPrompter&) = delete;
  RefusingPrompter& operator=(const RefusingPrompter&) = delete;

  MsgResult MsgBox(const QString& text, MsgKind, MsgButtons) override {
    refuse(QStringLiteral("MsgBox: ") + text);
    return MsgResult::Cancel;
  }
  void ShowMessage(const QString& text) override { refuse(QStringLiteral("ShowMessage: ") + text); }
  std::optional<QString> AskOpenFile(const QString& filter) override {
    refuse(QStringLiteral("AskOpenFile: ") + filter);
    return std::nullopt;
  }
  std::optional<QString> AskSaveFile(const QString& filter, const QString&) override {
    refuse(QStringLiteral("AskSaveFile: ") + filter);
    return std::nullopt;
  }
  std::optional<QString> AskFolder(const QString& caption) override {
    refuse(QStringLiteral("AskFolder: ") + caption);
    return std::nullopt;
  }

  const QStringList& Calls() const { return calls_; }

 private:
  void refuse(const QString& call) {
    calls_.append(call);
    if (failure_) failure_(call);
  }

  Failure failure_;
  Prompter* previous_;
  QStringList calls_;
};

}  // namespace ordal
