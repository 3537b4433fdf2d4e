// The standard data file reader on arbitrary bytes, under every kind and both import modes.
// With ORDAL_FUZZ_WRITE_SEEDS=DIR set, the program first writes a small seed corpus of valid
// files of every kind into DIR (made by the real writer).
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

#include "config/app_paths.h"
#include "config/settings.h"
#include "crypto/md5.h"
#include "datafiles/standard_format.h"
#include "feedback/progress.h"
#include "feedback/scripted_progress.h"
#include "fuzz_support.h"
#include "records/layouts.h"
#include "records/record_table.h"
#include "registry/agreement_registry.h"
#include "text/gbk.h"

namespace {

using namespace ordal;

// Runs the standard data file reader over one scratch file in a temporary folder.
// LLVMFuzzerInitialize makes the single instance, points the configuration at its folder,
// registers an agreement and may write seeds. Each input is then written to the file and read
// under every kind, first as it came and, if long enough, again with a fitting check value. The
// progress is shared by all readers and the seed writer through its address, so it is emptied by
// assignment, not replaced by a new object.
struct World {
  QTemporaryDir dir;
  QString file;
  ScriptedProgress progress;
};

World* world = nullptr;

// Values follow from row and field, so seeds come out the same on every run: row 1, field 3 gives
// 13.5 if it is a currency, and an integer in row 1 is 20250102. Text is cut to the field's width.
void fillTable(RecordTable& table, int count) {
  for (int r = 0; r < count; ++r) {
    table.Append();
    for (int f = 0; f < table.FieldCount(); ++f) {
      const FieldDef& def = table.Field(f);
      if (def.type == FieldType::Currency)
        table.SetAsText(f, QByteArray::number(r * 10 + f) + ".5");
      else if (def.type == FieldType::Integer)
        table.SetAsText(f, QByteArray::number(20250101 + r));
      else
        table.SetAsText(f, CutToWidth(ToGbk(QStringLiteral("张%1").arg(r)), def.size));
    }
    table.Post();
  }
}

void writeSeeds(const QString& folder) {
  QDir().mkpath(folder);
  for (int kind = 0; kind <= 4; ++kind) {
    // Variant 0 has a key and fills the tables with two and one records; variant 1 has an empty
    // key and three and two.
    for (int variant = 0; variant < 2; ++variant) {
      RecordTable first, second;
      DefineTableForKind(first, kind, true);
      DefineTableForKind(second, kind, false);
      fillTable(first, 2 + variant);
      fillTable(second, 1 + variant);
      StandardFormat writer;
      writer.ProgressDlg = &world->progress;
      writer.FileName = QStringLiteral("%1/seed_%2_%3.%4")
                            .arg(folder)
                            .arg(kind)
                            .arg(variant)
                            .arg(ExtensionOf(kind));
      writer.FileKind = uint8_t(kind);
      writer.PrimaryTable = &first;
      // The second table is filled for every kind but handed over just for kinds that have two.
      writer.SecondaryTable = TableCountOf(kind) == 2 ? &second : nullptr;
      writer.AgreementNo = "0755001";
      writer.AgreementKey = variant ? QByteArray() : QByteArray("K3y!");
      if (kind != kBatchData) writer.HeaderValues().AddLine("CnvNbr=0755001");
      writer.Write();
      // The same file as version 1, which has no check value test.
      QFile seed(writer.FileName);
      if (!seed.open(QIODevice::ReadOnly)) continue;
      QByteArray bytes = seed.readAll();
      seed.close();
      // This is the sole byte that differs from the first seed; the check value at the end stays
      // as the writer left it.
      bytes[8] = 1;
      QFile old(QStringLiteral("%1/seed_%2_%3_v1.%4")
                    .arg(folder)
                    .arg(kind)
                    .arg(variant)
                    .arg(ExtensionOf(kind)));
      if (old.open(QIODevice::WriteOnly)) old.write(bytes);
    }
  }
}

void writeInput(const QByteArray& bytes) {
  QFile f(world->file);
  // Truncating keeps the tail of a longer earlier input out of this one. The file closes when f
  // goes out of scope, so the bytes are on file before a reader opens it.
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) std::abort();
  f.write(bytes);
}

void readAllWays(size_t size) {
  for (int kind = 0; kind <= 4; ++kind) {
    // The two return kinds are read a second time, as data, into a table with the LaiPan layout.
    const int modes = (kind == kPayrollReturn || kind == kBatchReturn) ? 2 : 1;
    for (int mode = 0; mode < modes; ++mode) {
      RecordTable first, second;
      StandardFormat reader;
      reader.ProgressDlg = &world->progress;
      reader.FileName = world->file;
      reader.FileKind = uint8_t(kind);
      if (mode == 0) {
        DefineTableForKind(first, kind, true);
        DefineTableForKind(second, kind, false);
        reader.PrimaryTable = &first;
        reader.SecondaryTable = TableCountOf(kind) == 2 ? &second : nullptr;
      } else {
        DefineLaiPanTable(first);
        reader.PrimaryTable = &first;
        // Both pointers name the same table here, so second stays empty in this mode.
        reader.SecondaryTable = &first;
        reader.ReturnAsData = true;
        // The size picks the part, which keeps a run repeatable: 100 bytes give part 1. The sealed
        // copy is read with the same part, as it gets the original size.
        reader.ReturnPart = int32_t(size % 3);
      }
      reader.Read();
      // A failed read leaves nothing behind.
      if (reader.Status != kStatusOk && (first.RecordCount() != 0 || second.RecordCount() != 0))
        std::abort();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  static QCoreApplication app(*argc, *argv);
  world = new World;
  AppPaths::SetConfigDirOverride(world->dir.path());
  QFile::copy(QStringLiteral(ORDAL_SOURCE_DIR "/data/ordal.ini"),
              world->dir.filePath(QStringLiteral("ordal.ini")));
  // Comes after the folder override and the copy, so that the settings are taken from the copied
  // ordal.ini.
  Settings::Reset();
  AgreementItem& item = GetCnvList().Add();
  item.Kind = kAgreementPayroll;
  // The number and the two keys, one of them empty, are those that writeSeeds uses.
  item.SetCurrent("0755001", "K3y!");
  item.SetCurrent("0755001", "");
  world->file = world->dir.filePath(QStringLiteral("input.dat"));
  if (const char* seeds = std::getenv("ORDAL_FUZZ_WRITE_SEEDS"))
    writeSeeds(QString::fromLocal8Bit(seeds));
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // What the scripted progress recorded of the last input goes: memory stays flat.
  world->progress = ordal::ScriptedProgress();
  const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
  writeInput(input);
  readAllWays(size);
  // Sealed with a fitting check value, so that mutations get past the digest test.
  if (input.size() >= 16) {
    // The last 16 bytes give way to the MD5 of the rest, so the length stays: 100 bytes become 84
    // and a 16-byte digest. An input of exactly 16 becomes the digest of nothing.
    QByteArray sealed = input.left(input.size() - 16);
    sealed += Md5::ToBytes(Md5::Of(sealed));
    writeInput(sealed);
    readAllWays(size);
  }
  return 0;
}
