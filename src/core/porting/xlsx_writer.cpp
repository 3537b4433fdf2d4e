/*
 * Builds an xlsx workbook in memory with libxlsxwriter and puts it in place of the target file on
 * Commit. AddSheet hands out the numbers by which the cell and column calls pick their sheet, and
 * styles turn into library formats through one cache that the Style overloads share with FormatOf.
 * Error codes from these calls become OrdalError in check. Commit closes the workbook, which frees
 * its sheets and formats, so no sheet, style or cell call may follow it.
 */
#include "porting/xlsx_writer.h"

#include <xlsxwriter.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <cerrno>

#include "files/file_error_text.h"
#include "files/safe_save.h"
#include "text/gbk.h"
#include "text/ordal_error.h"

namespace ordal {

namespace {

QString writeFailure(const QString& fileName, const QString& reason) {
  return WriteFailureText(fileName, reason);
}

// The format escapes characters as _xHHHH_; a text that holds such a sequence literally
// gets its underscore escaped, or a reader would decode it.
QString escapeLiteralEscapes(const QString& text) {
  // The lookahead consumes only the underscore, so the digits stay as they are: "_x0041_" becomes
  // "_x005F_x0041_", which a reader decodes back to "_x0041_".
  static const QRegularExpression pattern(QStringLiteral("_(?=x[0-9A-Fa-f]{4}_)"));
  if (!text.contains(QLatin1String("_x"))) return text;
  QString out = text;
  out.replace(pattern, QStringLiteral("_x005F_"));
  return out;
}

}  // namespace

XlsxWriter::XlsxWriter(const QString& fileName) : fileName_(fileName) {
  // Tested before the save exists, so a refused name leaves nothing to undo.
  if (IsXlsName(fileName))
    throw OrdalError(
        writeFailure(fileName_, QStringLiteral("不能写入.xls格式的文件，请改用.xlsx")));
  // The library opens its output itself: it writes the new file under the path the save
  // gives it, and Commit puts that file in place.
  save_ = std::make_unique<SafeSave>(fileName);
  const QByteArray path = QFile::encodeName(save_->LibraryPath());
  lxw_workbook_options options{};
  options.constant_memory = LXW_FALSE;
  workbook_ = workbook_new_opt(path.constData(), &options);
  // A throw here skips the destructor but still destroys save_; there is no workbook to close yet.
  if (!workbook_) throw OrdalError(writeFailure(fileName_, QStringLiteral("内存不足")));
}

XlsxWriter::~XlsxWriter() {
  // Null once Commit has taken the workbook, which keeps it from being closed twice.
  if (workbook_) {
    // Closing is the only way to free the library's workbook; its output is thrown away
    // with the save.
    workbook_close(workbook_);
  }
}

void XlsxWriter::SetCreated(std::time_t created) { created_ = created; }

// The code comes as an int because the header only forward-declares the library's structs and does
// not know its lxw_error enum.
void XlsxWriter::check(int code) const {
  if (code != LXW_NO_ERROR)
    throw OrdalError(writeFailure(fileName_, QString::fromUtf8(lxw_strerror(lxw_error(code)))));
}

int XlsxWriter::AddSheet(const QString& name) {
  const QByteArray utf8 = name.toUtf8();
  // For a null name the library picks its own default, such as Sheet1. It returns null for a name
  // it rejects, for example a duplicate.
  lxw_worksheet* sheet =
      workbook_add_worksheet(workbook_, utf8.isEmpty() ? nullptr : utf8.constData());
  if (!sheet)
    throw OrdalError(writeFailure(fileName_, QStringLiteral("工作表名称无效: %1").arg(name)));
  sheets_.push_back(sheet);
  return int(sheets_.size() - 1);
}

lxw_format* XlsxWriter::format(const Style& style) {
  // The default style needs no library format: null means unformatted to the write calls.
  if (style == Style()) return nullptr;
  auto it = formats_.find(style);
  if (it != formats_.end()) return it->second;
  lxw_format* f = workbook_add_format(workbook_);
  if (!f) throw OrdalError(writeFailure(fileName_, QStringLiteral("内存不足")));
  if (!style.numberFormat.isEmpty())
    format_set_num_format(f, style.numberFormat.toUtf8().constData());
  if (style.bold) format_set_bold(f);
  if (style.bordered) format_set_border(f, LXW_BORDER_THIN);
  // The workbook owns the format; the map only borrows the pointer, and equal styles share it.
  formats_.emplace(style, f);
  return f;
}

void XlsxWriter::SetColumn(int sheet, int column, double width, const Style& style) {
  check(worksheet_set_column(sheets_.at(size_t(sheet)), lxw_col_t(column), lxw_col_t(column), width,
                             format(style)));
}

void XlsxWriter::WriteText(int sheet, int row, int column, const QString& text,
                           const Style& style) {
  check(worksheet_write_string(sheets_.at(size_t(sheet)), lxw_row_t(row), lxw_col_t(column),
                               escapeLiteralEscapes(text).toUtf8().constData(), format(style)));
}

void XlsxWriter::WriteNumber(int sheet, int row, int column, double value, const Style& style) {
  check(worksheet_write_number(sheets_.at(size_t(sheet)), lxw_row_t(row), lxw_col_t(column), value,
                               format(style)));
}

void XlsxWriter::WriteBlank(int sheet, int row, int column, const Style& style) {
  check(worksheet_write_blank(sheets_.at(size_t(sheet)), lxw_row_t(row), lxw_col_t(column),
                              format(style)));
}

int XlsxWriter::FormatOf(const Style& style) {
  lxw_format* f = format(style);
  // Equal styles yield the same pointer, so comparing pointers is enough. The default style yields
  // null and finds slot 0; the first other style gets 1.
  for (size_t id = 0; id < formatOfId_.size(); ++id)
    if (formatOfId_[id] == f) return int(id);
  formatOfId_.push_back(f);
  return int(formatOfId_.size() - 1);
}

void XlsxWriter::WriteText(int sheet, int row, int column, const QString& text, int format) {
  // A format number that FormatOf did not give out makes at() throw std::out_of_range.
  check(worksheet_write_string(sheets_.at(size_t(sheet)), lxw_row_t(row), lxw_col_t(column),
                               escapeLiteralEscapes(text).toUtf8().constData(),
                               formatOfId_.at(size_t(format))));
}

void XlsxWriter::WriteAsciiText(int sheet, int row, int column, const QByteArray& text,
                                int format) {
  // ASCII is its own UTF-8; only a literal escape needs the text's characters.
  if (text.contains("_x")) return WriteText(sheet, row, column, QString::fromLatin1(text), format);
  check(worksheet_write_string(sheets_.at(size_t(sheet)), lxw_row_t(row), lxw_col_t(column),
                               text.constData(), formatOfId_.at(size_t(format))));
}

void XlsxWriter::WriteNumber(int sheet, int row, int column, double value, int format) {
  check(worksheet_write_number(sheets_.at(size_t(sheet)), lxw_row_t(row), lxw_col_t(column), value,
                               formatOfId_.at(size_t(format))));
}

void XlsxWriter::WriteBlank(int sheet, int row, int column, int format) {
  check(worksheet_write_blank(sheets_.at(size_t(sheet)), lxw_row_t(row), lxw_col_t(column),
                              formatOfId_.at(size_t(format))));
}

void XlsxWriter::Commit() {
  // Zero means SetCreated was not called; the properties must be set before the close, which
  // writes the file.
  if (created_ != 0) {
    lxw_doc_properties properties{};
    properties.created = created_;
    check(workbook_set_properties(workbook_, &properties));
  }
  lxw_workbook* workbook = workbook_;
  // Cleared first, as workbook_close frees the workbook even when it fails; the throw below would
  // otherwise lead to a second close in the destructor.
  workbook_ = nullptr;
  // Reset so that a nonzero value afterwards stems from the close and not from an earlier call.
  errno = 0;
  const lxw_error closed = workbook_close(workbook);
  if (closed != LXW_NO_ERROR) {
    // The library's own text does not say why its file could not be written; the system's does.
    const int cause = errno;
    const QString text = QString::fromUtf8(lxw_strerror(closed));
    throw OrdalError(writeFailure(
        fileName_, cause != 0 ? FileErrorCause(cause) + QLatin1Char(' ') + text : text));
  }
  // Reached only after the library has finished its file; a throw before this leaves the target as
  // it was.
  save_->Commit();
}

bool IsXlsName(const QString& fileName) {
  return fileName.endsWith(QStringLiteral(".xls"), Qt::CaseInsensitive);
}

int DisplayWidthOf(const QString& text) {
  // "AB中" takes 1 + 1 + 2 bytes, so 4. A text without a GBK form counts two per UTF-16 unit: 3
  // units give 6.
  if (const std::optional<GbkString> gbk = TryToGbk(text)) return int(gbk->size());
  return int(text.size()) * 2;
}

}  // namespace ordal
