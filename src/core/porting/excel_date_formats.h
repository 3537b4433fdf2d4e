#pragma once

#include <QHash>
#include <QStringView>

namespace ordal {

// Which number formats of a workbook show a number as a date or a time: the workbook's own
// formats by their codes, the others by Excel's built-in numbering.
class ExcelDateFormats {
 public:
  // A format the workbook defines itself; it takes the place of a built-in one of that id.
  void Define(int id, QStringView code);
  bool IsDate(int id) const;

 private:
  QHash<int, bool> own_;
};

// Whether a format code shows dates or times: a d, m, y, h or s (any case) outside quoted
// text, brackets ([Red], [$-804]) and escaped or padding characters.
bool IsDateFormatCode(QStringView code);

// Excel's built-in date and time formats: 14-22 and 45-47, and the East Asian ones
// (27-36, 50-58) that Chinese Excel uses for "yyyy年m月d日" and the like.
bool IsBuiltInDateFormat(int id);

}  // namespace ordal
