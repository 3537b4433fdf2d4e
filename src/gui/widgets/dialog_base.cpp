#include "widgets/dialog_base.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "widgets/app_font.h"
#include "widgets/application_title.h"
#include "widgets/enter_to_next.h"
#include "widgets/icons.h"

namespace ordal {

DialogBase::DialogBase(QWidget* parent) : QDialog(parent) {
  setFont(ApplicationFont());
  setWindowTitle(ApplicationTitle());
  setWindowIcon(ProductIcon());  // also when the dialog has no owner to take it from
  // A fixed dialog: title and close button only, no minimise or maximise.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);

  // The raised panel and its shadow share one grid cell; the margins offset them by 4 pixels.
  auto* panelHolder = new QWidget(this);
  auto* holderGrid = new QGridLayout(panelHolder);
  holderGrid->setContentsMargins(0, 0, 0, 0);
  holderGrid->setSpacing(0);

  shadow_ = new QFrame(panelHolder);
  shadow_->setObjectName(QStringLiteral("shadowPanel"));
  shadow_->setAutoFillBackground(true);
  QPalette shadowPalette = shadow_->palette();
  shadowPalette.setColor(QPalette::Window, palette().color(QPalette::Dark));
  shadow_->setPalette(shadowPalette);

  raised_ = new QFrame(panelHolder);
  raised_->setObjectName(QStringLiteral("raisedPanel"));
  raised_->setFrameStyle(QFrame::Panel | QFrame::Raised);
  raised_->setLineWidth(1);
  raised_->setAutoFillBackground(true);

  auto* shadowBox = new QVBoxLayout;
  shadowBox->setContentsMargins(4, 4, 0, 0);
  shadowBox->addWidget(shadow_);
  auto* raisedBox = new QVBoxLayout;
  raisedBox->setContentsMargins(0, 0, 4, 4);
  raisedBox->addWidget(raised_);
  holderGrid->addLayout(shadowBox, 0, 0);
  holderGrid->addLayout(raisedBox, 0, 0);
  shadow_->lower();

  auto* iconFrame = new QFrame(raised_);
  iconFrame->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  auto* iconBox = new QHBoxLayout(iconFrame);
  iconBox->setContentsMargins(3, 3, 3, 3);
  icon_ = new QLabel(iconFrame);
  icon_->setFixedSize(32, 32);
  icon_->setPixmap(DialogIcon());
  iconBox->addWidget(icon_);

  heading_ = new QLabel(QStringLiteral("对话框基类"), raised_);
  heading_->setObjectName(QStringLiteral("heading"));
  heading_->setFont(HeadingFont());
  QPalette headingPalette = heading_->palette();
  headingPalette.setColor(QPalette::WindowText, QColor(0, 128, 128));
  heading_->setPalette(headingPalette);

  auto* top = new QHBoxLayout;
  top->setSpacing(12);
  top->addWidget(iconFrame, 0, Qt::AlignVCenter);
  top->addWidget(heading_, 1, Qt::AlignVCenter);

  content_ = new QWidget(raised_);
  content_->setObjectName(QStringLiteral("contentArea"));

  auto* panelLayout = new QVBoxLayout(raised_);
  panelLayout->setContentsMargins(12, 10, 12, 12);
  panelLayout->setSpacing(10);
  panelLayout->addLayout(top);
  panelLayout->addWidget(content_, 1);

  btnOk = new QPushButton(QStringLiteral("确定"), this);
  btnOk->setObjectName(QStringLiteral("btnOk"));
  btnCancel = new QPushButton(QStringLiteral("取消"), this);
  btnCancel->setObjectName(QStringLiteral("btnCancel"));
  btnOk->setDefault(true);
  connect(btnOk, &QPushButton::clicked, this, &DialogBase::accept);
  connect(btnCancel, &QPushButton::clicked, this, &DialogBase::reject);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(btnOk);
  buttons->addWidget(btnCancel);

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(10, 10, 10, 10);
  outer->setSpacing(10);
  outer->addWidget(panelHolder, 1);
  outer->addLayout(buttons);
  outer->setSizeConstraint(QLayout::SetFixedSize);

  EnterToNext::Install(this);
}

QPushButton* DialogBase::NewButton(const QString& text, const char* name, QWidget* parent) {
  auto* button = new QPushButton(text, parent);
  button->setObjectName(QLatin1String(name));
  button->setAutoDefault(false);
  return button;
}

void DialogBase::LetGrow() {
  setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
  layout()->setSizeConstraint(QLayout::SetDefaultConstraint);
}

void DialogBase::SetHeading(const QString& heading) {
  // The caption names the dialog's job, as its heading does, unless the dialog chose its own.
  if (!heading.isEmpty() &&
      (windowTitle() == ApplicationTitle() || windowTitle() == heading_->text()))
    setWindowTitle(heading);
  heading_->setText(heading);
}

QString DialogBase::Heading() const { return heading_->text(); }

void DialogBase::SetIcon(const QPixmap& icon) {
  icon_->setPixmap(icon.scaled(32, 32, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

void DialogBase::accept() {
  if (CheckOk()) QDialog::accept();
}

void DialogBase::reject() {
  if (CheckCancel()) QDialog::reject();
}

bool DialogBase::CheckOk() { return true; }

bool DialogBase::CheckCancel() { return true; }

void DialogBase::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (centred_) return;
  centred_ = true;
  putButtonsLast();
  QScreen* screen = parentWidget() != nullptr ? parentWidget()->screen() : this->screen();
  if (screen == nullptr) return;
  QRect frame = frameGeometry();
  frame.moveCenter(screen->availableGeometry().center());
  move(frame.topLeft());
}

void DialogBase::putButtonsLast() {
  // The derived dialog's controls come first in the tab order, then 确定 and 取消.
  QWidget* last = nullptr;
  for (QWidget* w = btnCancel->nextInFocusChain(); w != btnOk && w != btnCancel;
       w = w->nextInFocusChain()) {
    if (w != this && isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) != 0 &&
        w->focusProxy() == nullptr) {
      last = w;
    }
  }
  if (last == nullptr) return;
  setTabOrder(last, btnOk);
  setTabOrder(btnOk, btnCancel);
}

void DialogBase::keyPressEvent(QKeyEvent* event) {
  // Enter never closes the dialog by itself; a focused button handles it before it gets here.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

}  // namespace ordal
