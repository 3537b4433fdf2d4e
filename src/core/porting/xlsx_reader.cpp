/*
 * Reads one worksheet of an .xlsx package into an ExcelSheetBuilder. The package relationships
 * lead to the workbook part, whose sheet list and relationships lead to the worksheet, the styles
 * and the shared strings. The workbook is parsed as a tree; the other three go through a token
 * stream. Date system, styles and shared strings must be in place before the cells, which refer to
 * styles and strings by position. An unknown cell type or an unreadable number ends the whole read
 * as damage.
 */
#include "porting/xlsx_reader.h"

#include <pugixml.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

#include "porting/excel_cell.h"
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

// Gives a null node when there is none; pugixml lets that be searched again, so lookups can be
// chained without checks.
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

// from_chars goes by no locale but takes neither leading blanks nor a plus sign, so both are
// stripped first. The number must fill all that is left: "12x" fails.
bool parseNumber(std::string_view text, double& value) {
  const char* begin = text.data();
  const char* end = begin + text.size();
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (begin < end && blank(*begin)) ++begin;
  while (end > begin && blank(end[-1])) --end;
  if (begin == end) return false;
  if (*begin == '+') ++begin;
  const auto result = std::from_chars(begin, end, value);
  // No cell holds an infinity or a NaN.
  return result.ec == std::errc() && result.ptr == end && std::isfinite(value);
}

// Can fail and still write to value: "12x" stores 12 and returns false, so callers may use value
// only on true.
template <typename Int>
bool parseInt(std::optional<std::string_view> text, Int& value) {
  if (!text || text->empty()) return false;
  const auto result = std::from_chars(text->data(), text->data() + text->size(), value);
  return result.ec == std::errc() && result.ptr == text->data() + text->size();
}

enum class ValueType { Number, Shared, FormulaText, Inline, Boolean, Error, IsoDate };

struct NamedValueType {
  std::string_view name;  // the cell's t attribute
  ValueType type;
};
constexpr NamedValueType kValueTypes[] = {
    {"n", ValueType::Number},         {"s", ValueType::Shared},  {"str", ValueType::FormulaText},
    {"inlineStr", ValueType::Inline}, {"b", ValueType::Boolean}, {"e", ValueType::Error},
    {"d", ValueType::IsoDate},
};

// A cell without t holds a number.
std::optional<ValueType> valueTypeOf(std::optional<std::string_view> t) {
  if (!t) return ValueType::Number;
  for (const NamedValueType& named : kValueTypes)
    if (*t == named.name) return named.type;
  // Unlike a missing t, an unknown one gives no type, and ReadCells takes that as damage.
  return std::nullopt;
}

QString fromUtf8(std::string_view text) {
  return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

using Token = XlsxXmlStream::Token;

// Holds what the cells need from the other parts. ReadCells comes last: it relies on date1904_, on
// dateStyles_ and on the shared strings standing first among the sheet's texts.
class XlsxSheetReader {
 public:
  XlsxSheetReader(const XlsxPackage& package, ExcelSheetBuilder& sheet)
      : package_(package), sheet_(sheet) {}

  void ReadWorkbookSettings(const pugi::xml_node& workbook) {
    // A missing element or attribute leaves the 1900 system in force.
    const char* d = attribute(child(workbook, "workbookPr"), "date1904");
    date1904_ = d && (std::strcmp(d, "1") == 0 || std::strcmp(d, "true") == 0);
  }

  void ReadStyles(const QString& part);
  void ReadSharedStrings(const QString& part);
  void ReadCells(const QString& part, int sharedCount);

 private:
  [[noreturn]] void damaged() const { package_.Damaged(); }
  // On to the next child element of the element open, past text; false at its end.
  bool nextChild(XlsxXmlStream& xml) const {
    // The first end element met is taken for the parent's, so the caller must have read or skipped
    // the last child to its end before asking again.
    for (;;) {
      const Token token = xml.Next();
      if (token == Token::StartElement) return true;
      if (token == Token::EndElement) return false;
      if (token == Token::EndDocument) damaged();
    }
  }

  // The text of a string item (<si>, <is>): its own <t>, or the runs' <t>; phonetic runs are
  // no part of it.
  QString stringItem(XlsxXmlStream& xml);
  void text(XlsxXmlStream& xml, std::string& out);
  bool isDateStyle(uint32_t style) const {
    // A style beyond the formats read shows no date.
    return style < dateStyles_.size() && dateStyles_[style] != 0;
  }

  const XlsxPackage& package_;
  ExcelSheetBuilder& sheet_;
  std::vector<uint8_t> dateStyles_;  // per cell format: shows a date
  bool date1904_ = false;
  // Scratch for one piece of text, kept between calls for its memory.
  std::string piece_;
  std::string item_;
};

// Appends one t element to out under two bounds: the room left for the sheet's texts and the
// longest single value. Both allow 3 bytes a unit, the most UTF-8 needs, less what earlier runs of
// the item took. With room for 2000 units and 3000 bytes already in out, 3000 more may come.
void XlsxSheetReader::text(XlsxXmlStream& xml, std::string& out) {
  // In UTF-8 bytes, which are never fewer than the UTF-16 units they make.
  const int64_t total = sheet_.TextRoom() * 3 - int64_t(out.size());
  const int64_t value = kMaxValueUnits * 3 - int64_t(out.size());
  if (!xml.ElementText(piece_, size_t(std::max<int64_t>(std::min(total, value), 0)))) {
    // The tighter bound names the failure: either the sheet's texts as a whole are too long, or
    // one value is too long for a cell.
    if (total <= value) sheet_.TextsTooLong();
    damaged();
  }
  out += piece_;
}

// Joins the runs of rich text, so runs of "ab" and "cd" give "abcd". On return the item's end
// element is consumed, and the caller can go on to the next sibling.
QString XlsxSheetReader::stringItem(XlsxXmlStream& xml) {
  std::string& out = item_;  // kept from item to item, so that it is allocated once
  out.clear();
  while (nextChild(xml)) {
    if (xml.IsStart("t")) {
      text(xml, out);
    } else if (xml.IsStart("r")) {
      while (nextChild(xml)) {
        if (xml.IsStart("t"))
          text(xml, out);
        else
          xml.SkipElement();
      }
    } else {
      xml.SkipElement();  // rPh, phoneticPr
    }
  }
  // Most texts hold no escape: they skip the search for one in UTF-16.
  QString item =
      out.find("_x") == std::string::npos ? fromUtf8(out) : DecodeXlsxEscapes(fromUtf8(out));
  // The bound in bytes lets 2,000,000 ASCII letters pass, as it allows 3 bytes for each; this one,
  // in units, does not.
  if (item.size() > kMaxValueUnits) damaged();
  return item;
}

// Collects the custom number formats and the format id of each cell format, and decides which ids
// are dates only after the last token, when all custom formats are known whatever the order of the
// sections.
void XlsxSheetReader::ReadStyles(const QString& part) {
  XlsxXmlStream xml(package_, part);
  ExcelDateFormats formats;
  std::vector<int> cellFormats;
  // Depth 1 is the root, 2 a section, 3 an entry. Together with the section this keeps out the xf
  // entries of cellStyleXfs, which a cell's s does not count, and numFmt elements nested deeper,
  // as in dxfs.
  int depth = 0;
  enum class In { None, NumFmts, CellXfs } in = In::None;
  for (;;) {
    const Token token = xml.Next();
    if (token == Token::EndDocument) break;
    if (token == Token::EndElement) {
      // Back at depth 1 a section has closed; the end of an entry only goes back to 2 and leaves
      // the section open.
      if (--depth == 1) in = In::None;
      continue;
    }
    if (token != Token::StartElement) continue;
    ++depth;
    if (depth == 2 && xml.IsStart("numFmts")) {
      in = In::NumFmts;
    } else if (depth == 2 && xml.IsStart("cellXfs")) {
      in = In::CellXfs;
    } else if (depth == 3 && in == In::NumFmts && xml.IsStart("numFmt")) {
      int id = 0;
      if (parseInt(xml.Attribute("numFmtId"), id))
        formats.Define(id, fromUtf8(xml.Attribute("formatCode").value_or(std::string_view())));
    } else if (depth == 3 && in == In::CellXfs && xml.IsStart("xf")) {
      if (cellFormats.size() >= kMaxCellFormats) damaged();
      int id = 0;
      // An xf without a usable id still takes its place, with format 0, because cells name their
      // style by position.
      cellFormats.push_back(parseInt(xml.Attribute("numFmtId"), id) ? id : 0);
    }
  }
  dateStyles_.reserve(cellFormats.size());
  for (int id : cellFormats) dateStyles_.push_back(formats.IsDate(id) ? 1 : 0);
}

void XlsxSheetReader::ReadSharedStrings(const QString& part) {
  XlsxXmlStream xml(package_, part);
  // Straight into the sheet's texts: they are read before any cell adds one.
  int depth = 0;
  for (;;) {
    const Token token = xml.Next();
    if (token == Token::EndDocument) break;
    if (token == Token::EndElement) {
      // The root's end comes here; stringItem and SkipElement consume the ends of its children
      // themselves.
      --depth;
      continue;
    }
    if (token != Token::StartElement) continue;
    if (depth == 0) {
      if (!xml.IsStart("sst")) damaged();
      ++depth;
    } else if (xml.IsStart("si")) {
      // Each item adds one text, an empty one included: leaving one out would shift the index of
      // the items after it.
      sheet_.AddText(stringItem(xml));
    } else {
      xml.SkipElement();
    }
  }
}

// Passes over what stands before the sheet data, then takes rows and their cells in file order. A
// cell's children are gathered first and judged afterwards, since its type and the presence of a
// formula and a value decide together what it becomes.
void XlsxSheetReader::ReadCells(const QString& part, int sharedCount) {
  XlsxXmlStream xml(package_, part);
  // Up to <sheetData>; the root must be a worksheet.
  for (bool root = true;;) {
    const Token token = xml.Next();
    // A worksheet without a sheetData element ends here, as damage.
    if (token == Token::EndDocument) damaged();
    if (token != Token::StartElement) continue;
    if (root && !xml.IsStart("worksheet")) damaged();
    if (!root && xml.IsStart("sheetData")) break;
    if (!root) xml.SkipElement();
    root = false;
  }
  // A row without a number follows the one before it: after row 5 comes row 6.
  int rowNumber = 0;
  std::string value;
  while (nextChild(xml)) {  // up to </sheetData>
    if (!xml.IsStart("row")) {
      xml.SkipElement();
      continue;
    }
    if (const auto r = xml.Attribute("r")) {
      int number = 0;
      if (!parseInt(r, number) || number < 1 || number > kExcelMaxRows) damaged();
      rowNumber = number;
    } else if (++rowNumber > kExcelMaxRows) {
      damaged();
    }
    // Starts anew in each row, is set by a cell's reference and counted on from there: after C7 a
    // cell without a reference stands in column 4.
    int columnNumber = 0;
    while (nextChild(xml)) {  // up to </row>
      if (!xml.IsStart("c")) {
        xml.SkipElement();
        continue;
      }
      ExcelCell cell;
      cell.row = rowNumber;
      if (const auto ref = xml.Attribute("r")) {
        char buffer[16];
        int refRow = 0;
        // The longest form the parser takes, such as $XFD$1048576, has 12 characters. One place
        // must stay free for the terminator, which a string_view does not bring.
        if (ref->size() >= sizeof buffer) damaged();
        std::memcpy(buffer, ref->data(), ref->size());
        buffer[ref->size()] = '\0';
        if (!ParseCellReference(buffer, columnNumber, refRow)) damaged();
        // The cell's own reference outranks the number of its row element.
        cell.row = refRow;
      } else if (++columnNumber > kExcelMaxColumns) {
        damaged();
      }
      cell.column = columnNumber;
      uint32_t style = 0;
      // The reset is needed: "7x" fails but has already written 7.
      if (!parseInt(xml.Attribute("s"), style)) style = 0;
      const std::optional<ValueType> typed = valueTypeOf(xml.Attribute("t"));
      if (!typed) damaged();
      const ValueType type = *typed;

      bool hasFormula = false, hasValue = false, hasInline = false;
      QString inlineText;
      // The buffer serves all cells of the sheet, so the text of the one before must go.
      value.clear();
      while (nextChild(xml)) {  // up to </c>
        if (xml.IsStart("v")) {
          if (!xml.ElementText(value, size_t(kMaxValueUnits) * 3)) damaged();
          hasValue = true;
        } else if (xml.IsStart("f")) {
          // Only the presence of a formula counts; what the cell shows comes from its cached
          // value.
          hasFormula = true;
          xml.SkipElement();
        } else if (xml.IsStart("is")) {
          inlineText = stringItem(xml);
          hasInline = true;
        } else {
          xml.SkipElement();
        }
      }

      if (type == ValueType::Inline) {
        // An empty inline text makes no cell.
        if (!hasInline || inlineText.isEmpty()) continue;
        cell.type = ExcelCell::Type::Text;
        cell.textIndex = sheet_.AddText(inlineText);
        sheet_.AddCell(cell);
        continue;
      }
      // A cell with neither value nor formula, such as one that only carries a style, is left out.
      if (!hasValue || value.empty()) {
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
          // Without a shared strings part sharedCount is 0, so any index is damage.
          if (!parseInt(std::optional<std::string_view>(value), index) || index < 0 ||
              index >= sharedCount)
            damaged();
          cell.type = ExcelCell::Type::Text;
          cell.textIndex = index;
          break;
        }
        case ValueType::FormulaText:
        case ValueType::Error: {
          const QString text = DecodeXlsxEscapes(fromUtf8(value));
          if (text.size() > kMaxValueUnits) damaged();
          cell.type = type == ValueType::Error ? ExcelCell::Type::Error : ExcelCell::Type::Text;
          cell.textIndex = sheet_.AddText(text);
          break;
        }
        case ValueType::Boolean:
          cell.type = ExcelCell::Type::Boolean;
          cell.number = value == "0" ? 0 : 1;
          break;
        case ValueType::IsoDate:
          if (const std::optional<double> serial = DateTextToSerial(fromUtf8(value))) {
            cell.type = ExcelCell::Type::Date;
            cell.number = *serial;
          } else {
            // A date that cannot be converted is kept as text rather than refused.
            cell.type = ExcelCell::Type::Text;
            cell.textIndex = sheet_.AddText(fromUtf8(value));
          }
          break;
        case ValueType::Number:
          if (!parseNumber(value, cell.number)) damaged();
          // Without a date style the type that ExcelCell starts with stands. In the 1900 system 1
          // January 1904 is serial 1462, so day 0 of the 1904 system becomes 1462.
          if (isDateStyle(style)) {
            cell.type = ExcelCell::Type::Date;
            // Serial days of the 1904 system count from 1 January 1904.
            if (date1904_) cell.number += 1462;
          }
          break;
        // Dealt with before the switch; listed to keep the cases complete.
        case ValueType::Inline:
          break;
      }
      sheet_.AddCell(cell);
    }
  }
  // The rest of the part is read too, so that a damaged end is noticed.
  while (xml.Next() != Token::EndDocument) {
  }
  // Reached only when the part was read to its end without a throw.
  sheet_.Finish();
}

}  // namespace

// Reads the letters as base 26 with digits from 1 to 26: "AB12" gives column 1 * 26 + 2 = 28 and
// row 12. The limits of 3 letters and 7 digits keep the sums within int. column and row are
// written only on success, so a caller's values survive a refusal.
bool ParseCellReference(const char* text, int& column, int& row) {
  const char* p = text;
  if (*p == '$') ++p;
  int col = 0, letters = 0;
  for (; (*p >= 'A' && *p <= 'Z') || (*p >= 'a' && *p <= 'z'); ++p) {
    if (++letters > 3) return false;
    // Clearing bit 0x20 turns a lower case letter into its upper case.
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

// Turns _xHHHH_ into the UTF-16 unit it names, in one pass that does not look at its own output
// again: "_x005F_x0041_" gives "_x0041_", because the first escape stands for the underscore
// itself. Four characters that are no hex number leave the text as it is.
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
        // With the loop's own step this passes the 7 characters of the escape.
        i += 6;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

namespace {

// Settles which worksheet to read before it touches styles or strings, so a wrong sheet name fails
// early. An empty sheetName takes the first worksheet in the workbook's order.
void readXlsxSheet(const QByteArray& bytes, const QString& fileName, const QString& sheetName,
                   const ExcelReadLimits& limits, ExcelSheetBuilder& builder) {
  XlsxPackage package(bytes, fileName, limits);

  QString workbookPart;
  // Only the end of the type is compared, because the transitional and strict forms of the format
  // begin it differently.
  for (const XlsxRelationship& rel : package.Relationships(QString()))
    if (rel.type.endsWith(QLatin1String("/officeDocument"))) workbookPart = rel.target;
  if (workbookPart.isEmpty()) workbookPart = QStringLiteral("xl/workbook.xml");
  const QHash<QString, XlsxRelationship> rels = package.Relationships(workbookPart);

  XlsxSheetReader reader(package, builder);
  QString worksheetPart;
  {
    // The block frees the bytes and the tree of the workbook before the cells are read; what is
    // needed later is copied out as strings and a flag.
    QByteArray data = package.ReadWhole(workbookPart, kMaxWorkbookPartBytes);
    pugi::xml_document doc;
    if (!doc.load_buffer_inplace(data.data(), size_t(data.size()))) package.Damaged();
    const pugi::xml_node workbook = child(doc, "workbook");
    reader.ReadWorkbookSettings(workbook);
    const pugi::xml_node sheets = child(workbook, "sheets");
    for (pugi::xml_node s = sheets.first_child(); s; s = s.next_sibling()) {
      if (!isNamed(s, "sheet")) continue;
      // The prefixed id is the link to the relationships; the plain sheetId is not.
      const char* id = attribute(s, "id", true);
      const char* name = attribute(s, "name");
      if (!id) continue;
      const auto rel = rels.constFind(QString::fromUtf8(id));
      // Chart sheets and dialog sheets are no worksheets.
      if (rel == rels.constEnd() || !rel->type.endsWith(QLatin1String("/worksheet"))) continue;
      const QString thisName = name ? QString::fromUtf8(name) : QString();
      if (!sheetName.isEmpty() && thisName.compare(sheetName, Qt::CaseInsensitive) != 0) continue;
      worksheetPart = rel->target;
      builder.SetName(thisName);
      break;
    }
  }
  // An unknown name gets a message of its own; when no name was asked for, a workbook without a
  // usable worksheet is damage.
  if (worksheetPart.isEmpty()) {
    if (!sheetName.isEmpty())
      throw OrdalError(QStringLiteral("文件 %1 中没有工作表 %2.").arg(fileName, sheetName));
    package.Damaged();
  }

  bool stylesRead = false, stringsRead = false;
  int sharedCount = 0;
  // The hash has no fixed order, which does no harm here: styles and strings do not depend on each
  // other. A relationship whose part is absent from the package is passed over.
  for (const XlsxRelationship& rel : rels) {
    if (!stylesRead && rel.type.endsWith(QLatin1String("/styles")) && package.Has(rel.target)) {
      reader.ReadStyles(rel.target);
      stylesRead = true;
    } else if (!stringsRead && rel.type.endsWith(QLatin1String("/sharedStrings")) &&
               package.Has(rel.target)) {
      reader.ReadSharedStrings(rel.target);
      // Taken before the cells add their own texts, so that a shared index cannot reach those.
      sharedCount = builder.TextCount();
      stringsRead = true;
    }
  }
  reader.ReadCells(worksheetPart, sharedCount);
}

}  // namespace

ExcelSheet ReadXlsxSheet(const QByteArray& bytes, const QString& fileName, const QString& sheetName,
                         const ExcelReadLimits& limits) {
  ExcelSheet sheet;
  ExcelSheetBuilder builder(sheet, fileName, limits);
  readXlsxSheet(bytes, fileName, sheetName, limits, builder);
  return sheet;
}

// Damage late in the part shows only after the cells before it were added, so what the feed
// received counts as complete only on a normal return.
void ReadXlsxSheetInto(const QByteArray& bytes, const QString& fileName, const QString& sheetName,
                       const ExcelReadLimits& limits, ExcelSheetFeed& feed) {
  ExcelSheetBuilder builder(feed, fileName, limits);
  readXlsxSheet(bytes, fileName, sheetName, limits, builder);
}

}  // namespace ordal
