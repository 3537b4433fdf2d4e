// The text operator on arbitrary bytes, imported as payroll and as batch data with the
// separator the first byte picks. Whatever it takes in must come back unchanged through an
// export and a second import.
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "feedback/progress.h"
#include "feedback/scripted_progress.h"
#include "fuzz_support.h"
#include "porting/text_decoding.h"
#include "porting/text_format.h"
#include "records/layouts.h"
#include "records/record_table.h"

namespace {

using namespace ordal;

struct World {
  QTemporaryDir dir;
  QString in, out;
  ScriptedProgress progress;
};

World* world = nullptr;

bool importInto(RecordTable& table, int kind, char separator, const QString& file) {
  DefineTableForKind(table, kind, true);
  TextFormat op;
  op.ProgressDlg = &world->progress;
  op.FileName = file;
  op.FileKind = uint8_t(kind);
  op.PrimaryTable = &table;
  op.Separator = separator;
  if (kind != kBatchData) op.PrimaryFields().append("AccField=xEacNbr");
  op.PrimaryFields().append("AmtField=xTrxAmt");
  op.Read();
  return op.Status == kStatusOk;
}

bool sameRecords(const RecordTable& a, const RecordTable& b) {
  if (a.RecordCount() != b.RecordCount()) return false;
  for (int r = 0; r < a.RecordCount(); ++r)
    for (int f = 0; f < a.FieldCount(); ++f)
      if (a.IsNullAt(r, f) != b.IsNullAt(r, f) || a.TextAt(r, f) != b.TextAt(r, f)) return false;
  return true;
}

// What differs, on standard error before the abort: the finding says what went wrong.
[[noreturn]] void differs(const RecordTable& a, const RecordTable& b, const QByteArray& written) {
  std::fprintf(stderr, "records: %d imported, %d imported again\n", a.RecordCount(),
               b.RecordCount());
  for (int r = 0; r < std::min(a.RecordCount(), b.RecordCount()); ++r)
    for (int f = 0; f < a.FieldCount(); ++f)
      if (a.IsNullAt(r, f) != b.IsNullAt(r, f) || a.TextAt(r, f) != b.TextAt(r, f))
        std::fprintf(stderr, "record %d field %d: %s / %s\n", r, f,
                     a.TextAt(r, f).toHex(' ').constData(), b.TextAt(r, f).toHex(' ').constData());
  std::fprintf(stderr, "exported: %s\n", written.toHex(' ').constData());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  static QCoreApplication app(*argc, *argv);
  world = new World;
  world->in = world->dir.filePath(QStringLiteral("in.txt"));
  world->out = world->dir.filePath(QStringLiteral("out.txt"));
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // What the scripted progress recorded of the last input goes: memory stays flat.
  world->progress = ordal::ScriptedProgress();
  if (size == 0) return 0;
  static const char separators[] = {'\t', ',', ';', '|'};
  const char separator = separators[data[0] % 4];
  {
    QFile file(world->in);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 0;
    file.write(reinterpret_cast<const char*>(data + 1), qint64(size - 1));
  }
  for (const int kind : {int(kPayrollData), int(kBatchData)}) {
    RecordTable first;
    if (!importInto(first, kind, separator, world->in)) continue;
    TextFormat writer;
    writer.ProgressDlg = &world->progress;
    writer.FileName = world->out;
    writer.FileKind = uint8_t(kind);
    writer.PrimaryTable = &first;
    writer.Separator = separator;
    writer.Write();
    // Nothing an import keeps can refuse the export: its values hold no separator, no line
    // break and nothing but GBK, and the payroll import keeps no empty amount.
    if (writer.Status != kStatusOk) std::abort();
    // The one file the import refuses on sight: a first name that begins with the bytes of
    // the UTF-8 mark.
    const QByteArray written = fuzz::ReadFile(world->out);
    if (written.startsWith("\xEF\xBB\xBF")) continue;
    // GBK bytes that are UTF-8 as well are read as UTF-8 (no GBK file can be told apart from
    // them): the import then shows the line as GBK would have it, or the bytes it cannot read.
    if (GuessUnmarkedEncoding(written) != TextEncoding::Gbk) {
      const std::optional<DecodedText> decoded = DecodeText(written);
      if (!decoded || (!decoded->otherReading && decoded->undecodable.empty())) std::abort();
      continue;
    }
    RecordTable second;
    if (!importInto(second, kind, separator, world->out) || !sameRecords(first, second))
      differs(first, second, written);
  }
  return 0;
}
