#include "history/history_switch.h"

#include <QSettings>

#include "config/app_paths.h"

namespace ordal {

namespace {

// Apart from ordal.ini, whose settings belong to the deployment.
QString settingsFile() { return AppPaths::ConfigFile(QStringLiteral("ordal-user.ini")); }

}  // namespace

bool HistorySwitch::Enabled() {
  const QSettings settings(settingsFile(), QSettings::IniFormat);
  return settings.value(QStringLiteral("PayeeHistory/Enabled"), true).toBool();
}

void HistorySwitch::SetEnabled(bool enabled) {
  QSettings settings(settingsFile(), QSettings::IniFormat);
  settings.setValue(QStringLiteral("PayeeHistory/Enabled"), enabled);
}

}  // namespace ordal
