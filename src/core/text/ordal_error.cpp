/*
 * Chooses an error's text by its dynamic type, so an OrdalError caught as std::exception still
 * gives its QString without a conversion through what().
 */
#include "text/ordal_error.h"

namespace ordal {

QString UnknownErrorText() { return QStringLiteral("未知错误."); }

QString ErrorTextOf(const std::exception& error) {
  if (const auto* own = dynamic_cast<const OrdalError*>(&error))
    return own->message().isEmpty() ? UnknownErrorText() : own->message();
  const QString what = QString::fromLocal8Bit(error.what());
  return what.isEmpty() ? UnknownErrorText() : what;
}

}  // namespace ordal
