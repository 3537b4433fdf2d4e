#pragma once

#include <QFont>

namespace ordal {

// Arial 9 pt, falling back to a Chinese font for the characters Arial lacks.
QFont ApplicationFont();

// The heading font of the dialogs: a bold Kai face of 21 pixels (a CJK sans serif when no Kai
// face is installed).
QFont HeadingFont();

}  // namespace ordal
