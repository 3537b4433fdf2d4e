#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <vector>

namespace ordal {

class RecordTable;

// One column of a foreign format mapped to a field of a table.
struct FieldInfo {
  int FieldIndex = -1;  // -1: the table has no such field; -2: carried by another column
  QString DisplayName;
};
using FieldInfos = std::vector<FieldInfo>;

// The canonical columns of a kind mapped to the fields of `table`.
int BuildColumnMap(const RecordTable& table, int kind, bool firstTable, FieldInfos& infos);
// The canonical field names of a kind's layout, in layout order.
void LoadLayoutFieldNames(int kind, bool firstTable, QList<QByteArray>& names);

}  // namespace ordal
