#include "porting/xlsx_reader.h"

#include <pugixml.hpp>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <optional>
#include <vector>

#include "porting/excel_date_formats.h"
#include "porting/excel_sheet_builder.h"
#include "porting/xlsx_package.h"
#include "porting/xlsx_xml_stream.h"
#include "text/ordal_error.h"

namespace ordal {

namespace {

// Excel holds at most 32,767 characters in a cell; a value far beyond is no cell's.
constexpr qsizetype kMaxValueUnits = 1 << 20;
// Excel keeps at most 64,000 cell formats.
constexpr size_t kMaxCellFormats = 1 << 20;
constexpr qint64 kMaxWorkbookPartBytes = qint64(64) << 20;

const char* localName(const char* name) {
  const char* colon = std::strrchr(name, ':');
  return colon ? colon + 1 : name;
}

bool isNamed(const pugi::xml_node& node, const char* name) {
  return node.type() == pugi::node_element && std::strcmp(localName(node.name()), name) == 0;
}

pugi::xml_node child(const pugi::xml_node& node, const char* name) {
  for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling())
    if (isNamed(c, name)) return c;
  return {};
}

// An attribute by its local name; a prefixed one only when `prefixed` (r:id, not sheetId).
const char* attribute(const pugi::xml_node& node, const char* name, bool prefixed = false) {
  for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute()) {
    const char* full = a.name();
    const bool hasPrefix = std::strchr(full, ':') != nullptr;
    if (hasPrefix == prefixed && std::strcmp(localName(full), name) == 0) return a.value();
  }
  return nullptr;
}

// A short ASCII value copied out for the number parsers; false when it is longer or not ASCII.
template <size_t N>
bool asciiOf(QStringView text, char (&buffer)[N], size_t& length) {
  if (size_t(text.size()) >= N) return false;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t c = text[i].unicode();
    if (c == 0 || c > 0x7E) return false;
    buffer[i] = char(c);
  }
  length = size_t(text.size());
  buffer[length] = '\0';
  return true;
}

bool parseNumber(QStringView text, double& value) {
  char buffer[400];
  size_t length = 0;
  if (!asciiOf(text, buffer, length)) return false;
  const char* begin = buffer;
  const char* end = buffer + length;
  while (begin < end && *begin == ' ') ++begin;
  while (end > begin && end[-1] == ' ') --end;
  if (begin == end) return false;
  if (*begin == '+') ++begin;
  const auto result = std::from_chars(begin, end, value);
  return result.ec == std::errc() && result.ptr == end;
}

template <typename Int>
bool parseInt(QStringView text, Int& value) {
  char buffer[32];
  size_t length = 0;
  if (!asciiOf(text, buffer, length) || length == 0) return false;
  const auto result = std::from_chars(buffer, buffer + length, value);
  return result.ec == std::errc() && result.ptr == buffer + length;
}

enum class ValueType { Number, Shared, FormulaText, Inline, Boolean, Error, IsoDate };

bool valueTypeOf(QStringView t, ValueType& type) {
  if (t.isNull() || t == u"n")
    type = ValueType::Number;
  else if (t == u"s")
    type = ValueType::Shared;
  else if (t == u"str")
    type = ValueType::FormulaText;
  else if (t == u"inlineStr")
    type = ValueType::Inline;
  else if (t == u"b")
    type = ValueType::Boolean;
  else if (t == u"e")
    type = ValueType::Error;
  else if (t == u"d")
    type = ValueType::IsoDate;
  else
    return false;
  return true;
}

class XlsxSheetReader {
 public:
  XlsxSheetReader(const XlsxPackage& package, ExcelSheet& sheet)
      : package_(package), sheet_(sheet, package.FileName(), package.Limits()) {}

  void ReadWorkbookSettings(const pugi::xml_node& workbook) {
    const char* d = attribute(child(workbook, "workbookPr"), "date1904");
    date1904_ = d && (std::strcmp(d, "1") == 0 || std::strcmp(d, "true") == 0);
  }

  void ReadStyles(const QString& part);
  void ReadSharedStrings(const QString& part);
  void ReadCells(const QString& part, int sharedCount);

 private:
  [[noreturn]] void damaged() const { package_.Damaged(); }

  // The text of a string item (<si>, <is>): its own <t>, or the runs' <t>; phonetic runs are
  // no part of it.
  QString stringItem(XlsxXmlStream& xml);
  void text(XlsxXmlStream& xml, QString& out);
  bool isDateStyle(uint32_t style) const {
    return style < dateStyles_.size() && dateStyles_[style] != 0;
  }

  const XlsxPackage& package_;
  ExcelSheetBuilder sheet_;
  std::vector<uint8_t> dateStyles_;  // per cell format: shows a date
  bool date1904_ = false;
};

void XlsxSheetReader::text(XlsxXmlStream& xml, QString& out) {
  const int64_t total = sheet_.TextRoom() - out.size();
  const int64_t value = kMaxValueUnits - out.size();
  QString piece;
  if (!xml.ElementText(piece, qsizetype(std::max<int64_t>(std::min(total, value), 0)))) {
    if (total <= value) sheet_.TextsTooLong();
    damaged();
  }
  out += piece;
}

QString XlsxSheetReader::stringItem(XlsxXmlStream& xml) {
  QString out;
  for (;;) {
    const QXmlStreamReader::TokenType token = xml.Next();
    if (token == QXmlStreamReader::EndElement) return DecodeXlsxEscapes(out);
    if (token == QXmlStreamReader::EndDocument) damaged();
    if (token != QXmlStreamReader::StartElement) continue;
    if (xml.IsStart(u"t")) {
      text(xml, out);
    } else if (xml.IsStart(u"r")) {
      for (;;) {
        const QXmlStreamReader::TokenType inner = xml.Next();
        if (inner == QXmlStreamReader::EndElement) break;
        if (inner == QXmlStreamReader::EndDocument) damaged();
        if (inner != QXmlStreamReader::StartElement) continue;
        if (xml.IsStart(u"t"))
          text(xml, out);
        else
          xml.SkipElement();
      }
    } else {
      xml.SkipElement();  // rPh, phoneticPr
    }
  }
}

void XlsxSheetReader::ReadStyles(const QString& part) {
  XlsxXmlStream xml(package_, part);
  ExcelDateFormats formats;
  std::vector<int> cellFormats;
  int depth = 0;
  enum class In { None, NumFmts, CellXfs } in = In::None;
  for (;;) {
    const QXmlStreamReader::TokenType token = xml.Next();
    if (token == QXmlStreamReader::EndDocument) break;
    if (token == QXmlStreamReader::EndElement) {
      if (--depth == 1) in = In::None;
      continue;
    }
    if (token != QXmlStreamReader::StartElement) continue;
    ++depth;
    if (depth == 2 && xml.IsStart(u"numFmts")) {
      in = In::NumFmts;
    } else if (depth == 2 && xml.IsStart(u"cellXfs")) {
      in = In::CellXfs;
    } else if (depth == 3 && in == In::NumFmts && xml.IsStart(u"numFmt")) {
      int id = 0;
      if (parseInt(xml.Attribute(u"numFmtId"), id))
        formats.Define(id, xml.Attribute(u"formatCode"));
    } else if (depth == 3 && in == In::CellXfs && xml.IsStart(u"xf")) {
      if (cellFormats.size() >= kMaxCellFormats) damaged();
      int id = 0;
      cellFormats.push_back(parseInt(xml.Attribute(u"numFmtId"), id) ? id : 0);
    }
  }
  dateStyles_.reserve(cellFormats.size());
  for (int id : cellFormats) dateStyles_.push_back(formats.IsDate(id) ? 1 : 0);
}

void XlsxSheetReader::ReadSharedStrings(const QString& part) {
  XlsxXmlStream xml(package_, part);
  std::vector<QString> strings;
  int depth = 0;
  for (;;) {
    const QXmlStreamReader::TokenType token = xml.Next();
    if (token == QXmlStreamReader::EndDocument) break;
    if (token == QXmlStreamReader::EndElement) {
      --depth;
      continue;
    }
    if (token != QXmlStreamReader::StartElement) continue;
    if (depth == 0) {
      if (!xml.IsStart(u"sst")) damaged();
      ++depth;
    } else if (xml.IsStart(u"si")) {
      strings.push_back(stringItem(xml));
      sheet_.CountSharedText(strings.back().size());
    } else {
      xml.SkipElement();
    }
  }
  sheet_.SetSharedTexts(std::move(strings));
}

void XlsxSheetReader::ReadCells(const QString& part, int sharedCount) {
  XlsxXmlStream xml(package_, part);
  // Up to <sheetData>; the root must be a worksheet.
  for (bool root = true;;) {
    const QXmlStreamReader::TokenType token = xml.Next();
    if (token == QXmlStreamReader::EndDocument) damaged();
    if (token != QXmlStreamReader::StartElement) continue;
    if (root && !xml.IsStart(u"worksheet")) damaged();
    if (!root && xml.IsStart(u"sheetData")) break;
    if (!root) xml.SkipElement();
    root = false;
  }
  int rowNumber = 0;
  QString value;
  for (;;) {
    QXmlStreamReader::TokenType token = xml.Next();
    if (token == QXmlStreamReader::EndElement) break;  // </sheetData>
    if (token == QXmlStreamReader::EndDocument) damaged();
    if (token != QXmlStreamReader::StartElement) continue;
    if (!xml.IsStart(u"row")) {
      xml.SkipElement();
      continue;
    }
    if (const QStringView r = xml.Attribute(u"r"); !r.isNull()) {
      int number = 0;
      if (!parseInt(r, number) || number < 1 || number > kExcelMaxRows) damaged();
      rowNumber = number;
    } else if (++rowNumber > kExcelMaxRows) {
      damaged();
    }
    int columnNumber = 0;
    for (;;) {
      token = xml.Next();
      if (token == QXmlStreamReader::EndElement) break;  // </row>
      if (token == QXmlStreamReader::EndDocument) damaged();
      if (token != QXmlStreamReader::StartElement) continue;
      if (!xml.IsStart(u"c")) {
        xml.SkipElement();
        continue;
      }
      ExcelCell cell;
      cell.row = rowNumber;
      if (const QStringView ref = xml.Attribute(u"r"); !ref.isNull()) {
        char buffer[16];
        size_t length = 0;
        int refRow = 0;
        if (!asciiOf(ref, buffer, length) || !ParseCellReference(buffer, columnNumber, refRow))
          damaged();
        cell.row = refRow;
      } else if (++columnNumber > kExcelMaxColumns) {
        damaged();
      }
      cell.column = columnNumber;
      uint32_t style = 0;
      if (!parseInt(xml.Attribute(u"s"), style)) style = 0;
      ValueType type;
      if (!valueTypeOf(xml.Attribute(u"t"), type)) damaged();

      bool hasFormula = false, hasValue = false, hasInline = false;
      QString inlineText;
      for (;;) {
        token = xml.Next();
        if (token == QXmlStreamReader::EndElement) break;  // </c>
        if (token == QXmlStreamReader::EndDocument) damaged();
        if (token != QXmlStreamReader::StartElement) continue;
        if (xml.IsStart(u"v")) {
          if (!xml.ElementText(value, kMaxValueUnits)) damaged();
          hasValue = true;
        } else if (xml.IsStart(u"f")) {
          hasFormula = true;
          xml.SkipElement();
        } else if (xml.IsStart(u"is")) {
          inlineText = stringItem(xml);
          hasInline = true;
        } else {
          xml.SkipElement();
        }
      }

      if (type == ValueType::Inline) {
        if (!hasInline || inlineText.isEmpty()) continue;
        cell.type = ExcelCell::Type::Text;
        cell.textIndex = sheet_.AddText(inlineText);
        sheet_.AddCell(cell);
        continue;
      }
      if (!hasValue || value.isEmpty()) {
        // A formula shown as an empty text has an empty cached value; any other formula
        // without one was never calculated (openpyxl writes them so).
        if (hasFormula && !(type == ValueType::FormulaText && hasValue)) {
          cell.type = ExcelCell::Type::FormulaWithoutValue;
          sheet_.AddCell(cell);
        }
        continue;
      }
      switch (type) {
        case ValueType::Shared: {
          int index = -1;
          if (!parseInt(QStringView(value), index) || index < 0 || index >= sharedCount) damaged();
          cell.type = ExcelCell::Type::Text;
          cell.textIndex = index;
          break;
        }
        case ValueType::FormulaText:
        case ValueType::Error:
          cell.type = type == ValueType::Error ? ExcelCell::Type::Error : ExcelCell::Type::Text;
          cell.textIndex = sheet_.AddText(DecodeXlsxEscapes(value));
          break;
        case ValueType::Boolean:
          cell.type = ExcelCell::Type::Boolean;
          cell.number = value == u"0" ? 0 : 1;
          break;
        case ValueType::IsoDate:
          if (const std::optional<double> serial = DateTextToSerial(value)) {
            cell.type = ExcelCell::Type::Date;
            cell.number = *serial;
          } else {
            cell.type = ExcelCell::Type::Text;
            cell.textIndex = sheet_.AddText(value);
          }
          break;
        case ValueType::Number:
          if (!parseNumber(value, cell.number)) damaged();
          if (isDateStyle(style)) {
            cell.type = ExcelCell::Type::Date;
            // Serial days of the 1904 system count from 1 January 1904.
            if (date1904_) cell.number += 1462;
          }
          break;
        case ValueType::Inline:
          break;
      }
      sheet_.AddCell(cell);
    }
  }
  // The rest of the part is read too, so that a damaged end is noticed.
  while (xml.Next() != QXmlStreamReader::EndDocument) {
  }
  sheet_.Finish();
}

}  // namespace

bool ParseCellReference(const char* text, int& column, int& row) {
  const char* p = text;
  if (*p == '$') ++p;
  int col = 0, letters = 0;
  for (; (*p >= 'A' && *p <= 'Z') || (*p >= 'a' && *p <= 'z'); ++p) {
    if (++letters > 3) return false;
    col = col * 26 + ((*p & ~0x20) - 'A' + 1);
  }
  if (*p == '$') ++p;
  int r = 0, digits = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    if (++digits > 7) return false;
    r = r * 10 + (*p - '0');
  }
  if (*p != '\0' || letters == 0 || digits == 0) return false;
  if (col > kExcelMaxColumns || r < 1 || r > kExcelMaxRows) return false;
  column = col;
  row = r;
  return true;
}

QString DecodeXlsxEscapes(const QString& text) {
  if (!text.contains(QLatin1String("_x"))) return text;
  QString out;
  out.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] == QLatin1Char('_') && i + 6 < text.size() && text[i + 1] == QLatin1Char('x') &&
        text[i + 6] == QLatin1Char('_')) {
      bool ok = false;
      const uint code = text.mid(i + 2, 4).toUInt(&ok, 16);
      if (ok) {
        out += QChar(char16_t(code));
        i += 6;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

ExcelSheet ReadXlsxSheet(const QByteArray& bytes, const QString& fileName, const QString& sheetName,
                         const ExcelReadLimits& limits) {
  XlsxPackage package(bytes, fileName, limits);

  QString workbookPart;
  for (const XlsxRelationship& rel : package.Relationships(QString()))
    if (rel.type.endsWith(QLatin1String("/officeDocument"))) workbookPart = rel.target;
  if (workbookPart.isEmpty()) workbookPart = QStringLiteral("xl/workbook.xml");
  const QHash<QString, XlsxRelationship> rels = package.Relationships(workbookPart);

  ExcelSheet sheet;
  XlsxSheetReader reader(package, sheet);
  QString worksheetPart;
  {
    QByteArray data = package.ReadWhole(workbookPart, kMaxWorkbookPartBytes);
    pugi::xml_document doc;
    if (!doc.load_buffer_inplace(data.data(), size_t(data.size()))) package.Damaged();
    const pugi::xml_node workbook = child(doc, "workbook");
    reader.ReadWorkbookSettings(workbook);
    const pugi::xml_node sheets = child(workbook, "sheets");
    for (pugi::xml_node s = sheets.first_child(); s; s = s.next_sibling()) {
      if (!isNamed(s, "sheet")) continue;
      const char* id = attribute(s, "id", true);
      const char* name = attribute(s, "name");
      if (!id) continue;
      const auto rel = rels.constFind(QString::fromUtf8(id));
      // Chart sheets and dialog sheets are no worksheets.
      if (rel == rels.constEnd() || !rel->type.endsWith(QLatin1String("/worksheet"))) continue;
      const QString thisName = name ? QString::fromUtf8(name) : QString();
      if (!sheetName.isEmpty() && thisName.compare(sheetName, Qt::CaseInsensitive) != 0) continue;
      worksheetPart = rel->target;
      sheet.Name = thisName;
      break;
    }
  }
  if (worksheetPart.isEmpty()) {
    if (!sheetName.isEmpty())
      throw OrdalError(QStringLiteral("文件 %1 中没有工作表 %2.").arg(fileName, sheetName));
    package.Damaged();
  }

  bool stylesRead = false, stringsRead = false;
  int sharedCount = 0;
  for (const XlsxRelationship& rel : rels) {
    if (!stylesRead && rel.type.endsWith(QLatin1String("/styles")) && package.Has(rel.target)) {
      reader.ReadStyles(rel.target);
      stylesRead = true;
    } else if (!stringsRead && rel.type.endsWith(QLatin1String("/sharedStrings")) &&
               package.Has(rel.target)) {
      reader.ReadSharedStrings(rel.target);
      sharedCount = sheet.TextCount();
      stringsRead = true;
    }
  }
  reader.ReadCells(worksheetPart, sharedCount);
  return sheet;
}

}  // namespace ordal
