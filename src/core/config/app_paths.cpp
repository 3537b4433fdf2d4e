#include "config/app_paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#ifndef ORDAL_SOURCE_DATA_DIR
#define ORDAL_SOURCE_DATA_DIR ""
#endif

namespace ordal {

namespace {

QString& overrideDir() {
  static QString dir;
  return dir;
}

QString& resolvedDir() {
  static QString dir;
  return dir;
}

QString exeDir() {
  return QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString();
}

bool holdsConfig(const QString& dir) {
  return QFileInfo::exists(dir + QStringLiteral("/Param.ini")) ||
         QFileInfo::exists(dir + QStringLiteral("/Config.dat"));
}

const char* const kSeededFiles[] = {"Param.ini", "ordal.ini", "批量开户导入模板.xlsx"};

QString resolve() {
  if (!overrideDir().isEmpty()) return overrideDir();
  const QString home = qEnvironmentVariable("ORDAL_HOME");
  if (!home.isEmpty()) return QDir::cleanPath(home);
  const QString exe = exeDir();
  if (!exe.isEmpty() && holdsConfig(exe) && QFileInfo(exe).isWritable()) return exe;
  QString user = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
  if (user.isEmpty()) user = QDir::homePath() + QStringLiteral("/.ordal");
  QDir().mkpath(user);
  const QString shipped = AppPaths::ShippedDataDir();
  for (const char* name : kSeededFiles) {
    const QString target = user + QLatin1Char('/') + QString::fromUtf8(name);
    const QString source = shipped + QLatin1Char('/') + QString::fromUtf8(name);
    if (!QFileInfo::exists(target) && QFileInfo::exists(source)) QFile::copy(source, target);
  }
  return user;
}

}  // namespace

void AppPaths::SetConfigDirOverride(const QString& dir) {
  overrideDir() = dir.isEmpty() ? QString() : QDir::cleanPath(QDir(dir).absolutePath());
  resolvedDir().clear();
}

QString AppPaths::ConfigDir() {
  if (resolvedDir().isEmpty()) resolvedDir() = resolve();
  return resolvedDir();
}

QString AppPaths::ConfigFile(const QString& name) { return ConfigDir() + QLatin1Char('/') + name; }

QString AppPaths::ShippedDataDir() {
  const QString exe = exeDir();
  if (!exe.isEmpty() && QFileInfo::exists(exe + QStringLiteral("/ordal.ini"))) return exe;
  return QString::fromUtf8(ORDAL_SOURCE_DATA_DIR);
}

void AppPaths::Reset() { resolvedDir().clear(); }

}  // namespace ordal
