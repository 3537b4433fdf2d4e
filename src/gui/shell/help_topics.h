#pragma once

#include <QString>

class QWidget;

namespace ordal {

// The page of the manual that explains `window` ("payroll.html#return"): the active document
// of the main window, a dialog by its class; the contents page for anything else.
QString HelpTopicFor(const QWidget* window);

}  // namespace ordal
