#include <QCoreApplication>

#include "cli_app.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("ordal"));
  QCoreApplication::setOrganizationName(QStringLiteral("ordal"));
  return ordal::cli::Run(QCoreApplication::arguments());
}
