#pragma once

#include <QString>

#include <vector>

#include "feedback/import_report.h"
#include "feedback/source_place.h"

namespace ordal {

class RecordTable;

// Where a finding of a check stands as the window shows it: the record number in the
// window's order (row + 1) and the column title without the star of a required item.
SourcePlace CheckPlace(const RecordTable& table, int row, int field);
// A finding about the whole batch (totals, the header): place "合计" or "表头", row 0.
SourcePlace BatchPlace(const QString& place, const QString& column = QString());

// The rows (0-based) other than `except` as "第3、8、12条记录": at most ten numbers, then
// "等N条记录" with the count of them all.
QString RecordList(const std::vector<int>& rows, int except = -1);

}  // namespace ordal
