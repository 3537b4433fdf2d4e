#pragma once

#include <QString>

namespace ordal {

// The caption of the main window and the first caption of every document window and dialog.
inline QString ApplicationTitle() { return QStringLiteral("代发代扣"); }

}  // namespace ordal
