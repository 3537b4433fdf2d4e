#pragma once

#include <QString>

#include <cstdint>
#include <optional>

#include "datafiles/column_mapping.h"
#include "datafiles/standard_format.h"

namespace ordal {

// The values of a format's options, gathered before a read or write; a format takes those it
// declares and leaves the rest alone.
struct PortSettings {
  QString FileName;
  QString SecondFileName;  // the failed records of a return
  // The text separator; without one a ".csv" file is comma-separated and any other tabbed.
  std::optional<char> Separator;
  int32_t StartRow = 2;
  int32_t StartColumn = 1;
  int32_t ReturnPart = kReturnSucceeded;
  bool ClearExisting = false;
  // How an import finds its columns; the fixed order unless told.
  ColumnMapping Mapping;
};

// Whether a text file's values are separated and quoted as in a CSV file: its extension is
// ".csv", in any case.
bool IsCsvName(const QString& fileName);

}  // namespace ordal
