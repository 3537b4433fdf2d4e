/*
 * Sets process-wide state: how one signal is handled, and the names Qt builds its standard paths
 * from.
 */
#include "config/application_setup.h"

#include <QCoreApplication>

#include <csignal>

namespace ordal {

void SetUpApplication() {
#ifdef SIGXFSZ
  // With the signal ignored, an oversized write returns EFBIG.
  std::signal(SIGXFSZ, SIG_IGN);
#endif
  // Must precede the first AppPaths::ConfigDir call, which keeps the folder it resolves.
  QCoreApplication::setApplicationName(QStringLiteral("ordal"));
  QCoreApplication::setOrganizationName(QStringLiteral("ordal"));
}

}  // namespace ordal
