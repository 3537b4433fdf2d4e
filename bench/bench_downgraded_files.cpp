// How many damaged files of the older versions still open. A version-2 file of each kind is
// written; each of 2,000 copies gets the version field 0 or 1 (no check value) and one other
// byte changed. Prints, per kind, how many copies were refused, how many opened with the
// records and header as written, and how many opened with something changed (and of these,
// how many at least warned of an account with a non-digit).
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <cstdio>
#include <random>

#include "config/app_paths.h"
#include "config/settings.h"
#include "config_folder.h"
#include "datafiles/standard_format.h"
#include "records/layouts.h"
#include "records/record_table.h"
#include "registry/agreement_registry.h"
#include "text/gbk.h"

namespace {

using namespace ordal;

constexpr int kCopies = 2000;
constexpr int kRecords = 20;
const QByteArray kNumber = "0755123456";
const QByteArray kKey = "Pay$2025";

// Fills kRecords records by the type of each field first and by parts of its name second, so a
// money or integer field never reaches the name tests. The same seed gives the same table.
void fill(RecordTable& table, int seed) {
  static const char* const names[] = {"王伟", "李芳", "张秀英", "刘强", "陈静", "杨磊"};
  std::mt19937 rng{uint32_t(seed)};
  for (int r = 0; r < kRecords; ++r) {
    table.Append();
    for (int f = 0; f < table.FieldCount(); ++f) {
      const FieldDef& def = table.Field(f);
      // Upper case, so the tests on the name don't depend on how the layout spells it.
      const QByteArray upper = UpperAscii(def.name);
      if (def.type == FieldType::Currency) {
        table.SetAsText(f, QByteArray::number(100 + rng() % 9000) + ".5");
      } else if (def.type == FieldType::Integer) {
        table.SetAsText(f, QByteArray::number(20250101 + r));
      } else if (upper.contains("NAM")) {
        table.SetAsText(f, ToGbk(QString::fromUtf8(names[rng() % 6])));
      } else if (upper.contains("NBR") || upper.contains("IDC")) {
        // Digits only, cut to the width of the field.
        table.SetAsText(f, CutToWidth("6225880" + QByteArray::number(1000000 + rng()), def.size));
      } else if (rng() % 2) {
        // Other text fields are filled about half the time, which leaves empty values in the file
        // as well.
        table.SetAsText(f, CutToWidth(ToGbk(QStringLiteral("备注%1").arg(r)), def.size));
      }
    }
    table.Post();
  }
}

struct Result {
  // refused, same and changed add up to the copies made; warned counts a part of changed.
  int refused = 0, same = 0, changed = 0, warned = 0;
};

// Compares the text of every field in record order. The field count comes from a alone, so both
// tables must have the same layout.
bool sameTable(const RecordTable& a, const RecordTable& b) {
  if (a.RecordCount() != b.RecordCount()) return false;
  for (int r = 0; r < a.RecordCount(); ++r)
    for (int f = 0; f < a.FieldCount(); ++f)
      if (a.TextAt(r, f) != b.TextAt(r, f)) return false;
  return true;
}

// Writes one good file, then damages and reads back kCopies copies of it. The two source tables
// and the writer stay alive as the yardstick for each copy.
Result measure(int kind, const QString& folder, std::mt19937& rng) {
  RecordTable first, second;
  DefineTableForKind(first, kind, true);
  DefineTableForKind(second, kind, false);
  // The seeds differ per kind and table: kind 3 uses 31 and 32.
  fill(first, kind * 10 + 1);
  if (TableCountOf(kind) > 1) fill(second, kind * 10 + 2);
  const QString original = folder + QStringLiteral("/original");
  StandardFormat writer;
  writer.FileName = original;
  writer.FileKind = uint8_t(kind);
  writer.PrimaryTable = &first;
  writer.SecondaryTable = TableCountOf(kind) > 1 ? &second : nullptr;
  writer.AgreementNo = kNumber;
  writer.AgreementKey = kKey;
  writer.HeaderValues().AddLine("CnvNbr=" + kNumber);
  writer.HeaderValues().AddLine("TtlCnt=" + QByteArray::number(kRecords));
  writer.Write();
  QFile in(original);
  in.open(QIODevice::ReadOnly);
  const QByteArray good = in.readAll();

  Result result;
  for (int copy = 0; copy < kCopies; ++copy) {
    QByteArray bytes = good;
    // The version is the little-endian 4-byte number at offset 8; it becomes 0 or 1.
    qToLittleEndian<qint32>(int32_t(rng() % 2), bytes.data() + 8);
    // From byte 12 to the last one, so the damage never touches the version just set or the bytes
    // ahead of it.
    const qsizetype at = 12 + qsizetype(rng() % uint32_t(bytes.size() - 12));
    // The mask runs from 1 to 255 and is never 0, so the byte surely changes.
    bytes[at] = char(bytes[at] ^ char(1 + rng() % 255));
    const QString damaged = folder + QStringLiteral("/damaged");
    QFile out(damaged);
    out.open(QIODevice::WriteOnly | QIODevice::Truncate);
    out.write(bytes);
    // Closed before reading, so that all bytes are in the file. The next copy truncates and reuses
    // the same name.
    out.close();

    RecordTable a, b;
    DefineTableForKind(a, kind, true);
    DefineTableForKind(b, kind, false);
    StandardFormat reader;
    reader.FileName = damaged;
    reader.FileKind = uint8_t(kind);
    reader.PrimaryTable = &a;
    reader.SecondaryTable = TableCountOf(kind) > 1 ? &b : nullptr;
    reader.Read();
    if (reader.Status != kStatusOk) {
      ++result.refused;
      continue;
    }
    // Unchanged means the records of all tables, the agreement number, the key and the header
    // lines all agree with what was written.
    const bool same = sameTable(a, first) && (TableCountOf(kind) < 2 || sameTable(b, second)) &&
                      reader.AgreementNo == kNumber && reader.AgreementKey == kKey &&
                      reader.HeaderValues().Lines() == writer.HeaderValues().Lines();
    // The condition picks which of the two counters is raised.
    ++(same ? result.same : result.changed);
    if (!same && reader.NonDigitAccountSeen) ++result.warned;
  }
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const ConfigFolder config;
  QTemporaryDir work;
  // Registered before any file is written or read, with the number and key the writer uses.
  AgreementItem& item = GetCnvList().Add();
  item.Kind = kAgreementPayroll;
  item.SetCurrent(kNumber, kKey);

  // One generator runs through all kinds, so the damage done to a kind depends on the kinds
  // measured before it.
  std::mt19937 rng(20261231);
  std::printf("kind  copies  refused  opened-unchanged  opened-changed  (warned)\n");
  Result all;
  for (int kind = 0; kind <= 4; ++kind) {
    const Result r = measure(kind, work.path(), rng);
    std::printf("%4d  %6d  %7d  %16d  %14d  %8d\n", kind, kCopies, r.refused, r.same, r.changed,
                r.warned);
    all.refused += r.refused;
    all.same += r.same;
    all.changed += r.changed;
    all.warned += r.warned;
  }
  // The factor 5 stands for the kinds 0 to 4 of the loop above and must change with it.
  std::printf(" all  %6d  %7d  %16d  %14d  %8d\n", 5 * kCopies, all.refused, all.same, all.changed,
              all.warned);
  return 0;
}
