/*
 * Reads ordal.ini once, on the first request for any setting, and answers later requests from the
 * cached values. The getters go through values(), which throws OrdalError if there is no file or a
 * key is empty, so even RejectedEmails() needs both keys present.
 */
#include "config/settings.h"

#include <QFileInfo>
#include <QSettings>

#include <optional>

#include "config/app_paths.h"
#include "text/ordal_error.h"

namespace ordal {

namespace {

struct Values {
  QByteArray standardKey;
  QByteArray registryKey;
  QList<QByteArray> rejectedEmails;
};

std::optional<Values>& cache() {
  static std::optional<Values> values;
  return values;
}

QString settingsFile() {
  // The first file found is used alone: a setting missing there is not looked up in the shipped
  // copy.
  QString own = AppPaths::ConfigFile(QStringLiteral("ordal.ini"));
  if (QFileInfo::exists(own)) return own;
  QString shipped = AppPaths::ShippedDataDir() + QStringLiteral("/ordal.ini");
  if (QFileInfo::exists(shipped)) return shipped;
  return {};
}

const Values& values() {
  if (!cache()) {
    const QString file = settingsFile();
    if (file.isEmpty()) throw OrdalError(QStringLiteral("没有找到配置文件 ordal.ini."));
    QSettings ini(file, QSettings::IniFormat);
    Values v;
    v.standardKey = ini.value(QStringLiteral("Cipher/StandardKey")).toString().toLatin1();
    v.registryKey = ini.value(QStringLiteral("Cipher/RegistryKey")).toString().toLatin1();
    for (const QString& e : ini.value(QStringLiteral("Checks/RejectedEmails")).toStringList()) {
      if (!e.trimmed().isEmpty()) v.rejectedEmails.append(e.trimmed().toUtf8());
    }
    // Checked before the cache is filled, so after a failure the next call reads the file again.
    if (v.standardKey.isEmpty() || v.registryKey.isEmpty())
      throw OrdalError(QStringLiteral("配置文件 ordal.ini 缺少密钥设置."));
    cache() = v;
  }
  return *cache();
}

}  // namespace

QByteArray Settings::StandardKey() { return values().standardKey; }
QByteArray Settings::RegistryKey() { return values().registryKey; }
QList<QByteArray> Settings::RejectedEmails() { return values().rejectedEmails; }
void Settings::Reset() { cache().reset(); }

}  // namespace ordal
