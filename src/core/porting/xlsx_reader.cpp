#include "porting/xlsx_reader.h"

#include <zip.h>
#include <pugixml.hpp>

#include <QHash>
#include <QStringList>

#include <charconv>
#include <cstring>
#include <memory>
#include <vector>

#include "porting/excel_workbook.h"
#include "text/ordal_error.h"

namespace ordal {

namespace {

struct ZipCloser {
  void operator()(zip_t* z) const { zip_discard(z); }
};
struct ZipFileCloser {
  void operator()(zip_file_t* f) const { zip_fclose(f); }
};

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

// Resolves a relationship target against the folder of the part that names it.
QString resolvePart(const QString& baseFolder, const QString& target) {
  QString path = target.startsWith(QLatin1Char('/')) ? target.mid(1) : baseFolder + target;
  QStringList out;
  for (const QString& piece : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
    if (piece == QLatin1String(".")) continue;
    if (piece == QLatin1String("..")) {
      if (!out.isEmpty()) out.removeLast();
      continue;
    }
    out.append(piece);
  }
  return out.join(QLatin1Char('/'));
}

QString folderOf(const QString& part) {
  const qsizetype slash = part.lastIndexOf(QLatin1Char('/'));
  return slash < 0 ? QString() : part.left(slash + 1);
}

QString relsOf(const QString& part) {
  return folderOf(part) + QStringLiteral("_rels/") + part.mid(folderOf(part).size()) +
         QStringLiteral(".rels");
}

struct Relationship {
  QString type;
  QString target;
};

class XlsxPackage {
 public:
  XlsxPackage(const QByteArray& bytes, const QString& fileName) : fileName_(fileName) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source =
        zip_source_buffer_create(bytes.constData(), zip_uint64_t(bytes.size()), 0, &error);
    if (!source) fail(&error);
    zip_t* archive = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!archive) {
      zip_source_free(source);
      fail(&error);
    }
    zip_.reset(archive);
  }

  [[noreturn]] void damaged() const { throw DamagedDataError(DamagedWorkbookMessage(fileName_)); }

  bool has(const QString& part) const { return locate(part) >= 0; }

  // The part's bytes; never more than the part cap, whatever its header announces.
  QByteArray read(const QString& part) const {
    const zip_int64_t index = locate(part);
    if (index < 0) damaged();
    std::unique_ptr<zip_file_t, ZipFileCloser> file(
        zip_fopen_index(zip_.get(), zip_uint64_t(index), 0));
    if (!file) damaged();
    QByteArray data;
    char chunk[65536];
    for (;;) {
      const zip_int64_t n = zip_fread(file.get(), chunk, sizeof chunk);
      if (n < 0) damaged();
      if (n == 0) break;
      if (data.size() + n > kMaxXlsxPartBytes) throw OrdalError(WorkbookTooLargeMessage(fileName_));
      data.append(chunk, qsizetype(n));
    }
    return data;
  }

  // Parses a part in place; `data` must outlive the document.
  void parse(QByteArray& data, pugi::xml_document& doc) const {
    const pugi::xml_parse_result result = doc.load_buffer_inplace(
        data.data(), size_t(data.size()), pugi::parse_default | pugi::parse_ws_pcdata_single);
    if (!result) damaged();
  }

  QHash<QString, Relationship> relationships(const QString& part) const {
    QHash<QString, Relationship> rels;
    const QString relsPart = relsOf(part);
    if (!has(relsPart)) return rels;
    QByteArray data = read(relsPart);
    pugi::xml_document doc;
    parse(data, doc);
    const pugi::xml_node root = child(doc, "Relationships");
    if (!root) damaged();
    for (pugi::xml_node r = root.first_child(); r; r = r.next_sibling()) {
      if (!isNamed(r, "Relationship")) continue;
      const char* id = attribute(r, "Id");
      const char* type = attribute(r, "Type");
      const char* target = attribute(r, "Target");
      const char* mode = attribute(r, "TargetMode");
      if (!id || !type || !target || (mode && std::strcmp(mode, "External") == 0)) continue;
      rels.insert(QString::fromUtf8(id), {QString::fromUtf8(type),
                                          resolvePart(folderOf(part), QString::fromUtf8(target))});
    }
    return rels;
  }

 private:
  [[noreturn]] void fail(zip_error_t* error) const {
    zip_error_fini(error);
    damaged();
  }

  zip_int64_t locate(const QString& part) const {
    const QByteArray name = part.toUtf8();
    zip_int64_t index = zip_name_locate(zip_.get(), name.constData(), ZIP_FL_ENC_GUESS);
    if (index < 0) index = zip_name_locate(zip_.get(), name.constData(), ZIP_FL_NOCASE);
    return index;
  }

  QString fileName_;
  std::unique_ptr<zip_t, ZipCloser> zip_;
};

// The text of a string item: its own <t>, or the runs' <t>; phonetic runs are no part of it.
QString itemText(const pugi::xml_node& item) {
  QString text;
  for (pugi::xml_node c = item.first_child(); c; c = c.next_sibling()) {
    if (isNamed(c, "t")) {
      text += QString::fromUtf8(c.child_value());
    } else if (isNamed(c, "r")) {
      const pugi::xml_node t = child(c, "t");
      if (t) text += QString::fromUtf8(t.child_value());
    }
  }
  return DecodeXlsxEscapes(text);
}

std::vector<QString> readSharedStrings(const XlsxPackage& package, const QString& part) {
  std::vector<QString> strings;
  QByteArray data = package.read(part);
  pugi::xml_document doc;
  package.parse(data, doc);
  const pugi::xml_node root = child(doc, "sst");
  if (!root) package.damaged();
  for (pugi::xml_node si = root.first_child(); si; si = si.next_sibling())
    if (isNamed(si, "si")) strings.push_back(itemText(si));
  return strings;
}

bool parseNumber(const char* text, double& value) {
  while (*text == ' ') ++text;
  const char* end = text + std::strlen(text);
  while (end > text && end[-1] == ' ') --end;
  if (text == end) return false;
  if (*text == '+') ++text;
  const auto result = std::from_chars(text, end, value);
  return result.ec == std::errc() && result.ptr == end;
}

void readCells(const XlsxPackage& package, const QString& part, ExcelSheet& sheet) {
  QByteArray data = package.read(part);
  pugi::xml_document doc;
  package.parse(data, doc);
  const pugi::xml_node root = child(doc, "worksheet");
  if (!root) package.damaged();
  const int sharedCount = sheet.TextCount();
  int rowNumber = 0;
  for (pugi::xml_node row = child(child(root, "sheetData"), "row"); row; row = row.next_sibling()) {
    if (!isNamed(row, "row")) continue;
    if (const char* r = attribute(row, "r")) {
      int value = 0;
      const auto res = std::from_chars(r, r + std::strlen(r), value);
      if (res.ec != std::errc() || *res.ptr != '\0' || value < 1 || value > kExcelMaxRows)
        package.damaged();
      rowNumber = value;
    } else {
      if (++rowNumber > kExcelMaxRows) package.damaged();
    }
    int columnNumber = 0;
    for (pugi::xml_node c = row.first_child(); c; c = c.next_sibling()) {
      if (!isNamed(c, "c")) continue;
      ExcelCell cell;
      cell.row = rowNumber;
      if (const char* ref = attribute(c, "r")) {
        int refRow = 0;
        if (!ParseCellReference(ref, columnNumber, refRow)) package.damaged();
        cell.row = refRow;
      } else if (++columnNumber > kExcelMaxColumns) {
        package.damaged();
      }
      cell.column = columnNumber;
      const char* typeText = attribute(c, "t");
      const std::string type = typeText ? typeText : "n";
      const pugi::xml_node v = child(c, "v");
      const char* value = v ? v.child_value() : nullptr;
      if (type == "inlineStr") {
        const pugi::xml_node is = child(c, "is");
        if (!is) continue;
        const QString text = itemText(is);
        if (text.isEmpty()) continue;
        cell.type = ExcelCell::Type::Text;
        cell.textIndex = sheet.AddText(text);
      } else if (!value || !*value) {
        continue;  // no value (a formatted cell, or a formula without its result)
      } else if (type == "s") {
        int index = -1;
        const auto res = std::from_chars(value, value + std::strlen(value), index);
        if (res.ec != std::errc() || *res.ptr != '\0' || index < 0 || index >= sharedCount)
          package.damaged();
        cell.type = ExcelCell::Type::Text;
        cell.textIndex = index;
      } else if (type == "str" || type == "e") {
        cell.type = type == "e" ? ExcelCell::Type::Error : ExcelCell::Type::Text;
        cell.textIndex = sheet.AddText(DecodeXlsxEscapes(QString::fromUtf8(value)));
      } else if (type == "b") {
        cell.type = ExcelCell::Type::Boolean;
        cell.number = std::strcmp(value, "0") == 0 ? 0 : 1;
      } else if (type == "d") {
        const QString text = QString::fromUtf8(value);
        if (const std::optional<double> serial = DateTextToSerial(text)) {
          cell.number = *serial;
        } else {
          cell.type = ExcelCell::Type::Text;
          cell.textIndex = sheet.AddText(text);
        }
      } else if (type == "n") {
        if (!parseNumber(value, cell.number)) package.damaged();
      } else {
        package.damaged();
      }
      sheet.AddCell(cell);
    }
  }
  sheet.Finish();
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

ExcelSheet ReadXlsxSheet(const QByteArray& bytes, const QString& fileName,
                         const QString& sheetName) {
  XlsxPackage package(bytes, fileName);

  QString workbookPart;
  for (const Relationship& rel : package.relationships(QString()))
    if (rel.type.endsWith(QLatin1String("/officeDocument"))) workbookPart = rel.target;
  if (workbookPart.isEmpty()) workbookPart = QStringLiteral("xl/workbook.xml");
  const QHash<QString, Relationship> rels = package.relationships(workbookPart);

  ExcelSheet sheet;
  QString worksheetPart;
  {
    QByteArray data = package.read(workbookPart);
    pugi::xml_document doc;
    package.parse(data, doc);
    const pugi::xml_node sheets = child(child(doc, "workbook"), "sheets");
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
    package.damaged();
  }

  for (const Relationship& rel : rels) {
    if (rel.type.endsWith(QLatin1String("/sharedStrings")) && package.has(rel.target)) {
      sheet.SetTexts(readSharedStrings(package, rel.target));
      break;
    }
  }
  readCells(package, worksheetPart, sheet);
  return sheet;
}

}  // namespace ordal
