#pragma once

#include <QString>

class QColor;
class QHBoxLayout;
class QLabel;
class QVBoxLayout;
class QWidget;

namespace ordal {

// The payroll windows' header over the grid: rows on their colour, each a run of labelled
// boxes.

// A new row on its colour in parent, added to outer; its layout, which the boxes go into.
QHBoxLayout* AddColouredRow(QWidget* parent, const QColor& colour, QVBoxLayout* outer);

// The box and its label (the box its buddy) at the row's end; the label.
QLabel* AddLabelled(QHBoxLayout* row, const QString& text, QWidget* box, int stretch = 0);

}  // namespace ordal
