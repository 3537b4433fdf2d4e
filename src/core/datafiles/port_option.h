#pragma once

#include <cstdint>

namespace ordal {

// An option a format needs before a read or write, gathered by the dialog or the command line.
enum class PortOption : uint8_t {
  Separator,      // the text separator: TAB , ; | or a blank
  StartRow,       // the first row of a sheet, 1 to 10
  StartColumn,    // the first column of a sheet, 1 to 10
  ReturnPart,     // a return's succeeded, failed or all records
  ClearExisting,  // 清空现有数据: the staged records replace the document's
  SourcePair,     // an answer is made from the source pair it answers (a file or a folder)
  FailedFile,     // a return's failed records go to a second file
  ColumnTitles,   // the columns may be found by their titles (the mapping step)
};

}  // namespace ordal
