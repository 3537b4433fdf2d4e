/*
 * Implements the association registry on the current user's classes through QSettings. Each method
 * opens its own QSettings on the same root, so the object holds no state, and keys are translated
 * from backslashes to the slashes QSettings expects. The three editing methods finish with
 * checkStatus, which turns a failed write into an OrdalError. NotifyChanged is separate, so a
 * caller can make several changes and announce them once.
 */
#include "config/association_windows.h"

#ifdef Q_OS_WIN

#include <QSettings>
#include <QStringList>

#include <shlobj.h>

#include "text/ordal_error.h"

namespace ordal {

namespace {

const QString kRoot = QStringLiteral("HKEY_CURRENT_USER\\Software\\Classes");

// QSettings separates keys with "/" and names the default value ".".
QString settingsKey(const QString& key) {
  return QString(key).replace(QLatin1Char('\\'), QLatin1Char('/'));
}
QString valueKey(const QString& key, const QString& name) {
  // The key "QUELMORDAL.agf\Shell\Open\Command" with an empty name becomes
  // "QUELMORDAL.agf/Shell/Open/Command/.".
  return settingsKey(key) + QLatin1Char('/') + (name.isEmpty() ? QStringLiteral(".") : name);
}

void checkStatus(QSettings& settings, const QString& key) {
  // Flushes pending changes first, so that status() reflects this write when it is tested.
  settings.sync();
  if (settings.status() != QSettings::NoError)
    throw OrdalError(QStringLiteral("无法写入注册表项 %1.").arg(key));
}

}  // namespace

bool WindowsAssociationRegistry::KeyExists(const QString& key) const {
  QSettings settings(kRoot, QSettings::NativeFormat);
  const QStringList parts = key.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
  for (const QString& part : parts) {
    // childGroups lists only the current level, so the path is walked one part at a time, ignoring
    // case as the registry does.
    if (!settings.childGroups().contains(part, Qt::CaseInsensitive)) return false;
    settings.beginGroup(part);
  }
  // A key without any parts, such as "", does not exist.
  return !parts.isEmpty();
}

std::optional<QString> WindowsAssociationRegistry::Value(const QString& key,
                                                         const QString& name) const {
  QSettings settings(kRoot, QSettings::NativeFormat);
  const QString k = valueKey(key, name);
  // Asked first because a missing value would otherwise read as an empty string, the same as one
  // stored empty.
  if (!settings.contains(k)) return std::nullopt;
  return settings.value(k).toString();
}

void WindowsAssociationRegistry::SetValue(const QString& key, const QString& name,
                                          const QString& value) {
  QSettings settings(kRoot, QSettings::NativeFormat);
  settings.setValue(valueKey(key, name), value);
  checkStatus(settings, key);
}

void WindowsAssociationRegistry::DeleteValue(const QString& key, const QString& name) {
  QSettings settings(kRoot, QSettings::NativeFormat);
  settings.remove(valueKey(key, name));
  checkStatus(settings, key);
}

void WindowsAssociationRegistry::DeleteKey(const QString& key) {
  QSettings settings(kRoot, QSettings::NativeFormat);
  // Removing a group takes everything below it along. The key must not be empty: QSettings takes
  // "" to mean all of the current group, here the whole classes root.
  settings.remove(settingsKey(key));
  checkStatus(settings, key);
}

void WindowsAssociationRegistry::NotifyChanged() {
  // Explorer caches associations and picks up the changes on this call, so it belongs after the
  // last write.
  SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_IDLIST, nullptr, nullptr);
}

}  // namespace ordal

#endif
