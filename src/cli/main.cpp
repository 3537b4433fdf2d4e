/*
 * Brings up the Qt application and the shared setup before running the command given by the
 * arguments.
 */
#include <QCoreApplication>

#include "cli_app.h"
#include "config/application_setup.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  ordal::SetUpApplication();
  return ordal::cli::Run(QCoreApplication::arguments());
}
