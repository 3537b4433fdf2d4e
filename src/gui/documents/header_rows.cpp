/*
 * Builds a window header from coloured strips: one function frames a row and hands back its
 * layout, the other fills that layout with a label and box at a time.
 */
#include "documents/header_rows.h"

#include <QColor>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPalette>
#include <QVBoxLayout>

namespace ordal {

QHBoxLayout* AddColouredRow(QWidget* parent, const QColor& colour, QVBoxLayout* outer) {
  auto* row = new QFrame(parent);
  // A plain frame leaves its background unpainted, so the Window colour would not show without
  // this.
  row->setAutoFillBackground(true);
  QPalette palette = row->palette();
  palette.setColor(QPalette::Window, colour);
  row->setPalette(palette);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(8, 5, 8, 5);
  layout->setSpacing(6);
  outer->addWidget(row);
  return layout;
}

QLabel* AddLabelled(QHBoxLayout* row, const QString& text, QWidget* box, int stretch) {
  auto* label = new QLabel(text, row->parentWidget());
  label->setBuddy(box);
  row->addWidget(label);
  row->addWidget(box, stretch);
  return label;
}

}  // namespace ordal
