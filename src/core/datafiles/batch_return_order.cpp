#include "datafiles/batch_return_order.h"

#include <QHash>

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "datafiles/standard_format.h"
#include "feedback/progress.h"
#include "feedback/silent_progress.h"
#include "records/layouts.h"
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

// The text of a field into a buffer kept from record to record.
void textOf(const RecordTable& table, int row, int field, QByteArray& out) {
  out.resize(0);
  table.AppendTextAt(row, field, out);
}

size_t pairHash(const QByteArray& name, const QByteArray& certificate) {
  return qHashMulti(0, name, certificate);
}

// The hash of every record's pair, so that the look-ups can ask for their buckets ahead.
std::vector<size_t> pairHashes(const RecordTable& table, int nameField, int certificateField) {
  std::vector<size_t> hashes(size_t(table.RecordCount()));
  QByteArray name, certificate;
  for (int row = 0; row < table.RecordCount(); ++row) {
    textOf(table, row, nameField, name);
    textOf(table, row, certificateField, certificate);
    hashes[size_t(row)] = pairHash(name, certificate);
  }
  return hashes;
}

// How far ahead a look-up asks for its bucket: far enough to hide a miss to memory.
constexpr size_t kAhead = 16;

}  // namespace

// The return records of each pair, chained in the return's order; taking the head of a
// chain is what deleting the first match from the source table would leave next. The pairs
// sit in one open-addressing table with their bytes in one block: no allocation per record,
// and one look-up touches the bucket and the bytes only.
struct BatchReturnMatcher::Index {
  struct Pair {
    size_t hash = 0;
    qsizetype offset = 0;  // name, then certificate, in bytes
    int nameSize = -1;     // -1: an empty bucket
    int certificateSize = 0;
    int succeeded = -1;  // first unused return record of the pair, or -1
    int failed = -1;
  };
  QByteArray bytes;
  std::vector<Pair> buckets;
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

  // The bucket of the pair (its hash given), or the empty bucket where it belongs.
  Pair& bucketOf(size_t hash, const QByteArray& name, const QByteArray& certificate) {
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
      Pair& p = buckets[i];
      if (p.nameSize < 0) {
        p.hash = hash;
        return p;
      }
      if (p.hash == hash && p.nameSize == name.size() && p.certificateSize == certificate.size() &&
          std::memcmp(bytes.constData() + p.offset, name.constData(), size_t(p.nameSize)) == 0 &&
          std::memcmp(bytes.constData() + p.offset + p.nameSize, certificate.constData(),
                      size_t(p.certificateSize)) == 0)
        return p;
    }
  }

  Pair* Find(size_t hash, const QByteArray& name, const QByteArray& certificate) {
    Pair& p = bucketOf(hash, name, certificate);
    return p.nameSize < 0 ? nullptr : &p;
  }

  Pair& FindOrAdd(size_t hash, const QByteArray& name, const QByteArray& certificate) {
    Pair& p = bucketOf(hash, name, certificate);
    if (p.nameSize < 0) {
      p.offset = bytes.size();
      p.nameSize = int(name.size());
      p.certificateSize = int(certificate.size());
      bytes.append(name);
      bytes.append(certificate);
    }
    return p;
  }

  void Add(const RecordTable& table, bool succeeded) {
    const int nameField = requireField(table, "zCltNam");
    const int certificateField = requireField(table, "zCtfIdc");
    std::vector<int>& next = succeeded ? nextSucceeded : nextFailed;
    next.assign(size_t(table.RecordCount()), -1);
    const std::vector<size_t> hashes = pairHashes(table, nameField, certificateField);
    QByteArray name, certificate;
    for (int row = table.RecordCount() - 1; row >= 0; --row) {
      if (size_t(row) >= kAhead) prefetch(hashes[size_t(row) - kAhead]);
      textOf(table, row, nameField, name);
      textOf(table, row, certificateField, certificate);
      Pair& p = FindOrAdd(hashes[size_t(row)], name, certificate);
      int& head = succeeded ? p.succeeded : p.failed;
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
  const int nameField = requireField(data_, "XCLTNAM");
  const int certificateField = requireField(data_, "XCTFIDC");
  Index index(succeeded_.RecordCount() + failed_.RecordCount());
  index.Add(succeeded_, true);
  index.Add(failed_, false);
  const std::vector<int> succeededMap = fieldMap(succeeded_, newSucceeded);
  const std::vector<int> failedMap = fieldMap(failed_, newFailed);

  const int count = data_.RecordCount();
  progress.SetTotal(count);
  ControlsDisabledScope succeededScope(&newSucceeded);
  ControlsDisabledScope failedScope(&newFailed);
  const std::vector<size_t> hashes = pairHashes(data_, nameField, certificateField);
  // The return record of each data record first, in the data order (a chain gives its
  // records in that order), then the copies, each new table in one pass.
  std::vector<int> fromSucceeded, fromFailed;
  uint8_t outcome = kStatusOk;
  QByteArray name, certificate;
  for (int row = 0; row < count; ++row) {
    progress.ProcessMessages();
    if (progress.Cancelled()) {
      outcome = kStatusCancelled;
      break;
    }
    if (size_t(row) + kAhead < hashes.size()) index.prefetch(hashes[size_t(row) + kAhead]);
    textOf(data_, row, nameField, name);
    textOf(data_, row, certificateField, certificate);
    Index::Pair* pair = index.Find(hashes[size_t(row)], name, certificate);
    if (pair && pair->succeeded >= 0) {
      const int from = pair->succeeded;
      pair->succeeded = index.nextSucceeded[size_t(from)];
      fromSucceeded.push_back(from);
    } else if (pair && pair->failed >= 0) {
      const int from = pair->failed;
      pair->failed = index.nextFailed[size_t(from)];
      fromFailed.push_back(from);
    } else {
      FailMessage =
          QStringLiteral("回盘文件中没有找到：%1 %2").arg(FromGbk(name), FromGbk(certificate));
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

QString NewReturnFileNameOf(const QString& returnFile) {
  const qsizetype keep = std::max<qsizetype>(0, returnFile.size() - 4);
  return returnFile.left(keep) + QStringLiteral("_1") + returnFile.mid(keep);
}

QString CheckBatchHuiPanOrderPaths(const BatchReturnOrderPaths& paths) {
  if (TrimText(paths.DataFile).isEmpty()) return QStringLiteral("请录入来盘文件.");
  if (TrimText(paths.ReturnFile).isEmpty()) return QStringLiteral("请录入回盘文件.");
  return {};
}

BatchReturnOrder::BatchReturnOrder(BatchHuiPanOrderDialog dialog, Progress* progress)
    : dialog_(std::move(dialog)),
      progress_(progress != nullptr ? progress : &SilentProgress::Instance()) {}

void BatchReturnOrder::Run() {
  Status = kStatusOk;
  FailMessage.clear();
  Notices.clear();
  const std::optional<BatchReturnOrderPaths> paths = dialog_ ? dialog_() : std::nullopt;
  if (!paths) {
    Status = kStatusCancelled;
    return;
  }

  RecordTable data;
  DefineBatchLaiPanTable(data);
  {
    StandardFormat reader;
    reader.ProgressDlg = progress_;
    reader.FileName = paths->DataFile;
    reader.FileKind = kBatchData;
    reader.PrimaryTable = &data;
    reader.Read();
    Notices += reader.Notices;
    if (reader.Status != kStatusOk) {
      Status = reader.Status;
      FailMessage = reader.FailMessage;
      return;
    }
  }

  RecordTable succeeded, failed;
  DefineBatchHuiPanTable(succeeded, true);
  DefineBatchHuiPanTable(failed, false);
  HeaderValues header;
  {
    StandardFormat reader;
    reader.ProgressDlg = progress_;
    reader.FileName = paths->ReturnFile;
    reader.FileKind = kBatchReturn;
    reader.PrimaryTable = &succeeded;
    reader.SecondaryTable = &failed;
    reader.Read();
    Notices += reader.Notices;
    if (reader.Status != kStatusOk) {
      Status = reader.Status;
      FailMessage = reader.FailMessage;
      return;
    }
    if (reader.HasHeaderValues()) header = reader.HeaderValues();
  }

  RecordTable newSucceeded, newFailed;
  DefineBatchHuiPanTable(newSucceeded, true);
  DefineBatchHuiPanTable(newFailed, false);
  BatchReturnMatcher matcher(data, succeeded, failed);
  uint8_t outcome = kStatusFailed;
  Progress& progress = *progress_;
  QString matchMessage;
  progress.Run([&]() {
    try {
      outcome = matcher.Match(newSucceeded, newFailed, progress);
      matchMessage = matcher.FailMessage;
    } catch (const OrdalError& e) {
      outcome = kStatusFailed;
      matchMessage = e.message().isEmpty() ? UnknownErrorText() : e.message();
      progress.SetStatus(matchMessage);
    }
    return outcome == kStatusOk;
  });
  if (outcome != kStatusOk) {
    Status = outcome;
    FailMessage = outcome == kStatusFailed ? matchMessage : QString();
    return;
  }

  StandardFormat writer;
  writer.ProgressDlg = progress_;
  writer.FileName = paths->NewReturnFile;
  writer.FileKind = kBatchReturn;
  writer.PrimaryTable = &newSucceeded;
  writer.SecondaryTable = &newFailed;
  writer.HeaderValues() = header;
  writer.Write();
  if (writer.Status != kStatusOk) {
    Status = writer.Status;
    FailMessage = writer.FailMessage;
    return;
  }
}

QString BatchReturnOrderDoneText() { return QStringLiteral("处理完毕"); }

}  // namespace ordal
