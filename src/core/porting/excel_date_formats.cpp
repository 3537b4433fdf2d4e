/*
 * Decides whether a number format shows a number as a date or a time. A format the workbook
 * defines is scanned once, on definition, and the stored answer takes precedence over the built-in
 * numbering.
 */
#include "porting/excel_date_formats.h"

namespace ordal {

void ExcelDateFormats::Define(int id, QStringView code) { own_.insert(id, IsDateFormatCode(code)); }

bool ExcelDateFormats::IsDate(int id) const {
  const auto it = own_.constFind(id);
  return it != own_.constEnd() ? *it : IsBuiltInDateFormat(id);
}

bool IsDateFormatCode(QStringView code) {
  for (qsizetype i = 0; i < code.size(); ++i) {
    const char16_t c = code[i].unicode();
    switch (c) {
      case u'"': {
        // Jumps to the closing quote, so the d in 0"d" does not count; without a closing quote the
        // scan ends with false.
        const qsizetype close = code.indexOf(u'"', i + 1);
        if (close < 0) return false;
        i = close;
        break;
      }
      case u'[': {
        const qsizetype close = code.indexOf(u']', i + 1);
        if (close < 0) return false;
        i = close;
        break;
      }
      case u'\\':  // the next character stands as it is
      case u'_':   // the next character's width as a blank
      case u'*':   // the next character repeated to fill the cell
        // Steps over the character after the sign too, so an escaped d is no date letter.
        ++i;
        break;
      case u'd':
      case u'D':
      case u'm':
      case u'M':
      case u'y':
      case u'Y':
      case u'h':
      case u'H':
      case u's':
      case u'S':
        return true;
      default:
        break;
    }
  }
  return false;
}

bool IsBuiltInDateFormat(int id) {
  return (id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) ||
         (id >= 50 && id <= 58);
}

}  // namespace ordal
