#pragma once

#include "feedback/notice.h"

namespace ordal {

// Tells the clerk what a file operation had to say, one message box after the other, in
// order: a box of the notice's kind, or a plain message when it has none.
void ShowNotices(const Notices& notices);

}  // namespace ordal
