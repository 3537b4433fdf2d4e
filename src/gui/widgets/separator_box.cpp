/*
 * Four radio buttons stand for four separator characters. Separator() reads the character from the
 * checked button, while Fix and Choose go the other way through buttonOf. Fix and Withdraw disable
 * the buttons and nothing here enables them again, so a later Choose changes nothing.
 */
#include "widgets/separator_box.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QRadioButton>

#include "datafiles/port_file_info.h"

namespace ordal {

SeparatorBox::SeparatorBox(QWidget* parent) : QGroupBox(QStringLiteral("文本文件分隔符"), parent) {
  auto* layout = new QGridLayout(this);
  buttons_ = new QButtonGroup(this);
  auto button = [&](const QString& caption, const char* name, int row, int column) {
    auto* radio = new QRadioButton(caption, this);
    radio->setObjectName(QLatin1String(name));
    buttons_->addButton(radio);
    layout->addWidget(radio, row, column);
    return radio;
  };
  rbTab = button(QStringLiteral("制表符(TAB)"), "rbTab", 0, 0);
  rbComma = button(QStringLiteral("逗号(\" , \")"), "rbComma", 0, 1);
  rbSemicolon = button(QStringLiteral("分号(\" ; \")"), "rbSemicolon", 1, 0);
  rbVLine = button(QStringLiteral("竖线(\" | \")"), "rbVLine", 1, 1);
  rbTab->setChecked(true);
}

char SeparatorBox::Separator() const {
  if (rbTab->isChecked()) return '\t';
  if (rbComma->isChecked()) return ',';
  if (rbSemicolon->isChecked()) return ';';
  if (rbVLine->isChecked()) return '|';
  return kNoSeparator;
}

void SeparatorBox::Withdraw() {
  // An exclusive group does not let its checked button be unchecked, so exclusivity is lifted
  // while the buttons are cleared.
  buttons_->setExclusive(false);
  for (QAbstractButton* b : buttons_->buttons()) {
    b->setChecked(false);
    b->setEnabled(false);
  }
  buttons_->setExclusive(true);
}

QRadioButton* SeparatorBox::buttonOf(char separator) const {
  switch (separator) {
    case '\t':
      return rbTab;
    case ',':
      return rbComma;
    case ';':
      return rbSemicolon;
    case '|':
      return rbVLine;
    default:
      return nullptr;
  }
}

void SeparatorBox::Fix(char separator) {
  // For a character without a button the checked one stays as it is, and the buttons are disabled
  // all the same.
  if (QRadioButton* b = buttonOf(separator)) b->setChecked(true);
  for (QRadioButton* b : {rbTab, rbComma, rbSemicolon, rbVLine}) b->setEnabled(false);
}

void SeparatorBox::Choose(char separator) {
  QRadioButton* b = buttonOf(separator);
  if (b != nullptr && b->isEnabled() && isEnabled()) b->setChecked(true);
}

}  // namespace ordal
