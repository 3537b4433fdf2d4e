#include "porting/excel_xls_reader.h"

#include <freexl.h>

#include <QFile>

#include "porting/excel_workbook.h"
#include "text/ordal_error.h"

namespace ordal {

namespace {

class XlsHandle {
 public:
  ~XlsHandle() {
    if (handle_) freexl_close(handle_);
  }
  const void* handle_ = nullptr;
};

}  // namespace

ExcelSheet ReadXlsSheet(const QString& fileName, const QString& sheetName) {
  XlsHandle xls;
  const QByteArray path = QFile::encodeName(fileName);
  if (freexl_open(path.constData(), &xls.handle_) != FREEXL_OK)
    throw DamagedDataError(DamagedWorkbookMessage(fileName));
  auto damaged = [&] { return DamagedDataError(DamagedWorkbookMessage(fileName)); };

  unsigned int info = 0;
  if (freexl_get_info(xls.handle_, FREEXL_BIFF_PASSWORD, &info) != FREEXL_OK ||
      info == FREEXL_BIFF_OBFUSCATED)
    throw damaged();
  unsigned int sheetCount = 0;
  if (freexl_get_info(xls.handle_, FREEXL_BIFF_SHEET_COUNT, &sheetCount) != FREEXL_OK ||
      sheetCount == 0)
    throw damaged();

  ExcelSheet sheet;
  unsigned short chosen = 0;
  bool found = sheetName.isEmpty();
  for (unsigned short i = 0; i < sheetCount && i < 65535; ++i) {
    const char* name = nullptr;
    if (freexl_get_worksheet_name(xls.handle_, i, &name) != FREEXL_OK) throw damaged();
    const QString thisName = name ? QString::fromUtf8(name) : QString();
    if (found || thisName.compare(sheetName, Qt::CaseInsensitive) == 0) {
      chosen = i;
      sheet.Name = thisName;
      found = true;
      break;
    }
  }
  if (!found) throw OrdalError(QStringLiteral("文件 %1 中没有工作表 %2.").arg(fileName, sheetName));
  if (freexl_select_active_worksheet(xls.handle_, chosen) != FREEXL_OK) throw damaged();

  unsigned int rows = 0;
  unsigned short columns = 0;
  if (freexl_worksheet_dimensions(xls.handle_, &rows, &columns) != FREEXL_OK) throw damaged();
  // BIFF8 sheets hold at most 65536 rows of 256 columns.
  if (rows > 65536 || columns > 256) throw damaged();

  for (unsigned int r = 0; r < rows; ++r) {
    for (unsigned short c = 0; c < columns; ++c) {
      FreeXL_CellValue value;
      if (freexl_get_cell_value(xls.handle_, r, c, &value) != FREEXL_OK) throw damaged();
      ExcelCell cell;
      cell.row = int32_t(r + 1);
      cell.column = int32_t(c + 1);
      switch (value.type) {
        case FREEXL_CELL_INT:
          cell.number = value.value.int_value;
          break;
        case FREEXL_CELL_DOUBLE:
          cell.number = value.value.double_value;
          break;
        case FREEXL_CELL_TEXT:
        case FREEXL_CELL_SST_TEXT: {
          const QString text =
              value.value.text_value ? QString::fromUtf8(value.value.text_value) : QString();
          if (text.isEmpty()) continue;
          cell.type = ExcelCell::Type::Text;
          cell.textIndex = sheet.AddText(text);
          break;
        }
        case FREEXL_CELL_DATE:
        case FREEXL_CELL_DATETIME:
        case FREEXL_CELL_TIME: {
          const QString text =
              value.value.text_value ? QString::fromUtf8(value.value.text_value) : QString();
          if (const std::optional<double> serial = DateTextToSerial(text)) {
            cell.number = *serial;
          } else {
            cell.type = ExcelCell::Type::Text;
            cell.textIndex = sheet.AddText(text);
          }
          break;
        }
        default:
          continue;
      }
      sheet.AddCell(cell);
    }
  }
  sheet.Finish();
  return sheet;
}

}  // namespace ordal
