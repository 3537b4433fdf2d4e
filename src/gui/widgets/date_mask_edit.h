#pragma once

#include <QLineEdit>
#include <QString>

namespace ordal {

// A date box masked yyyy/mm/dd whose value is the eight digits yyyymmdd.
class DateMaskEdit : public QLineEdit {
  Q_OBJECT
 public:
  explicit DateMaskEdit(QWidget* parent = nullptr);
  QString Digits() const;
  void SetDigits(const QString& digits);
};

}  // namespace ordal
