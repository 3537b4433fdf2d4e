#pragma once

#include <QString>

namespace ordal {

// Where a value came from, as the clerk sees it.
struct SourcePlace {
  QString place;   // "B7" (Excel), "第12行" (text line), "第3条记录" (DBF record)
  int row = 0;     // the Excel row, line or record number
  QString column;  // the column title
  QString source;  // the file, when one import reads several (Kovra summary and detail)
};

}  // namespace ordal
