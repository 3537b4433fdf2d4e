#pragma once

#include <QString>

#include <ctime>
#include <map>
#include <memory>
#include <vector>

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

namespace ordal {

class SafeSave;

// A new xlsx workbook, written sheet by sheet and cell by cell, that replaces its target in
// one step on Commit: until then (and when Commit fails or is never reached) the target stays
// as it was.
class XlsxWriter {
 public:
  // Cell formats: a number format ("" for none, "@" for text), bold or not; all with thin
  // borders when `bordered`.
  struct Style {
    QString numberFormat;
    bool bold = false;
    bool bordered = false;
    bool operator==(const Style&) const = default;
    bool operator<(const Style& o) const {
      if (numberFormat != o.numberFormat) return numberFormat < o.numberFormat;
      if (bold != o.bold) return bold < o.bold;
      return bordered < o.bordered;
    }
  };

  // A name ending in .xls is refused: it would get xlsx content. Throws OrdalError.
  explicit XlsxWriter(const QString& fileName);
  ~XlsxWriter();
  XlsxWriter(const XlsxWriter&) = delete;
  XlsxWriter& operator=(const XlsxWriter&) = delete;

  // The creation time stored in the document properties (a fixed one makes the output
  // reproducible).
  void SetCreated(std::time_t created);

  // Adds a sheet; returns its number, counting from 0.
  int AddSheet(const QString& name);
  // Columns count from 0. The column format applies to the cells nobody wrote.
  void SetColumn(int sheet, int column, double width, const Style& style);
  void WriteText(int sheet, int row, int column, const QString& text, const Style& style);
  void WriteNumber(int sheet, int row, int column, double value, const Style& style);
  void WriteBlank(int sheet, int row, int column, const Style& style);

  // The same with a style looked up once (FormatOf) instead of for every cell.
  int FormatOf(const Style& style);
  void WriteText(int sheet, int row, int column, const QString& text, int format);
  // A text of ASCII characters only, as bytes: the same cell as WriteText of its characters.
  void WriteAsciiText(int sheet, int row, int column, const QByteArray& text, int format);
  void WriteNumber(int sheet, int row, int column, double value, int format);
  void WriteBlank(int sheet, int row, int column, int format);

  // Writes the workbook and puts it in place of the target. Throws OrdalError.
  void Commit();

 private:
  lxw_format* format(const Style& style);
  void check(int code) const;

  QString fileName_;
  std::unique_ptr<SafeSave> save_;
  lxw_workbook* workbook_ = nullptr;
  std::vector<lxw_worksheet*> sheets_;
  std::map<Style, lxw_format*> formats_;
  std::vector<lxw_format*> formatOfId_{nullptr};  // FormatOf's numbers; 0: no format
  std::time_t created_ = 0;
};

// Whether a file name ends in .xls (case aside): a workbook format this program cannot write.
bool IsXlsName(const QString& fileName);

// The width a column needs for a text: GBK bytes, so a Chinese character counts twice.
int DisplayWidthOf(const QString& text);

}  // namespace ordal
