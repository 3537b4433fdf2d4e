#pragma once

#include <QString>

#include <functional>

namespace ordal {

// What a file operator's worker sees of its progress sink, which the caller passes in. The
// desktop program implements it with the modal dialog; tests and ordal-cli with
// ScriptedProgress; SilentProgress serves where nobody watches.
class Progress {
 public:
  using Work = std::function<bool()>;

  virtual ~Progress() = default;

  virtual void SetTitle(const QString& title) = 0;      // the heading line
  virtual void SetCaption(const QString& caption) = 0;  // the window caption
  virtual void SetStatus(const QString& text) = 0;      // the status line
  virtual void SetTotal(int total) = 0;                 // maximum := total, position := 0
  virtual void Step() = 0;                              // position + 1
  virtual void ProcessMessages() = 0;                   // lets pending user input through
  virtual bool Cancelled() const = 0;                   // the user pressed 取消

  // Shows the dialog, runs the work once it is visible, and returns when the dialog closes:
  // at once on success or cancel, after the user's 关闭 on failure. An exception that
  // escapes the work is shown on the status line and counts as failure. Returns the work's
  // result.
  virtual bool Run(const Work& work) = 0;

  // The count text: "已处理 %d 笔 / 总共 %d 笔", or "分析中..." while the maximum is 0.
  static QString CountText(int position, int maximum);
};

// Runs work with the rule every Progress::Run shares: exceptions become the status line
// (the error's own text, "未知错误." when it has none) and a false result.
bool RunWorkGuarded(Progress& progress, const Progress::Work& work);

}  // namespace ordal
