#pragma once

#include <QString>

#include "datafiles/file_format.h"
#include "records/currency.h"

namespace ordal {

class PortFormat;

// The Shekou Communications DBF tables: the old-version layout with FEE_DATE, the record's
// reference. Imports fill a payroll or withholding document; the answer of a return writes a
// succeeded and a failed table beside the source data table "quelm.dbf", whose accounts it
// writes back.
class ShekouFormat : public FileFormat {
 public:
  QString SecondFileName;  // the failed records' answer table

  static const PortFormat& Port();

  bool DoRead() override;
  bool DoWrite() override;

  // The workers; each raises OrdalError on failure and returns false when cancelled. The
  // import reads the whole table into PrimaryTable, the staging table, with every finding in
  // Report.
  bool ReadShekouDBF();
  bool WriteShekouAnswer();

  static QString SourceFileName() { return QStringLiteral("quelm.dbf"); }
};

}  // namespace ordal
