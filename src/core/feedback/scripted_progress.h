#pragma once

#include <QStringList>

#include "feedback/progress.h"

namespace ordal {

// A Progress without a window: records what it was told, and cancels when a script says so.
class ScriptedProgress : public Progress {
 public:
  void SetTitle(const QString& title) override { title_ = title; }
  void SetCaption(const QString& caption) override { caption_ = caption; }
  void SetStatus(const QString& text) override {
    status_ = text;
    statusHistory_.append(text);
  }
  void SetTotal(int total) override {
    maximum_ = total;
    position_ = 0;
  }
  void Step() override;
  void ProcessMessages() override;
  bool Cancelled() const override { return cancelled_; }
  bool Run(const Work& work) override;

  // Raise the cancel flag once ProcessMessages has been called n times in a run (-1: never).
  void CancelAfterMessages(int n) { cancelAfter_ = n; }
  void Cancel() { cancelled_ = true; }

  const QString& Title() const { return title_; }
  const QString& Caption() const { return caption_; }
  const QString& Status() const { return status_; }
  const QStringList& StatusHistory() const { return statusHistory_; }
  int Position() const { return position_; }
  int Maximum() const { return maximum_; }
  QString CountText() const { return Progress::CountText(position_, maximum_); }

 private:
  QString title_, caption_, status_;
  QStringList statusHistory_;
  int maximum_ = 0, position_ = 0;
  int cancelAfter_ = -1, messages_ = 0;
  bool cancelled_ = false;
};

}  // namespace ordal
