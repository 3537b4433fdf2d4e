#pragma once

#include <QString>

#include <functional>

namespace ordal {

// Writes the file the clerk chose to export to and tells how it went: failedText with the
// file (%1) and the reason (%2), or doneText with the file (%1).
void WriteAndTell(const QString& fileName, const std::function<void(const QString&)>& write,
                  const QString& failedText, const QString& doneText);

}  // namespace ordal
