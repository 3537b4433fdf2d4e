/*
 * Runs the caller's write step and reports the result through the current prompter.
 */
#include "widgets/export_outcome.h"

#include <QDir>

#include "text/ordal_error.h"
#include "widgets/prompter.h"

namespace ordal {

void WriteAndTell(const QString& fileName, const std::function<void(const QString&)>& write,
                  const QString& failedText, const QString& doneText) {
  const QString target = QDir::toNativeSeparators(fileName);
  try {
    write(fileName);
  } catch (const OrdalError& e) {
    // Both arguments go in with one call, so a %1 or %2 inside the path stays plain text.
    CurrentPrompter().MsgBox(failedText.arg(target, e.message()), MsgKind::Error, MsgButtons::Ok);
    return;
  }
  CurrentPrompter().MsgBox(doneText.arg(target), MsgKind::Information, MsgButtons::Ok);
}

}  // namespace ordal
