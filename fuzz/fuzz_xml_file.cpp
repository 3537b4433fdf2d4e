// Older XML data files: any bytes, read as every kind and in import mode, end in records or in
// a failure message, never in a crash or a hang; a failed read leaves the tables as they were.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "datafiles/xml_format.h"
#include "records/layouts.h"
#include "records/record_table.h"

namespace {

QString& inputPath() {
  static QString path;
  return path;
}

void readAs(uint8_t kind, bool importing, int32_t part) {
  using namespace ordal;
  RecordTable primary, secondary;
  if (importing) {
    DefineLaiPanTable(primary);
  } else {
    DefineTableForKind(primary, kind, true);
    DefineTableForKind(secondary, kind, false);
  }
  primary.Append();  // an earlier record that must survive a failed read
  primary.SetAsText(0, "keep");
  primary.Post();
  const QByteArray kept = primary.TextAt(0, 0);
  XmlFormat opr;
  opr.FileName = inputPath();
  opr.FileKind = kind;
  opr.PrimaryTable = &primary;
  opr.SecondaryTable = (importing || TableCountOf(kind) < 2) ? nullptr : &secondary;
  opr.ReturnAsData = importing;
  opr.ReturnPart = part;
  opr.Read();
  if (opr.Status != kStatusOk) {
    if (opr.FailMessage.isEmpty()) std::abort();
    if (primary.RecordCount() != 1 || primary.TextAt(0, 0) != kept) std::abort();
    if (opr.SecondaryTable && secondary.RecordCount() != 0) std::abort();
  } else if (!importing) {
    // An open holds the file's records only.
    if (opr.HasHeaderValues() && kind == kBatchData && !opr.HeaderValues().IsEmpty()) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  static QCoreApplication app(*argc, *argv);
  static QTemporaryDir dir;
  inputPath() = dir.filePath(QStringLiteral("input.xml"));
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  {
    QFile f(inputPath());
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) std::abort();
    f.write(reinterpret_cast<const char*>(data), qint64(size));
  }
  for (uint8_t kind = 0; kind <= 4; ++kind) readAs(kind, false, 0);
  for (int32_t part = 0; part <= 2; ++part) readAs(ordal::kPayrollReturn, true, part);
  readAs(ordal::kBatchReturn, true, 0);
  (void)ordal::DateSerialText(QString::fromLatin1(reinterpret_cast<const char*>(data),
                                                  qsizetype(std::min<size_t>(size, 64))));
  return 0;
}
