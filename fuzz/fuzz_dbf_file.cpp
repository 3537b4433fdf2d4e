// The DBF operator on arbitrary bytes: as an old-version data table, and as each file of the
// bank's return pair. With ORDAL_FUZZ_WRITE_SEEDS=DIR set, the program first writes a few
// valid tables into DIR (made by the real writer).
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

#include "feedback/progress.h"
#include "feedback/scripted_progress.h"
#include "fuzz_support.h"
#include "porting/dbf_format.h"
#include "records/layouts.h"
#include "records/record_table.h"
#include "text/gbk.h"

namespace {

using namespace ordal;

// What stays between inputs: the folder, the path of the one file that each input overwrites, and
// the progress object handed to every DbfFormat here.
struct World {
  QTemporaryDir dir;
  QString file;
  ScriptedProgress progress;
};

World* world = nullptr;

// Writes tables of 0, 1 and 2 records, so the empty table is among the seeds. Record 1 holds
// account 6225880100000001 and amount 100.25.
void writeSeeds(const QString& folder) {
  QDir().mkpath(folder);
  for (int count = 0; count < 3; ++count) {
    RecordTable data;
    DefineLaiPanTable(data);
    for (int r = 0; r < count; ++r) {
      data.Append();
      data.SetAsText(0, ToGbk(QStringLiteral("张三%1").arg(r)));
      data.SetAsText(1, QByteArray::number(6225880100000000LL + r));
      data.SetAsText(2, QByteArray::number(r * 100) + ".25");
      data.Post();
    }
    DbfFormat writer;
    writer.ProgressDlg = &world->progress;
    writer.FileKind = kPayrollData;
    writer.PrimaryTable = &data;
    writer.FileName = QStringLiteral("%1/seed_%2.dbf").arg(folder).arg(count);
    writer.Write();
  }
}

// Truncating keeps the tail of a longer earlier input out of this one. The file closes on return,
// which flushes the bytes before a reader opens it.
void writeInput(const QByteArray& bytes) {
  QFile f(world->file);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) std::abort();
  f.write(bytes);
}

// The table starts empty, so any record left after a failed read means a partial import was kept.
// A successful read may not yield more records than the reader's own RecordTotal.
void readData() {
  RecordTable table;
  DefineLaiPanTable(table);
  DbfFormat reader;
  reader.ProgressDlg = &world->progress;
  reader.FileKind = kPayrollData;
  reader.PrimaryTable = &table;
  reader.FileName = world->file;
  reader.Read();
  if (reader.Status != kStatusOk && table.RecordCount() != 0) std::abort();
  if (reader.Status == kStatusOk && table.RecordCount() > reader.RecordTotal) std::abort();
}

// Only one file of the pair is given, the other name staying empty; `asFailed` chooses which.
// After a failure both tables must be empty, including the one whose file was not named.
void readReturn(bool asFailed) {
  RecordTable succeeded, failed;
  DefineHuiPanTable(succeeded, true);
  DefineHuiPanTable(failed, false);
  DbfFormat reader;
  reader.ProgressDlg = &world->progress;
  reader.FileKind = kPayrollReturn;
  reader.PrimaryTable = &succeeded;
  reader.SecondaryTable = &failed;
  reader.FileName = asFailed ? QString() : world->file;
  reader.SecondFileName = asFailed ? world->file : QString();
  reader.Read();
  if (reader.Status != kStatusOk && (succeeded.RecordCount() != 0 || failed.RecordCount() != 0))
    std::abort();
}

}  // namespace

// The application object is static because it must outlive this call. The world has to exist
// before the seeds are written, as their writer reports to its progress.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  static QCoreApplication app(*argc, *argv);
  world = new World;
  world->file = world->dir.filePath(QStringLiteral("input.dbf"));
  if (const char* seeds = std::getenv("ORDAL_FUZZ_WRITE_SEEDS"))
    writeSeeds(QString::fromLocal8Bit(seeds));
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // What the scripted progress recorded of the last input goes: memory stays flat.
  world->progress = ordal::ScriptedProgress();
  writeInput(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
  readData();
  // The parity of the size picks the slot, so the same input always takes the same path: 7 bytes
  // are read as the failed file, 8 as the succeeded one.
  readReturn(size % 2 == 1);
  return 0;
}
