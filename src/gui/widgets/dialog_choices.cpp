#include "widgets/dialog_choices.h"

#include <QSettings>

#include "config/app_paths.h"

namespace ordal {

namespace {

QSettings keptChoices() {
  return QSettings(AppPaths::ConfigFile(QStringLiteral("dialogs.ini")), QSettings::IniFormat);
}

// A group name of one level: the settings take "/" and "\" as group separators.
QString groupPart(QString part) {
  part.replace(u'/', u'_');
  part.replace(u'\\', u'_');
  return part.isEmpty() ? QStringLiteral("_") : part;
}

struct SeparatorName {
  char separator;
  const char* name;
};
constexpr SeparatorName kSeparatorNames[] = {
    {'\t', "tab"}, {',', "comma"}, {';', "semicolon"}, {'|', "bar"}};

}  // namespace

DialogChoices::DialogChoices(const QString& dialog, const QString& format)
    : group_(QStringLiteral("Choices/") + groupPart(dialog) + u'/' + groupPart(format) + u'/') {}

bool DialogChoices::Has(const QString& key) const { return keptChoices().contains(group_ + key); }

QVariant DialogChoices::Value(const QString& key) const {
  return keptChoices().value(group_ + key);
}

void DialogChoices::SetValue(const QString& key, const QVariant& value) {
  QSettings kept = keptChoices();
  kept.setValue(group_ + key, value);
}

char DialogChoices::Separator(const QString& key) const {
  const QString name = Value(key).toString();
  for (const SeparatorName& s : kSeparatorNames)
    if (name == QLatin1String(s.name)) return s.separator;
  return 0;
}

void DialogChoices::SetSeparator(const QString& key, char separator) {
  for (const SeparatorName& s : kSeparatorNames)
    if (separator == s.separator) SetValue(key, QLatin1String(s.name));
}

}  // namespace ordal
