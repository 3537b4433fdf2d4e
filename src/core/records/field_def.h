#pragma once

#include <QByteArray>
#include <QString>

namespace ordal {

enum class FieldType { Text, Currency, Integer };

struct FieldDef {
  QByteArray name;  // xEacNam, zTrxAmt, XCTFIDC ...
  FieldType type = FieldType::Text;
  int size = 0;           // byte width of a text field; 0 for the others
  QString title;          // column title (display label)
  int displayWidth = 10;  // column width in characters
  QString displayFormat;  // "#,##0.00" on the amount fields that have it
};

}  // namespace ordal
