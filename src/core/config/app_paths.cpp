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

// What a new configuration folder starts with.
const char* const kSeededFiles[] = {"Param.ini", "ordal.ini"};
// The per-user folder has also held the template since the program looked for it there.
const char* const kUserSeededFiles[] = {"Param.ini", "ordal.ini", "批量开户导入模板.xlsx"};

// Copies each missing file of `names` from the shipped defaults; an existing file, however it
// looks, is the user's and stays as it is.
template <typename Names>
void seed(const QString& dir, const Names& names) {
  const QString shipped = AppPaths::ShippedDataDir();
  if (shipped.isEmpty() || QDir(shipped) == QDir(dir)) return;
  for (const char* name : names) {
    const QString target = dir + QLatin1Char('/') + QString::fromUtf8(name);
    const QString source = shipped + QLatin1Char('/') + QString::fromUtf8(name);
    if (!QFileInfo::exists(target) && QFileInfo::exists(source)) QFile::copy(source, target);
  }
}

// The folder ORDAL_HOME names is seeded only while it is fresh: missing or empty. One that
// holds anything is taken as the user set it up.
QString seededWhenFresh(const QString& dir) {
  const QDir folder(dir);
  const bool fresh = !folder.exists() || folder.isEmpty(QDir::AllEntries | QDir::Hidden |
                                                        QDir::System | QDir::NoDotAndDotDot);
  if (fresh && QDir().mkpath(dir)) seed(dir, kSeededFiles);
  return dir;
}

QString resolve() {
  // A script's --config-dir is used exactly as given: a missing one stays missing, so that a
  // mistyped folder fails instead of starting an empty configuration.
  if (!overrideDir().isEmpty()) return overrideDir();
  const QString home = qEnvironmentVariable("ORDAL_HOME");
  if (!home.isEmpty()) return seededWhenFresh(QDir::cleanPath(QDir(home).absolutePath()));
  const QString exe = exeDir();
  if (!exe.isEmpty() && holdsConfig(exe) && QFileInfo(exe).isWritable()) return exe;
  QString user = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
  if (user.isEmpty()) user = QDir::homePath() + QStringLiteral("/.ordal");
  QDir().mkpath(user);
  seed(user, kUserSeededFiles);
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
  if (!exe.isEmpty()) {
    if (QFileInfo::exists(exe + QStringLiteral("/ordal.ini"))) return exe;
    // Installed: the programs in <prefix>/bin, their data in <prefix>/share/ordal.
    const QString installed = QDir::cleanPath(exe + QStringLiteral("/../share/ordal"));
    if (QFileInfo::exists(installed + QStringLiteral("/ordal.ini"))) return installed;
  }
  return QString::fromUtf8(ORDAL_SOURCE_DATA_DIR);
}

void AppPaths::Reset() { resolvedDir().clear(); }

}  // namespace ordal
