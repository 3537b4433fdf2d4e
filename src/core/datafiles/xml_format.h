#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>

#include "datafiles/file_format.h"
#include "datafiles/xml_file_stream.h"

namespace ordal {

// Reader of the older XML data files (all five kinds). Never writes: a file opened from XML
// is saved in the standard format. The standard reader hands files that start with "<?xm"
// to it and runs DoRead inside its own progress dialog.
//
// Open mode fills the kind's table(s) with the file's records only; import mode
// (ReturnAsData with a return kind 2 or 4) appends return records to a payroll or
// withholding data table in PrimaryTable.
class XmlFormat : public FileFormat {
 public:
  bool ReturnAsData = false;
  int32_t ReturnPart = 0;  // with ReturnAsData: 0 succeeded, 1 failed, 2 both
  XmlLimits Limits;

  bool DoRead() override;
  bool DoWrite() override;
  bool HasNameField() const override;
  bool ChecksAccounts() const override;

 private:
  bool importMode() const;
};

// The day number of a date text ("2009-03-15", "2009/3/15", "20090315", each optionally with
// a time of day "14:30[:00[.zzz]]" after a blank or "T"): days since 30 December 1899, the
// fraction the time of day. Whole days give an integer text ("39887"); a time gives a
// decimal fraction of at most 10 digits without trailing zeros ("39887.6041666667").
// nullopt when the text is no such date.
std::optional<QByteArray> DateSerialText(const QString& text);

}  // namespace ordal
