#include "porting/excel_xls_reader.h"

#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-memory.h>
#include <gsf/gsf-input.h>
#include <gsf/gsf-utils.h>

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>

#include "porting/biff8_workbook.h"
#include "porting/excel_workbook.h"
#include "text/damaged_data_error.h"
#include "text/ordal_error.h"

namespace ordal {

namespace {

void ignoreLog(const gchar*, GLogLevelFlags, const gchar*, gpointer) {}

// The library reports damaged compound files on standard error as well; its own
// result is what counts here.
void initGsf() {
  static std::once_flag once;
  std::call_once(once, [] {
    gsf_init();
    const auto levels = GLogLevelFlags(G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING |
                                       G_LOG_LEVEL_MESSAGE | G_LOG_LEVEL_INFO | G_LOG_LEVEL_DEBUG);
    // Some of its files log without a domain of their own.
    for (const char* domain :
         {static_cast<const char*>(nullptr), "libgsf", "libgsf:msole", "libgsf:utils"})
      g_log_set_handler(domain, levels, ignoreLog, nullptr);
  });
}

struct GObjectUnref {
  void operator()(gpointer object) const {
    if (object) g_object_unref(object);
  }
};
template <typename T>
using GsfPtr = std::unique_ptr<T, GObjectUnref>;

quint32 littleEndian(const QByteArray& bytes, qsizetype at, int width) {
  quint32 value = 0;
  for (int i = width - 1; i >= 0; --i) value = (value << 8) | quint8(bytes[at + i]);
  return value;
}

// The root entry of a compound file has no siblings. The library follows sibling links found
// there into entries it never lists and never frees, and marks what they reach as read, so
// that the workbook they point at goes missing. It is given a copy without them.
QByteArray withoutRootSiblings(const QByteArray& bytes) {
  constexpr qsizetype kHeaderSize = 512, kSiblingsAt = 0x44;
  constexpr quint32 kNoEntry = 0xFFFFFFFF;
  if (bytes.size() < kHeaderSize) return bytes;
  const quint32 shift = littleEndian(bytes, 0x1E, 2);  // sector size as a power of two
  if (shift < 6 || shift > 30) return bytes;           // refused by the library anyway
  // The sectors follow the header, padded to a whole sector where sectors are larger.
  const quint64 root = std::max(quint64(kHeaderSize), quint64(1) << shift) +
                       (quint64(littleEndian(bytes, 0x30, 4)) << shift) + kSiblingsAt;
  if (root + 8 > quint64(bytes.size())) return bytes;
  const auto at = qsizetype(root);
  if (littleEndian(bytes, at, 4) == kNoEntry && littleEndian(bytes, at + 4, 4) == kNoEntry)
    return bytes;
  QByteArray copy = bytes;
  std::memset(copy.data() + at, 0xFF, 8);
  return copy;
}

}  // namespace

ExcelSheet ReadXlsSheet(const QByteArray& bytes, const QString& fileName, const QString& sheetName,
                        const ExcelReadLimits& limits) {
  initGsf();
  auto damaged = [&] { return DamagedDataError(DamagedWorkbookMessage(fileName)); };
  const QByteArray readable = withoutRootSiblings(bytes);
  GsfPtr<GsfInput> input(gsf_input_memory_new(reinterpret_cast<const guint8*>(readable.constData()),
                                              gsf_off_t(readable.size()), FALSE));
  if (!input) throw damaged();
  GError* error = nullptr;
  GsfPtr<GsfInfile> root(gsf_infile_msole_new(input.get(), &error));
  if (error) g_error_free(error);
  if (!root) throw damaged();

  int workbook = -1, book = -1;
  bool encrypted = false;
  const int children = gsf_infile_num_children(root.get());
  for (int i = 0; i < children; ++i) {
    const char* name = gsf_infile_name_by_index(root.get(), i);
    if (!name) continue;
    const QString n = QString::fromUtf8(name);
    if (n.compare(QLatin1String("Workbook"), Qt::CaseInsensitive) == 0 && workbook < 0)
      workbook = i;
    else if (n.compare(QLatin1String("Book"), Qt::CaseInsensitive) == 0 && book < 0)
      book = i;
    else if (n.compare(QLatin1String("EncryptedPackage"), Qt::CaseInsensitive) == 0)
      encrypted = true;  // an .xlsx under a password
  }
  if (workbook < 0 && book < 0) {
    if (encrypted) throw OrdalError(ProtectedWorkbookMessage(fileName));
    throw damaged();
  }
  GsfPtr<GsfInput> stream(gsf_infile_child_by_index(root.get(), workbook >= 0 ? workbook : book));
  if (!stream) throw damaged();
  // Every sector of a stream lies in the file, once.
  const gsf_off_t size = gsf_input_size(stream.get());
  if (size < 0 || size > gsf_off_t(bytes.size())) throw damaged();
  QByteArray data(qsizetype(size), Qt::Uninitialized);
  if (size > 0 &&
      !gsf_input_read(stream.get(), size_t(size), reinterpret_cast<guint8*>(data.data())))
    throw damaged();
  stream.reset();
  root.reset();
  input.reset();
  return ReadBiff8Sheet(data, fileName, sheetName, limits);
}

ExcelSheet ReadXlsSheet(const QString& fileName, const QString& sheetName) {
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly))
    throw OrdalError(
        QStringLiteral("文件 %1 不存在或无法打开.").arg(QDir::toNativeSeparators(fileName)));
  if (file.size() > kMaxWorkbookBytes) throw OrdalError(WorkbookTooLargeMessage(fileName));
  const QByteArray bytes = file.readAll();
  if (bytes.size() != file.size()) throw DamagedDataError(DamagedWorkbookMessage(fileName));
  return ReadXlsSheet(bytes, fileName, sheetName);
}

}  // namespace ordal
