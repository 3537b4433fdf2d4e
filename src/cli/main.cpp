#include <QCoreApplication>

#include <csignal>

#include "cli_app.h"

int main(int argc, char** argv) {
#ifdef SIGXFSZ
  // A file-size limit then fails the write with its cause instead of killing the program.
  std::signal(SIGXFSZ, SIG_IGN);
#endif
  QCoreApplication app(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("ordal"));
  QCoreApplication::setOrganizationName(QStringLiteral("ordal"));
  return ordal::cli::Run(QCoreApplication::arguments());
}
