/*
 * Opens a zip archive over bytes in memory and hands out its parts as bounded streams, as whole
 * byte arrays or as parsed relationships. Relationships builds on ReadWhole and ReadWhole on Open,
 * so the size checks of the stream apply to all three. Failures leave as exceptions through
 * Damaged and TooLarge. The archive reads the caller's bytes in place, so they must outlive the
 * package, and the package must outlive its streams.
 */
#include "porting/xlsx_package.h"

#include <zip.h>
#include <pugixml.hpp>

#include <QStringList>

#include <cstring>

#include "porting/excel_workbook.h"
#include "text/damaged_data_error.h"
#include "text/ordal_error.h"

namespace ordal {

namespace {

// Documents may choose their own prefixes: "x:sheet" and "sheet" both give "sheet".
const char* localName(const char* name) {
  const char* colon = std::strrchr(name, ':');
  return colon ? colon + 1 : name;
}

bool isNamed(const pugi::xml_node& node, const char* name) {
  return node.type() == pugi::node_element && std::strcmp(localName(node.name()), name) == 0;
}

// Prefixed attributes are passed over; null means absent, while an empty value gives an empty
// string.
const char* attribute(const pugi::xml_node& node, const char* name) {
  for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute())
    if (std::strchr(a.name(), ':') == nullptr && std::strcmp(a.name(), name) == 0) return a.value();
  return nullptr;
}

// "xl/workbook.xml" gives "xl/_rels/workbook.xml.rels", and the empty name of the package itself
// gives "_rels/.rels".
QString relsOf(const QString& part) {
  const QString folder = XlsxPartFolder(part);
  return folder + QStringLiteral("_rels/") + part.mid(folder.size()) + QStringLiteral(".rels");
}

}  // namespace

QString XlsxPartFolder(const QString& part) {
  const qsizetype slash = part.lastIndexOf(QLatin1Char('/'));
  return slash < 0 ? QString() : part.left(slash + 1);
}

QString ResolveXlsxPart(const QString& baseFolder, const QString& target) {
  const QString path = target.startsWith(QLatin1Char('/')) ? target.mid(1) : baseFolder + target;
  QStringList out;
  // From "xl/worksheets/", "../media/a.png" becomes "xl/media/a.png"; a ".." beyond the root is
  // dropped.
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

XlsxPackage::XlsxPackage(const QByteArray& bytes, const QString& fileName,
                         const ExcelReadLimits& limits)
    : fileName_(fileName), limits_(limits) {
  zip_error_t error;
  zip_error_init(&error);
  // The 0 leaves ownership of the bytes with the caller: libzip neither copies nor frees them.
  zip_source_t* source =
      zip_source_buffer_create(bytes.constData(), zip_uint64_t(bytes.size()), 0, &error);
  if (!source) {
    zip_error_fini(&error);
    Damaged();
  }
  zip_ = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
  zip_error_fini(&error);
  if (!zip_) {
    // Only a successful open takes the source over; after a failed one it still has to be freed
    // here.
    zip_source_free(source);
    Damaged();
  }
}

XlsxPackage::~XlsxPackage() {
  // Closes the archive without writing and frees its source too.
  if (zip_) zip_discard(zip_);
}

void XlsxPackage::Damaged() const { throw DamagedDataError(DamagedWorkbookMessage(fileName_)); }

void XlsxPackage::TooLarge() const { throw OrdalError(WorkbookTooLargeMessage(fileName_)); }

int64_t XlsxPackage::locate(const QString& part) const {
  const QByteArray name = part.toUtf8();
  // The exact name goes first, so that parts differing only in case stay apart when both exist.
  zip_int64_t index = zip_name_locate(zip_, name.constData(), ZIP_FL_ENC_GUESS);
  if (index < 0) index = zip_name_locate(zip_, name.constData(), ZIP_FL_NOCASE);
  return index;
}

std::unique_ptr<XlsxPartStream> XlsxPackage::Open(const QString& part) const {
  const int64_t index = locate(part);
  if (index < 0) Damaged();
  zip_stat_t stat;
  zip_stat_init(&stat);
  if (zip_stat_index(zip_, zip_uint64_t(index), 0, &stat) != 0) Damaged();
  // The clamp keeps the unsigned size positive as a qint64. An unknown size becomes 0, which the
  // stream's ratio check counts as 1 byte.
  const qint64 compressed = (stat.valid & ZIP_STAT_COMP_SIZE)
                                ? qint64(std::min<zip_uint64_t>(stat.comp_size, 1ULL << 62))
                                : 0;
  zip_file_t* file = zip_fopen_index(zip_, zip_uint64_t(index), 0);
  if (!file) Damaged();
  return std::unique_ptr<XlsxPartStream>(
      new XlsxPartStream(*this, file, compressed, limits_.maxPartBytes));
}

QByteArray XlsxPackage::ReadWhole(const QString& part, qint64 cap) const {
  std::unique_ptr<XlsxPartStream> stream = Open(part);
  QByteArray data;
  char chunk[65536];
  for (qint64 n; (n = stream->Read(chunk, sizeof chunk)) > 0;) {
    // Checked before the append, so that data does not grow beyond cap.
    if (data.size() + n > cap) TooLarge();
    data.append(chunk, qsizetype(n));
  }
  return data;
}

QHash<QString, XlsxRelationship> XlsxPackage::Relationships(const QString& part) const {
  QHash<QString, XlsxRelationship> rels;
  const QString relsPart = relsOf(part);
  // A part need not have relationships, so their absence is no damage.
  if (!Has(relsPart)) return rels;
  QByteArray data = ReadWhole(relsPart, qint64(16) << 20);
  pugi::xml_document doc;
  // The parse works inside data and the tree points into it, so data must outlive doc.
  if (!doc.load_buffer_inplace(data.data(), size_t(data.size()))) Damaged();
  pugi::xml_node root;
  for (pugi::xml_node c = doc.first_child(); c && !root; c = c.next_sibling())
    if (isNamed(c, "Relationships")) root = c;
  if (!root) Damaged();
  for (pugi::xml_node r = root.first_child(); r; r = r.next_sibling()) {
    if (!isNamed(r, "Relationship")) continue;
    const char* id = attribute(r, "Id");
    const char* type = attribute(r, "Type");
    const char* target = attribute(r, "Target");
    const char* mode = attribute(r, "TargetMode");
    if (!id || !type || !target || (mode && std::strcmp(mode, "External") == 0)) continue;
    rels.insert(QString::fromUtf8(id),
                {QString::fromUtf8(type),
                 ResolveXlsxPart(XlsxPartFolder(part), QString::fromUtf8(target))});
  }
  return rels;
}

}  // namespace ordal
