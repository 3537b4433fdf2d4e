#pragma once

#include <QElapsedTimer>
#include <QTimer>

#include "feedback/progress.h"
#include "widgets/dialog_base.h"

class QGroupBox;
class QLabel;
class QProgressBar;

namespace ordal {

// The shared progress dialog: a file operator's worker runs inside it once it has appeared,
// on the user-interface thread. 取消 only raises the cancel flag while the work runs; the
// dialog closes itself on success or cancel, and after a failure keeps the failure text with
// the button "关闭". The window's close button does nothing while the work runs.
class ProgressDialog : public DialogBase, public Progress {
  Q_OBJECT
 public:
  explicit ProgressDialog(QWidget* parent = nullptr);

  void SetTitle(const QString& title) override;
  void SetCaption(const QString& caption) override;
  void SetStatus(const QString& text) override;
  void SetTotal(int total) override;
  void Step() override;
  void ProcessMessages() override;
  bool Cancelled() const override { return cancelled_; }
  bool Run(const Work& work) override;

  bool WorkDone() const { return workDone_; }

  // While alive, the dialog appears without taking the focus from the window the person
  // types in (a file handed over by a second start is not the person's doing).
  class WithoutFocusScope {
   public:
    WithoutFocusScope();
    ~WithoutFocusScope();
    WithoutFocusScope(const WithoutFocusScope&) = delete;
    WithoutFocusScope& operator=(const WithoutFocusScope&) = delete;

   private:
    bool before_;
  };
  int Position() const { return position_; }
  int Maximum() const { return maximum_; }

  QGroupBox* StatusBox() const { return statusBox_; }
  QLabel* StatusLabel() const { return status_; }
  QProgressBar* Bar() const { return bar_; }

 protected:
  bool CheckCancel() override;
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void startWhenExposed(int waitedMs);
  void runWork();
  void refreshCount();
  void showFailureLayout();
  void resetLayout();

  QGroupBox* statusBox_ = nullptr;
  QLabel* status_ = nullptr;
  QProgressBar* bar_ = nullptr;
  Work work_;
  bool result_ = false;
  bool workDone_ = true;
  bool cancelled_ = false;
  bool running_ = false;
  int maximum_ = 0;
  int position_ = 0;
  // A million records must not cost a million repaints: the count is shown at most every
  // refresh interval, the last one always; pending input is looked at every few milliseconds.
  QTimer refresh_;
  QElapsedTimer sinceMessages_;
};

// Creates the process's progress dialog on first use; FileProgress hands it to the file
// operators the windows run. It lives until the application quits.
void InstallProgressDialog();
// The sink a window passes to the file operators it runs: the dialog InstallProgressDialog
// made, the silent sink before that (or after the application quit).
Progress& FileProgress();

}  // namespace ordal
