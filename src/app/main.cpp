#include <QApplication>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("ordal"));
  QApplication::setOrganizationName(QStringLiteral("ordal"));
  return 0;
}
