/*
 * Builds a fixed-size about box from nested layouts: the icon and a column of texts in a sunken
 * panel, with the OK button centred below. The link opens through Qt, without a slot here, and
 * showEvent places the finished window in the middle of the screen.
 */
#include "dialogs/about_dialog.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "widgets/app_font.h"
#include "widgets/icons.h"

namespace ordal {

QString AboutDialog::WebAddress() { return QStringLiteral("https://www.quelmordal-bank.example"); }

AboutDialog::AboutDialog(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("关于"));
  setFont(ApplicationFont());
  // CustomizeWindowHint drops the default title bar hints, so the ones wanted have to be named.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);

  auto* icon = new QLabel(this);
  icon->setPixmap(ProductIcon().pixmap(48, 48));
  icon->setAlignment(Qt::AlignTop);

  auto* product = new QLabel(QStringLiteral("代发代扣Ordal工具软件3.4版"), this);
  // Changes a copy of the label's font, so the size stays two points above the application font.
  QFont bold = product->font();
  bold.setBold(true);
  bold.setPointSize(bold.pointSize() + 2);
  product->setFont(bold);

  auto* issuer = new QLabel(QStringLiteral("奎尔莫达银行股份有限公司 发行"), this);
  auto* link = new QLabel(QStringLiteral("<a href=\"%1\">%1</a>").arg(WebAddress()), this);
  link->setObjectName(QStringLiteral("webLink"));
  link->setTextFormat(Qt::RichText);
  link->setTextInteractionFlags(Qt::TextBrowserInteraction);
  link->setOpenExternalLinks(true);
  link->setCursor(Qt::PointingHandCursor);

  auto* texts = new QVBoxLayout;
  texts->setSpacing(8);
  texts->addWidget(product);
  texts->addWidget(issuer);
  texts->addWidget(link);
  texts->addStretch(1);

  auto* panel = new QFrame(this);
  panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  auto* panelLayout = new QHBoxLayout(panel);
  panelLayout->setContentsMargins(16, 16, 24, 16);
  panelLayout->setSpacing(16);
  panelLayout->addWidget(icon);
  panelLayout->addLayout(texts, 1);

  auto* ok = new QPushButton(QStringLiteral("确定"), this);
  ok->setObjectName(QStringLiteral("btnOk"));
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);  // Esc rejects: the same close

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(ok);
  buttons->addStretch(1);

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(12, 12, 12, 12);
  outer->setSpacing(12);
  outer->addWidget(panel);
  outer->addLayout(buttons);
  // Holds the dialog at its layout's size hint, so it cannot be resized.
  outer->setSizeConstraint(QLayout::SetFixedSize);
}

// Centres the frame, title bar included, in the area that taskbars leave free. A 400 by 240 frame
// in an area of 1920 by 1040 at the origin lands at (760, 400). It runs at each show, so a dialog
// moved earlier is centred again.
void AboutDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (QScreen* s = screen()) {
    QRect frame = frameGeometry();
    frame.moveCenter(s->availableGeometry().center());
    move(frame.topLeft());
  }
}

}  // namespace ordal
