#pragma once

#include <QString>
#include <QVariant>

namespace ordal {

// What the person last chose in one dialog for one format (a separator, a first row, 清空现有数据
// ...), kept per user in the configuration folder beside the file choosers' last folder. A
// dialog reads its choices when it is built and writes them on 确定; a choice never made reads
// as the dialog's own default.
class DialogChoices {
 public:
  // `dialog` names the dialog, `format` what the choices belong to within it (the direction
  // and the file type), so that a separator chosen for one format is not another's.
  DialogChoices(const QString& dialog, const QString& format);

  bool Has(const QString& key) const;
  QVariant Value(const QString& key) const;  // invalid when never chosen
  void SetValue(const QString& key, const QVariant& value);
  // A text separator (TAB , ; |), kept by its name; 0 when none was kept.
  char Separator(const QString& key) const;
  void SetSeparator(const QString& key, char separator);

 private:
  QString group_;
};

}  // namespace ordal
