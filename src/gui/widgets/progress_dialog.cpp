#include "widgets/progress_dialog.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWindow>

#include "feedback/silent_progress.h"

namespace ordal {

namespace {
constexpr int kStatusBoxWidth = 380;
constexpr int kRefreshMs = 40;
constexpr int kMessagesMs = 5;
constexpr int kExposePollMs = 10;
constexpr int kExposeWaitMs = 1000;

bool& withoutFocus() {
  static bool on = false;
  return on;
}
}  // namespace

ProgressDialog::WithoutFocusScope::WithoutFocusScope() : before_(withoutFocus()) {
  withoutFocus() = true;
}
ProgressDialog::WithoutFocusScope::~WithoutFocusScope() { withoutFocus() = before_; }

ProgressDialog::ProgressDialog(QWidget* parent) : DialogBase(parent) {
  setWindowTitle(QStringLiteral("进度"));
  setObjectName(QStringLiteral("DlgProgress"));
  // The title bar offers no close button; 取消 / 关闭 is the way out.
  setWindowFlags((windowFlags() | Qt::CustomizeWindowHint | Qt::WindowTitleHint) &
                 ~Qt::WindowCloseButtonHint);

  statusBox_ = new QGroupBox(QStringLiteral("状态"), ContentArea());
  statusBox_->setFixedWidth(kStatusBoxWidth);
  status_ = new QLabel(Progress::CountText(0, 0), statusBox_);
  status_->setObjectName(QStringLiteral("lblStatus"));
  bar_ = new QProgressBar(statusBox_);
  bar_->setRange(0, 0);
  bar_->setTextVisible(false);
  auto* boxLayout = new QVBoxLayout(statusBox_);
  boxLayout->setContentsMargins(2, 6, 2, 6);
  boxLayout->addWidget(status_);
  boxLayout->addWidget(bar_);
  auto* content = new QVBoxLayout(ContentArea());
  content->setContentsMargins(0, 0, 0, 0);
  content->addWidget(statusBox_);
  resetLayout();

  btnOk->setEnabled(false);
  btnOk->hide();
  btnOk->setDefault(false);
  // 取消 takes no focus: an Enter meant for another window never cancels the work.
  btnCancel->setFocusPolicy(Qt::NoFocus);
  btnCancel->setAutoDefault(false);
  btnCancel->setDefault(false);

  refresh_.setSingleShot(true);
  refresh_.setInterval(kRefreshMs);
  connect(&refresh_, &QTimer::timeout, this, [this] { refreshCount(); });
}

void ProgressDialog::SetTitle(const QString& title) {
  SetHeading(title);
  repaint();
}

void ProgressDialog::SetCaption(const QString& caption) { setWindowTitle(caption); }

void ProgressDialog::SetStatus(const QString& text) {
  refresh_.stop();  // a pending count must not overwrite this text
  status_->setText(text);
}

void ProgressDialog::SetTotal(int total) {
  maximum_ = total;
  position_ = 0;
  refreshCount();
}

void ProgressDialog::Step() {
  ++position_;
  if (position_ == maximum_)
    refreshCount();
  else if (!refresh_.isActive())
    refresh_.start();
}

void ProgressDialog::ProcessMessages() {
  if (sinceMessages_.isValid() && sinceMessages_.elapsed() < kMessagesMs) return;
  QCoreApplication::processEvents();
  sinceMessages_.start();
}

bool ProgressDialog::Run(const Work& work) {
  // A worker that starts another operation runs it inside the one already shown.
  if (running_) return RunWorkGuarded(*this, work);
  work_ = work;
  result_ = false;
  setAttribute(Qt::WA_ShowWithoutActivating, withoutFocus());
  exec();
  work_ = nullptr;
  return result_;
}

void ProgressDialog::refreshCount() {
  refresh_.stop();
  bar_->setRange(0, maximum_);
  bar_->setValue(maximum_ == 0 ? 0 : position_);
  status_->setText(Progress::CountText(position_, maximum_));
}

bool ProgressDialog::CheckCancel() {
  if (workDone_ && !cancelled_) return true;
  cancelled_ = true;
  return false;
}

void ProgressDialog::showEvent(QShowEvent* event) {
  DialogBase::showEvent(event);
  if (event->spontaneous()) return;
  SetHeading(QString());
  btnCancel->setText(QStringLiteral("取消"));
  resetLayout();
  // A cancel pressed before the work starts still counts.
  workDone_ = false;
  cancelled_ = false;
  startWhenExposed(0);
}

void ProgressDialog::startWhenExposed(int waitedMs) {
  // The work blocks painting until its first look at pending messages, so it waits until
  // the window system shows the dialog (a short while at most), then paints it once.
  const QWindow* window = windowHandle();
  if (window != nullptr && !window->isExposed() && waitedMs < kExposeWaitMs) {
    QTimer::singleShot(kExposePollMs, this,
                       [this, waitedMs] { startWhenExposed(waitedMs + kExposePollMs); });
    return;
  }
  QTimer::singleShot(0, this, [this] { runWork(); });
}

void ProgressDialog::closeEvent(QCloseEvent* event) {
  if (running_) {
    event->ignore();
    return;
  }
  DialogBase::closeEvent(event);
}

void ProgressDialog::runWork() {
  maximum_ = 0;
  position_ = 0;
  refreshCount();
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);  // layout and paint
  repaint();
  sinceMessages_.invalidate();
  running_ = true;
  const bool ok = RunWorkGuarded(*this, work_);
  running_ = false;
  work_ = nullptr;
  result_ = ok;
  if (ok || cancelled_) {
    refresh_.stop();
    workDone_ = true;
    done(ok ? QDialog::Accepted : QDialog::Rejected);
    return;
  }
  refresh_.stop();
  // Without a count the bar is a busy indicator; left so, it would say the work still runs.
  if (bar_->maximum() == 0) {
    bar_->setRange(0, 1);
    bar_->setValue(0);
  }
  if (status_->fontMetrics().horizontalAdvance(status_->text()) >
      statusBox_->contentsRect().width())
    showFailureLayout();
  btnCancel->setText(QStringLiteral("关闭"));
  workDone_ = true;
}

void ProgressDialog::showFailureLayout() {
  status_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  status_->setWordWrap(true);
  bar_->hide();
}

void ProgressDialog::resetLayout() {
  status_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  status_->setWordWrap(false);
  // a long text is cut at the box's edge instead of widening the dialog
  status_->setMinimumWidth(0);
  status_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  bar_->show();
}

namespace {
ProgressDialog*& installedDialog() {
  static ProgressDialog* dialog = nullptr;
  return dialog;
}
}  // namespace

void InstallProgressDialog() {
  if (installedDialog() != nullptr) return;
  installedDialog() = new ProgressDialog;
  QObject::connect(qApp, &QCoreApplication::aboutToQuit, [] {
    delete installedDialog();
    installedDialog() = nullptr;
  });
}

Progress& FileProgress() {
  if (installedDialog() != nullptr) return *installedDialog();
  return SilentProgress::Instance();
}

}  // namespace ordal
