/*
 * Words the places and record lists that the checks put into their findings. Rows come in counted
 * from 0 and are shown counted from 1.
 */
#include "checks/check_place.h"

#include <QStringList>

#include "feedback/source_place.h"
#include "records/record_table.h"

namespace ordal {

SourcePlace CheckPlace(const RecordTable& table, int row, int field) {
  SourcePlace p;
  p.row = row + 1;
  p.place = RecordPlace(row + 1);
  // A field outside the table, such as -1 for one not found, leaves the column title empty.
  if (field >= 0 && field < table.FieldCount()) {
    p.column = table.Field(field).title;
    while (p.column.endsWith(u'*')) p.column.chop(1);
  }
  return p;
}

SourcePlace BatchPlace(const QString& place, const QString& column) {
  SourcePlace p;
  p.place = place;
  p.column = column;
  return p;
}

QString RecordList(const std::vector<int>& rows, int except) {
  constexpr int kShown = 10;
  QStringList numbers;
  int count = 0;
  for (const int row : rows) {
    if (row == except) continue;
    // Counting goes on past the tenth number because the closing text needs the full count: 12
    // rows show ten numbers and then 等12条记录.
    if (++count <= kShown) numbers << QString::number(row + 1);
  }
  QString text = QStringLiteral("第%1条记录").arg(numbers.join(u'、'));
  if (count > kShown) text += QStringLiteral("等%1条记录").arg(count);
  return text;
}

}  // namespace ordal
