#pragma once

// Acting on a modal dialog from inside the test while exec() runs.

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace ordal::testing {

// Runs `act` on the first modal dialog of type Dialog once it is shown.
template <typename Dialog>
void WhenShown(const std::function<void(Dialog*)>& act) {
  QTimer::singleShot(0, [act] {
    auto* dialog = dynamic_cast<Dialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr) {
      QTimer::singleShot(10, [act] { WhenShown<Dialog>(act); });
      return;
    }
    act(dialog);
  });
}

}  // namespace ordal::testing
