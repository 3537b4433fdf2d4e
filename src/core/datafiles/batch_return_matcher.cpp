#include "datafiles/batch_return_matcher.h"

#include <QHash>

#include <cstring>
#include <future>
#include <vector>

#include "crypto/parallel_cipher.h"
#include "datafiles/file_format.h"
#include "feedback/progress.h"
#include "records/record_table.h"
#include "text/gbk.h"
#include "text/ordal_error.h"

namespace ordal {

namespace {

// Where each field of the target comes from in the source (by name, without regard to case).
std::vector<int> fieldMap(const RecordTable& source, const RecordTable& target) {
  std::vector<int> map(target.FieldCount());
  for (int i = 0; i < target.FieldCount(); ++i) map[i] = source.FieldIndex(target.Field(i).name);
  return map;
}

int requireField(const RecordTable& table, const char* name) {
  const int field = table.FieldIndex(name);
  if (field < 0) throw OrdalError(QStringLiteral("Field '%1' not found").arg(QLatin1String(name)));
  return field;
}

// The (name, certificate) pair of every record of a table, their bytes end to end, read once
// so that the look-ups can ask for their buckets ahead and compare without touching the table.
struct Pairs {
  struct Pair {
    size_t hash = 0;
    qsizetype offset = 0;  // name, then certificate
    int nameSize = 0;
    int certificateSize = 0;
  };
  QByteArray bytes;
  std::vector<Pair> pairs;

  Pairs(const RecordTable& table, int nameField, int certificateField) {
    pairs.resize(size_t(table.RecordCount()));
    // Room for a usual name and certificate each, so that the block seldom moves as it grows.
    bytes.reserve(qsizetype(table.RecordCount()) * 32);
    for (int row = 0; row < table.RecordCount(); ++row) {
      Pair& p = pairs[size_t(row)];
      p.offset = bytes.size();
      table.AppendTextAt(row, nameField, bytes);
      p.nameSize = int(bytes.size() - p.offset);
      table.AppendTextAt(row, certificateField, bytes);
      p.certificateSize = int(bytes.size() - p.offset - p.nameSize);
      p.hash = qHashMulti(0, name(p), certificate(p));
    }
  }
  QByteArrayView name(const Pair& p) const { return {bytes.constData() + p.offset, p.nameSize}; }
  QByteArrayView certificate(const Pair& p) const {
    return {bytes.constData() + p.offset + p.nameSize, p.certificateSize};
  }
};

// How far ahead a look-up asks for its bucket: far enough to hide a miss to memory. Halfway
// there the bucket has come, and it asks for the bytes of the pair the bucket holds.
constexpr size_t kAhead = 16;
constexpr size_t kBytesAhead = kAhead / 2;
// Below this many data records a thread of their own costs more than it saves.
constexpr int kRecordsForThread = 4096;

}  // namespace

// The return records of each pair, chained in the return's order; taking the head of a
// chain is what deleting the first match from the source table would leave next. The pairs
// sit in one open-addressing table that points at their bytes: no allocation per record,
// and one look-up touches the bucket and the bytes only.
struct BatchReturnMatcher::Index {
  struct Bucket {
    size_t hash = 0;
    const char* bytes = nullptr;  // name, then certificate
    int nameSize = -1;            // -1: an empty bucket
    int certificateSize = 0;
    int succeeded = -1;  // first unused return record of the pair, or -1
    int failed = -1;
  };
  std::vector<Bucket> buckets;
  size_t mask = 0;
  std::vector<int> nextSucceeded;
  std::vector<int> nextFailed;

  explicit Index(int records) {
    size_t capacity = 16;
    while (capacity < size_t(records) * 2) capacity *= 2;
    buckets.resize(capacity);
    mask = capacity - 1;
  }

  void prefetch(size_t hash) const { __builtin_prefetch(&buckets[hash & mask]); }
  void prefetchBytes(size_t hash) const {
    const Bucket& b = buckets[hash & mask];
    if (b.nameSize >= 0) __builtin_prefetch(b.bytes);
  }

  // The bucket of the pair, or the empty bucket where it belongs.
  Bucket& bucketOf(const Pairs& from, const Pairs::Pair& pair) {
    const QByteArrayView name = from.name(pair), certificate = from.certificate(pair);
    for (size_t i = pair.hash & mask;; i = (i + 1) & mask) {
      Bucket& b = buckets[i];
      if (b.nameSize < 0) {
        b.hash = pair.hash;
        return b;
      }
      if (b.hash == pair.hash && b.nameSize == name.size() &&
          b.certificateSize == certificate.size() &&
          std::memcmp(b.bytes, name.data(), size_t(b.nameSize)) == 0 &&
          std::memcmp(b.bytes + b.nameSize, certificate.data(), size_t(b.certificateSize)) == 0)
        return b;
    }
  }

  Bucket* Find(const Pairs& from, const Pairs::Pair& pair) {
    Bucket& b = bucketOf(from, pair);
    return b.nameSize < 0 ? nullptr : &b;
  }

  // The return table's pairs must outlive the index: the buckets point into them.
  void Add(const Pairs& from, bool succeeded) {
    std::vector<int>& next = succeeded ? nextSucceeded : nextFailed;
    const int count = int(from.pairs.size());
    next.assign(size_t(count), -1);
    for (int row = count - 1; row >= 0; --row) {
      if (size_t(row) >= kAhead) prefetch(from.pairs[size_t(row) - kAhead].hash);
      const Pairs::Pair& pair = from.pairs[size_t(row)];
      Bucket& b = bucketOf(from, pair);
      if (b.nameSize < 0) {
        b.bytes = from.bytes.constData() + pair.offset;
        b.nameSize = pair.nameSize;
        b.certificateSize = pair.certificateSize;
      }
      int& head = succeeded ? b.succeeded : b.failed;
      next[size_t(row)] = head;
      head = row;
    }
  }
};

BatchReturnMatcher::BatchReturnMatcher(const RecordTable& data, const RecordTable& succeeded,
                                       const RecordTable& failed)
    : data_(data), succeeded_(succeeded), failed_(failed) {}

BatchReturnMatcher::~BatchReturnMatcher() = default;

uint8_t BatchReturnMatcher::Match(RecordTable& newSucceeded, RecordTable& newFailed,
                                  Progress& progress) {
  FailMessage.clear();
  const int dataName = requireField(data_, "XCLTNAM");
  const int dataCertificate = requireField(data_, "XCTFIDC");
  // The data's pairs are gathered on another core while the return's are indexed here: each
  // table is read by one thread alone.
  auto gatherData = [this, dataName, dataCertificate] {
    return Pairs(data_, dataName, dataCertificate);
  };
  std::future<Pairs> dataAhead;
  if (data_.RecordCount() >= kRecordsForThread && ParallelCipher::AvailableThreads() > 1)
    dataAhead = std::async(std::launch::async, gatherData);
  const Pairs succeededPairs(succeeded_, requireField(succeeded_, "zCltNam"),
                             requireField(succeeded_, "zCtfIdc"));
  const Pairs failedPairs(failed_, requireField(failed_, "zCltNam"),
                          requireField(failed_, "zCtfIdc"));
  Index index(succeeded_.RecordCount() + failed_.RecordCount());
  index.Add(succeededPairs, true);
  index.Add(failedPairs, false);
  const Pairs dataPairs = dataAhead.valid() ? dataAhead.get() : gatherData();
  const std::vector<int> succeededMap = fieldMap(succeeded_, newSucceeded);
  const std::vector<int> failedMap = fieldMap(failed_, newFailed);

  const int count = data_.RecordCount();
  progress.SetTotal(count);
  ControlsDisabledScope succeededScope(&newSucceeded);
  ControlsDisabledScope failedScope(&newFailed);
  const std::vector<Pairs::Pair>& pairs = dataPairs.pairs;
  // The return record of each data record first, in the data order (a chain gives its
  // records in that order), then the copies, each new table in one pass.
  std::vector<int> fromSucceeded, fromFailed;
  uint8_t outcome = kStatusOk;
  for (int row = 0; row < count; ++row) {
    progress.ProcessMessages();
    if (progress.Cancelled()) {
      outcome = kStatusCancelled;
      break;
    }
    if (size_t(row) + kAhead < pairs.size()) index.prefetch(pairs[size_t(row) + kAhead].hash);
    if (size_t(row) + kBytesAhead < pairs.size())
      index.prefetchBytes(pairs[size_t(row) + kBytesAhead].hash);
    const Pairs::Pair& pair = pairs[size_t(row)];
    Index::Bucket* bucket = index.Find(dataPairs, pair);
    if (bucket && bucket->succeeded >= 0) {
      const int from = bucket->succeeded;
      bucket->succeeded = index.nextSucceeded[size_t(from)];
      fromSucceeded.push_back(from);
    } else if (bucket && bucket->failed >= 0) {
      const int from = bucket->failed;
      bucket->failed = index.nextFailed[size_t(from)];
      fromFailed.push_back(from);
    } else {
      FailMessage = QStringLiteral("回盘文件中没有找到：%1 %2")
                        .arg(FromGbk(dataPairs.name(pair).toByteArray()),
                             FromGbk(dataPairs.certificate(pair).toByteArray()));
      outcome = kStatusFailed;
      break;
    }
    progress.Step();
  }
  // What was matched before a failure or a cancel is appended, as it always was.
  newSucceeded.AppendCopiesOf(succeeded_, fromSucceeded, succeededMap);
  newFailed.AppendCopiesOf(failed_, fromFailed, failedMap);
  if (outcome == kStatusFailed) progress.SetStatus(FailMessage);
  return outcome;
}

}  // namespace ordal
