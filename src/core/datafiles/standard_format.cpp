#include "datafiles/standard_format.h"

#include <QFile>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <exception>
#include <future>
#include <limits>
#include <memory>
#include <vector>

#include "config/settings.h"
#include "crypto/background_md5.h"
#include "crypto/cipher_stream.h"
#include "crypto/parallel_cipher.h"
#include "crypto/string_cipher.h"
#include "datafiles/column_map.h"
#include "datafiles/port_format.h"
#include "datafiles/return_import.h"
#include "datafiles/xml_format.h"
#include "feedback/progress.h"
#include "files/file_error_text.h"
#include "files/safe_save.h"
#include "records/record_table.h"
#include "records/value_checks.h"
#include "registry/agreement_registry.h"
#include "text/damaged_data_error.h"
#include "text/gbk.h"
#include "text/ordal_error.h"

namespace ordal {

namespace {

const char kInvalidFile[] = "该文件不是合法文件，或文件损坏";
const char kKindMismatch[] = "文件类型不匹配，或文件损坏.";
const char kChecksumWrong[] = "文件校验值错.";
const char kNumberUnknown[] = "文件中协议号不匹配，或文件损坏.";
const char kKeyUnknown[] = "文件中密钥不匹配，或文件损坏.";
const char kKindUnknown[] = "文件类型未知.";
const char kNewerVersion[] = "应用程序版本低于文件版本，请及时更新程序.";

constexpr qint64 kCheckValueSize = 16;
constexpr qint64 kZeroTailSize = 256;

QString text(const char* utf8) { return QString::fromUtf8(utf8); }

[[noreturn]] void throwInvalid() { throw DamagedDataError(text(kInvalidFile)); }

// The lines of the layout-and-header text: CR LF, a lone CR and a lone LF each end a line.
QList<QByteArray> splitLines(const QByteArray& textBytes) {
  QList<QByteArray> lines;
  qsizetype start = 0;
  const qsizetype n = textBytes.size();
  for (qsizetype i = 0; i < n; ++i) {
    const char c = textBytes[i];
    if (c != '\r' && c != '\n') continue;
    lines.append(textBytes.mid(start, i - start));
    if (c == '\r' && i + 1 < n && textBytes[i + 1] == '\n') ++i;
    start = i + 1;
  }
  if (start < n) lines.append(textBytes.mid(start));
  return lines;
}

// Whether a deciphered text could have been written at all: well-formed GBK without control
// characters other than tab and line ends. A file without a check value has only this to show
// that a changed byte garbled a block. A lead byte may end the text: older writers cut values
// to their width byte by byte.
bool isPlausibleText(const QByteArray& text) {
  const qsizetype n = text.size();
  for (qsizetype i = 0; i < n; ++i) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (b < 0x20) {
      if (b != '\t' && b != '\r' && b != '\n') return false;
    } else if (b == 0xFF) {
      return false;
    } else if (IsGbkLeadByte(b)) {
      if (++i == n) return true;
      const auto trail = static_cast<unsigned char>(text[i]);
      if (trail < 0x40 || trail == 0x7F || trail == 0xFF) return false;
    }
  }
  return true;
}

// A field name as the writers put it: Latin letters, digits and underscores.
bool isFieldName(const QByteArray& name) {
  if (name.isEmpty()) return false;
  for (const char c : name)
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'))
      return false;
  return true;
}

// A header line: a name, "=" and a value.
bool isHeaderLine(const QByteArray& line) {
  const qsizetype eq = line.indexOf('=');
  return eq > 0 && isFieldName(line.left(eq));
}

QByteArray renamedField(const QByteArray& name) {
  if (name == "XSGNDAT") return QByteArrayLiteral("XISUDAT");
  if (name == "XEXPDAT") return QByteArrayLiteral("XVALDAT");
  return name;
}

}  // namespace

// --- reading ---------------------------------------------------------------------------

class StandardFormat::Reader {
 public:
  Reader(StandardFormat& op, QFile& file, qint64 limit)
      : op_(op), in_(&file, limit), standard_(Settings::StandardKey()) {}

  ByteReader& In() { return in_; }
  const StringCipher& Standard() const { return standard_; }

  // Files of versions 0 and 1 carry no check value: their structure must hold exactly.
  void SetUnchecked(bool unchecked) { unchecked_ = unchecked; }
  // One cipher string; in an unchecked file its length and text must be ones a writer makes.
  QByteArray ReadText(const StringCipher& cipher);
  void ReadTables();
  // An unchecked file ends with 256 zero bytes and its 16 bytes of tail after the last record.
  void ReadEnd();

 private:
  // What the reader does with the columns of one table.
  struct Plan {
    std::vector<int> fields;  // per name: the field index, -1 when none
    int nameColumn = -1, accountColumn = -1, amountColumn = -1, originalColumn = -1;
    bool listHasOriginal = false;
  };

  Plan planFor(const RecordTable* table, const QList<QByteArray>& names) const;
  struct Batch;
  // Reads up to `count` records' values; damage ends the batch and is kept for its place.
  void scanBatch(Batch& batch, const std::vector<bool>& wanted, int32_t count);
  void readRecords(int tableNumber, const QList<QByteArray>& names, int32_t count);
  RecordTable* targetOf(int tableNumber) const;

  StandardFormat& op_;
  ByteReader in_;
  StringCipher standard_;
  std::unique_ptr<StringCipher> record_;
  bool plainRecords_ = false;
  bool unchecked_ = false;
};

QByteArray StandardFormat::Reader::ReadText(const StringCipher& cipher) {
  if (!unchecked_) return ReadCipherString(in_, cipher);
  const int32_t length = in_.ReadInt32();
  if (length < 0 || (!cipher.Key().isEmpty() && length % 8 != 0)) throwInvalid();
  QByteArray text;
  if (cipher.Key().isEmpty())
    text = in_.ReadBytes(length);
  else
    cipher.DecipherInto(in_.ReadView(length), length, text);
  if (!isPlausibleText(text)) throwInvalid();
  return text;
}

void StandardFormat::Reader::ReadEnd() {
  if (!unchecked_) return;
  if (in_.Remaining() != kZeroTailSize) throwInvalid();
  const char* zeros = in_.ReadView(kZeroTailSize);
  if (std::any_of(zeros, zeros + kZeroTailSize, [](char c) { return c != 0; })) throwInvalid();
}

RecordTable* StandardFormat::Reader::targetOf(int tableNumber) const {
  if (op_.ReturnAsData) {
    if (tableNumber == 0 && op_.ReturnPart == kReturnFailed) return nullptr;
    if (tableNumber == 1 && op_.ReturnPart == kReturnSucceeded) return nullptr;
  }
  return tableNumber == 0 ? op_.PrimaryTable : op_.SecondaryTable;
}

void StandardFormat::Reader::ReadTables() {
  const int maxTables = TableCountOf(op_.FileKind);
  const int32_t tableCount = in_.ReadInt32();
  if (tableCount < 0 || tableCount > maxTables) throwInvalid();
  if (unchecked_ && tableCount != maxTables) throwInvalid();
  std::array<int32_t, 2> counts{0, 0};
  qint64 total = 0;
  for (int t = 0; t < tableCount; ++t) {
    counts[size_t(t)] = in_.ReadInt32();
    if (counts[size_t(t)] < 0) throwInvalid();
    if (!(op_.ReturnAsData && targetOf(t) == nullptr)) total += counts[size_t(t)];
  }

  const QList<QByteArray> lines = splitLines(ReadText(standard_));
  qsizetype line = 0;
  std::array<QList<QByteArray>, 2> names;
  for (int t = 0; t < tableCount; ++t) {
    bool closed = false;
    while (line < lines.size()) {
      const QByteArray& l = lines[line++];
      if (l == "?") {
        closed = true;
        break;
      }
      if (unchecked_ && !isFieldName(l)) throwInvalid();
      names[size_t(t)].append(renamedField(l));
    }
    if (!closed) throwInvalid();
    (t == 0 ? op_.PrimaryFields() : op_.SecondaryFields()).append(names[size_t(t)]);
  }
  const qsizetype headerStart = line;
  // Values the caller held before never pass for the file's own.
  if (line < lines.size() && lines[line] != "?") op_.HeaderValues();
  if (op_.HasHeaderValues()) {
    ordal::HeaderValues& header = op_.HeaderValues();
    header.Clear();
    while (line < lines.size() && lines[line] != "?") header.AddLine(lines[line++]);
  }
  if (unchecked_) {
    line = headerStart;
    for (; line < lines.size() && lines[line] != "?"; ++line)
      if (!isHeaderLine(lines[line])) throwInvalid();
    // The text ends with the header's "?".
    if (line + 1 != lines.size()) throwInvalid();
  }

  // Every value takes at least its 4-byte length: a count the file cannot hold is damage,
  // found before a single record is appended.
  qint64 needed = 0;
  for (int t = 0; t < tableCount; ++t) {
    if (counts[size_t(t)] > 0 && names[size_t(t)].isEmpty()) throwInvalid();
    needed += qint64(counts[size_t(t)]) * names[size_t(t)].size() * 4;
  }
  if (needed > in_.Remaining() || total > std::numeric_limits<int32_t>::max()) throwInvalid();

  op_.RecordTotal = int32_t(total);
  op_.ProgressDlg->SetTotal(op_.RecordTotal);
  op_.AmountTotal = Currency();
  op_.TransactedTotal = Currency();
  op_.OriginalTotal = Currency();
  record_ = std::make_unique<StringCipher>(op_.RecordKey);
  plainRecords_ = op_.RecordKey.isEmpty();

  for (int t = 0; t < tableCount; ++t) {
    if (op_.CancelRequested()) return;
    readRecords(t, names[size_t(t)], counts[size_t(t)]);
  }
}

StandardFormat::Reader::Plan StandardFormat::Reader::planFor(const RecordTable* table,
                                                             const QList<QByteArray>& names) const {
  Plan plan;
  const bool nameCheck = op_.HasNameField();
  const bool accountCheck = op_.ChecksAccounts();
  if (op_.FileKind == kPayrollReturn) {
    for (const QByteArray& n : names)
      if (EqualsIgnoreCase(n, "zCprAmt")) plan.listHasOriginal = true;
  }
  for (int i = 0; i < names.size(); ++i) {
    QByteArray lookup = names[i];
    if (op_.ReturnAsData && !lookup.isEmpty() && (lookup[0] == 'z' || lookup[0] == 'Z'))
      lookup[0] = 'x';
    int field = table->FieldIndex(lookup);
    const QByteArray upper = UpperAscii(names[i]);
    // A batch return's customer name is the data record's account name, as the XML reader
    // imports it; without this the names of imported records would be lost.
    if (field < 0 && op_.ReturnAsData && upper.contains("CLTNAM"))
      field = table->FieldIndex("xEacNam");
    plan.fields.push_back(field);
    if (nameCheck && (upper.contains("EACNAM") || upper.contains("CLTNAM"))) plan.nameColumn = i;
    if (accountCheck && upper.contains("EACNBR")) plan.accountColumn = i;
    if (upper.contains("TRXAMT")) plan.amountColumn = i;
    if (plan.listHasOriginal && upper.contains("CPRAMT")) plan.originalColumn = i;
  }
  return plan;
}

// A run of records read ahead: their enciphered values copied end to end, one span per
// column, deciphered on the other cores while the records before them are stored.
struct StandardFormat::Reader::Batch {
  std::vector<char> bytes;
  std::vector<CipherSpan> spans;  // the values to store, in file order
  std::vector<uint8_t> present;   // per value read: 1 when it has the next span
  int32_t records = 0;            // complete records
  int cutColumn = -1;             // a record cut short: the columns read before the damage
  std::exception_ptr damage;
  void Clear() {
    bytes.clear();
    spans.clear();
    present.clear();
    records = 0;
    cutColumn = -1;
    damage = nullptr;
  }
};

void StandardFormat::Reader::scanBatch(Batch& batch, const std::vector<bool>& wanted,
                                       int32_t count) {
  batch.Clear();
  const int columns = int(wanted.size());
  int c = 0;
  try {
    for (; batch.records < count; ++batch.records) {
      for (c = 0; c < columns; ++c) {
        const int32_t length = in_.ReadInt32();
        if (unchecked_ && (length < 0 || (!plainRecords_ && length % 8 != 0))) throwInvalid();
        if (length <= 0) {
          batch.present.push_back(0);
          continue;
        }
        if (!wanted[size_t(c)]) {
          in_.Skip(length);
          batch.present.push_back(0);
          continue;
        }
        const char* bytes = in_.ReadView(length);
        const qsizetype offset = qsizetype(batch.bytes.size());
        batch.bytes.insert(batch.bytes.end(), bytes, bytes + length);
        batch.spans.push_back({offset, length, plainRecords_ ? qsizetype(length) : 0});
        batch.present.push_back(1);
      }
    }
  } catch (...) {
    batch.damage = std::current_exception();
    batch.cutColumn = c;
  }
}

void StandardFormat::Reader::readRecords(int tableNumber, const QList<QByteArray>& names,
                                         int32_t count) {
  RecordTable* table = targetOf(tableNumber);
  const qint64 values = qint64(count) * names.size();
  if (!table) {
    for (qint64 i = 0; i < values; ++i) SkipCipherString(in_);
    return;
  }
  table->Reserve(count);
  const Plan plan = planFor(table, names);
  const int amountField = plan.amountColumn >= 0 ? plan.fields[size_t(plan.amountColumn)] : -1;
  const int originalField =
      plan.originalColumn >= 0 ? plan.fields[size_t(plan.originalColumn)] : -1;
  const int kind = op_.FileKind;
  const int columns = int(names.size());
  if (columns == 0) return;
  // A value of a column the table lacks is never stored; an unchecked file still has every
  // value deciphered, since only its text shows damage.
  std::vector<bool> wanted(static_cast<size_t>(columns));
  for (int c = 0; c < columns; ++c)
    wanted[size_t(c)] = unchecked_ || plan.fields[size_t(c)] >= 0 || c == plan.originalColumn;

  // Small enough that two batches stay a small part of what the table takes, large enough
  // that waking the cipher threads costs little.
  constexpr qint64 kValuesPerBatch = qint64(64) * 1024;
  constexpr qint64 kValuesForThreads = qint64(4) * 1024;
  const int32_t perBatch = int32_t(std::max<qint64>(1, kValuesPerBatch / columns));
  Batch batches[2];
  ParallelCipher decipher(*record_, plainRecords_ || values < kValuesForThreads
                                        ? 1
                                        : ParallelCipher::AvailableThreads());
  int32_t left = count;
  auto readAhead = [&](Batch& batch) -> bool {
    if (left <= 0) return false;
    scanBatch(batch, wanted, std::min(left, perBatch));
    left = batch.damage ? 0 : left - batch.records;
    if (!plainRecords_) decipher.StartDecipher(batch.bytes.data(), batch.spans);
    return true;
  };

  QByteArray setAside;
  int current = 0;
  bool more = readAhead(batches[current]);
  while (more) {
    decipher.Wait();
    Batch& batch = batches[current];
    current ^= 1;
    more = readAhead(batches[current]);

    size_t span = 0;
    size_t slot = 0;
    const int32_t records = batch.records + (batch.damage ? 1 : 0);
    for (int32_t r = 0; r < records; ++r) {
      if (op_.CancelRequested()) return;
      const bool cut = r == batch.records;
      table->Append();
      setAside.clear();
      const int read = cut ? batch.cutColumn : columns;
      for (int c = 0; c < read; ++c) {
        if (!batch.present[slot++]) continue;
        const CipherSpan& s = batch.spans[span++];
        // The batch outlives the record: the table copies what it keeps when it stores it.
        const QByteArray value =
            QByteArray::fromRawData(batch.bytes.data() + s.offset, s.plainSize);
        if (unchecked_ && !isPlausibleText(value)) throwInvalid();
        if (value.isEmpty()) continue;
        const int field = plan.fields[size_t(c)];
        if (c == plan.originalColumn && field < 0) {
          setAside = QByteArray(value.constData(), value.size());
          continue;
        }
        if (field < 0) continue;
        if (c == plan.nameColumn) {
          table->SetAsText(field, NormaliseName(value, kind));
          continue;
        }
        if (c == plan.accountColumn && !IsAllDigits(value)) op_.NonDigitAccountSeen = true;
        table->SetAsText(field, value);
      }
      if (cut) std::rethrow_exception(batch.damage);
      table->Post();

      if (plan.listHasOriginal && op_.ReturnAsData) {
        if (amountField >= 0) {
          // A failed record asks again for what is still owed of its original amount.
          const Currency transacted = table->AsCurrency(amountField);
          const Currency owed = setAside.isEmpty()
                                    ? transacted
                                    : AmountStillOwed(transacted, Currency::Parse(setAside)).Amount;
          if (owed != transacted) {
            table->Edit();
            table->SetAsCurrency(amountField, owed);
            table->Post();
          }
          op_.TransactedTotal = CheckedSum(op_.TransactedTotal, table->AsCurrency(amountField));
        }
      } else if (plan.listHasOriginal) {
        if (amountField >= 0) {
          const Currency amount = table->AsCurrency(amountField);
          if (std::llabs(amount.raw()) > 10 && originalField >= 0 &&
              table->AsCurrency(originalField).IsNegligible()) {
            table->Edit();
            table->SetAsText(originalField, amount.ToText());
            table->SetAsText(amountField, QByteArrayLiteral("0"));
            table->Post();
          }
          op_.TransactedTotal = CheckedSum(op_.TransactedTotal, table->AsCurrency(amountField));
        }
        if (originalField >= 0)
          op_.OriginalTotal = CheckedSum(op_.OriginalTotal, table->AsCurrency(originalField));
        else if (!setAside.isEmpty())
          op_.OriginalTotal = CheckedSum(op_.OriginalTotal, Currency::Parse(setAside));
      } else if (amountField >= 0) {
        op_.AmountTotal = CheckedSum(op_.AmountTotal, table->AsCurrency(amountField));
      }
      op_.ProgressDlg->Step();
    }
    if (op_.Inspect) {
      op_.Inspect(tableNumber, *table);
      table->Clear();
    }
  }
}

// --- writing ---------------------------------------------------------------------------

class StandardFormat::Writer {
 public:
  Writer(StandardFormat& op, QIODevice& file, BackgroundMd5& digest)
      : op_(op), out_(&file, &digest), standard_(Settings::StandardKey()) {}

  ByteWriter& Out() { return out_; }
  const StringCipher& Standard() const { return standard_; }
  void WriteTables(const QByteArray& recordKey);

 private:
  void writeRecords(const RecordTable& table, const QList<QByteArray>& names,
                    const StringCipher& cipher);
  StandardFormat& op_;
  ByteWriter out_;
  StringCipher standard_;
};

void StandardFormat::Writer::WriteTables(const QByteArray& recordKey) {
  const int tableCount = TableCountOf(op_.FileKind);
  RecordTable* tables[2] = {op_.PrimaryTable, tableCount > 1 ? op_.SecondaryTable : nullptr};
  out_.WriteInt32(tableCount);
  qint64 total = 0;
  for (int t = 0; t < tableCount; ++t) {
    const int count = tables[t] ? tables[t]->RecordCount() : 0;
    out_.WriteInt32(count);
    total += count;
  }
  op_.RecordTotal = int32_t(total);
  op_.ProgressDlg->SetTotal(op_.RecordTotal);

  LoadLayoutFieldNames(op_.FileKind, true, op_.PrimaryFields());
  if (tableCount > 1) LoadLayoutFieldNames(op_.FileKind, false, op_.SecondaryFields());
  QByteArray layout;
  for (int t = 0; t < tableCount; ++t) {
    for (const QByteArray& name : (t == 0 ? op_.PrimaryFields() : op_.SecondaryFields()))
      layout += name + "\r\n";
    layout += "?\r\n";
  }
  if (op_.HasHeaderValues())
    for (const QByteArray& line : op_.HeaderValues().Lines()) layout += line + "\r\n";
  layout += "?\r\n";
  WriteCipherString(out_, layout, standard_);

  const StringCipher cipher(recordKey);
  for (int t = 0; t < tableCount; ++t) {
    if (!tables[t]) continue;
    writeRecords(*tables[t], t == 0 ? op_.PrimaryFields() : op_.SecondaryFields(), cipher);
    if (op_.ProgressDlg->Cancelled()) return;
  }
}

void StandardFormat::Writer::writeRecords(const RecordTable& table, const QList<QByteArray>& names,
                                          const StringCipher& cipher) {
  std::vector<int> fields;
  for (const QByteArray& name : names) fields.push_back(table.FieldIndex(name));
  const int count = table.RecordCount();
  constexpr qint64 kValuesForThreads = qint64(4) * 1024;
  if (cipher.Key().isEmpty() || qint64(count) * qint64(fields.size()) < kValuesForThreads) {
    for (int row = 0; row < count; ++row) {
      if (op_.CancelRequested()) return;
      for (const int field : fields) {
        if (field < 0)
          out_.WriteInt32(0);
        else
          WriteCipherString(out_, table.TextAt(row, field), cipher);
      }
      op_.ProgressDlg->Step();
    }
    return;
  }

  // The records go out in runs: each run is laid out as the file holds it, its texts padded
  // where their cipher text will stand, and enciphered on the other cores while the next run
  // is laid out.
  struct Run {
    QByteArray bytes;
    std::vector<CipherSpan> spans;
  };
  constexpr qint64 kValuesPerRun = qint64(64) * 1024;
  const int perRun =
      int(std::max<qint64>(1, kValuesPerRun / qint64(std::max<size_t>(1, fields.size()))));
  // A record's texts are read in one pass over it; amounts and numbers as they print.
  std::vector<bool> isText(fields.size());
  for (size_t i = 0; i < fields.size(); ++i)
    isText[i] = fields[i] >= 0 && table.Field(fields[i]).type == FieldType::Text;
  std::vector<QByteArrayView> views;
  int row = 0;
  bool cancelled = false;
  auto layOut = [&](Run& run) {
    // The run's buffer is kept from run to run.
    run.bytes.resize(0);
    run.spans.clear();
    const int end = std::min(count, row + perRun);
    for (; row < end; ++row) {
      if (op_.CancelRequested()) {
        cancelled = true;
        return;
      }
      table.TextViewsAt(row, views);
      for (size_t i = 0; i < fields.size(); ++i) {
        const int field = fields[i];
        const qsizetype lengthAt = run.bytes.size();
        run.bytes.append(4, '\0');
        if (field < 0) continue;
        const qsizetype start = run.bytes.size();
        if (isText[i])
          run.bytes.append(views[size_t(field)]);
        else
          table.AppendTextAt(row, field, run.bytes);
        const qsizetype size = run.bytes.size() - start;
        if (size == 0) continue;
        // The cipher's own refusal, with its own words.
        if (run.bytes.back() == '\0') cipher.Encipher(run.bytes.sliced(start));
        const qsizetype padded = (size + 7) & ~qsizetype(7);
        run.bytes.append(padded - size, '\0');
        qToLittleEndian<qint32>(qint32(padded), run.bytes.data() + lengthAt);
        run.spans.push_back({start, padded, 0});
      }
      op_.ProgressDlg->Step();
    }
  };

  Run runs[2];
  ParallelCipher workers(cipher);
  Run* ready = &runs[0];
  Run* next = &runs[1];
  layOut(*ready);
  workers.StartEncipher(ready->bytes.data(), ready->spans);
  for (;;) {
    const bool more = !cancelled && row < count;
    if (more) layOut(*next);
    workers.Wait();
    out_.WriteBytes(ready->bytes);
    if (!more) break;
    workers.StartEncipher(next->bytes.data(), next->spans);
    std::swap(ready, next);
  }
}

// --- the operator ----------------------------------------------------------------------

Md5::Digest StandardFormat::FileChecksum(const QString& fileName) { return TMD5(fileName); }

bool StandardFormat::VerifyChecksum(QFile& file) {
  const qint64 size = file.size();
  if (size < kCheckValueSize) return false;
  const qint64 position = file.pos();
  Md5::Digest stored{};
  bool read = file.seek(size - kCheckValueSize) &&
              file.read(reinterpret_cast<char*>(stored.data()), kCheckValueSize) == kCheckValueSize;
  file.seek(position);
  if (!read) return false;
  return Md5OfPrefix(file, size - kCheckValueSize) == stored;
}

bool StandardFormat::HasNameField() const { return FileFormat::HasNameField() || ReturnAsData; }

bool StandardFormat::ChecksAccounts() const { return FileFormat::ChecksAccounts() || ReturnAsData; }

bool StandardFormat::DoRead() {
  ProgressDlg->SetCaption(FileName);
  ProgressDlg->SetTitle(QStringLiteral("从文件读取"));
  QFile file(FileName);
  if (!file.open(QIODevice::ReadOnly)) throw OrdalError(OpenFailureText(FileName));
  const qint64 size = file.size();
  char signature[4];
  if (file.read(signature, 4) != 4) throwInvalid();
  if (qFromLittleEndian<quint32>(signature) != kSignature) {
    if (EqualsIgnoreCase(QByteArray(signature, 4), "<?xm")) {
      file.close();
      return readXml();
    }
    throwInvalid();
  }
  // The data ends before the check value, in every version.
  Reader reader(*this, file, std::max<qint64>(0, size - 4 - kCheckValueSize));
  ByteReader& in = reader.In();
  const int32_t kind = in.ReadInt32();
  if ((kind & 0xFF) != FileKind) {
    Fail(text(kKindMismatch));
    return false;
  }
  FileVersion = in.ReadInt32();
  if (FileVersion < 0) throwInvalid();
  reader.SetUnchecked(FileVersion < 2);
  if (FileVersion > ProgramFileVersion()) Notices.append({text(kNewerVersion), std::nullopt});
  // The check value is taken on another core while the records are read: a wrong one still
  // decides the outcome, before anything the reading found or did.
  // With one core it is taken first, as it always was.
  std::future<bool> checksum;
  if (FileVersion >= 2) {
    if (ParallelCipher::AvailableThreads() > 1) {
      checksum = std::async(std::launch::async, [name = FileName] {
        QFile again(name);
        return again.open(QIODevice::ReadOnly) && VerifyChecksum(again);
      });
    } else if (!VerifyChecksum(file)) {
      Fail(text(kChecksumWrong));
      return false;
    }
  }
  // What a file with a wrong check value held is not the file's: the results go back to
  // what they were, as when the check value was taken first.
  const QByteArray number = AgreementNo, key = AgreementKey, recordKey = RecordKey;
  const int32_t recordTotal = RecordTotal;
  const Currency amount = AmountTotal, transacted = TransactedTotal, original = OriginalTotal;
  const bool nonDigit = NonDigitAccountSeen;
  const bool hadHeader = HasHeaderValues();
  const ordal::HeaderValues header = hadHeader ? HeaderValues() : ordal::HeaderValues();
  const qsizetype primaryFields = HasPrimaryFields() ? PrimaryFields().size() : 0;
  const qsizetype secondaryFields = HasSecondaryFields() ? SecondaryFields().size() : 0;
  auto checksumWrong = [&] {
    if (!checksum.valid() || checksum.get()) return false;
    AgreementNo = number;
    AgreementKey = key;
    RecordKey = recordKey;
    RecordTotal = recordTotal;
    AmountTotal = amount;
    TransactedTotal = transacted;
    OriginalTotal = original;
    NonDigitAccountSeen = nonDigit;
    if (HasHeaderValues()) HeaderValues() = header;
    if (HasPrimaryFields()) PrimaryFields().resize(primaryFields);
    if (HasSecondaryFields()) SecondaryFields().resize(secondaryFields);
    Status = kStatusOk;
    Fail(text(kChecksumWrong));
    return true;
  };
  bool read = false;
  try {
    read = readChecked(reader);
  } catch (...) {
    if (checksumWrong()) return false;
    throw;
  }
  if (checksumWrong()) return false;
  return read;
}

// What follows the file's kind and version; the caller checks the check value.
bool StandardFormat::readChecked(Reader& reader) {
  const bool checkRegistry = FileKind == kPayrollData || FileKind == kWithholdingData;
  const QByteArray number = reader.ReadText(reader.Standard());
  if (checkRegistry && !GetCnvList().HasNumber(number)) {
    Fail(text(kNumberUnknown));
    return false;
  }
  AgreementNo = number;
  RecordKey = reader.ReadText(reader.Standard());
  if (RecordKey == Settings::StandardKey()) {
    AgreementKey.clear();
  } else if (checkRegistry && !GetCnvList().HasKey(AgreementNo, RecordKey)) {
    Fail(text(kKeyUnknown));
    return false;
  } else {
    AgreementKey = RecordKey;
  }
  if (!IsKnownFileKind(FileKind)) {
    Fail(text(kKindUnknown));
    return false;
  }
  reader.ReadTables();
  if (ProgressDlg->Cancelled())
    Status = kStatusCancelled;
  else
    reader.ReadEnd();
  return Status == kStatusOk;
}

bool StandardFormat::readXml() {
  XmlFormat xml;
  xml.PrimaryTable = PrimaryTable;
  xml.SecondaryTable = SecondaryTable;
  xml.FileName = FileName;
  xml.FileKind = FileKind;
  xml.ReturnAsData = ReturnAsData;
  xml.ReturnPart = ReturnPart;
  if (!ReadThrough(xml)) return false;
  NonDigitAccountSeen = xml.NonDigitAccountSeen;
  AmountTotal = xml.AmountTotal;
  TransactedTotal = xml.TransactedTotal;
  OriginalTotal = xml.OriginalTotal;
  RecordTotal = xml.RecordTotal;
  if (xml.HasHeaderValues()) HeaderValues() = xml.HeaderValues();
  if (xml.HasPrimaryFields()) PrimaryFields() = xml.PrimaryFields();
  if (xml.HasSecondaryFields()) SecondaryFields() = xml.SecondaryFields();
  if (Inspect) {
    RecordTable* tables[2] = {PrimaryTable,
                              SecondaryTable == PrimaryTable ? nullptr : SecondaryTable};
    for (int t = 0; t < 2; ++t) {
      if (!tables[t]) continue;
      Inspect(t, *tables[t]);
      tables[t]->Clear();
    }
  }
  return true;
}

// The complete file, check value included, is built beside the target and then renamed over
// it: a failed or cancelled write leaves the target as it was.
bool StandardFormat::DoWrite() {
  ProgressDlg->SetCaption(FileName);
  ProgressDlg->SetTitle(QStringLiteral("写入文件"));
  if (!IsKnownFileKind(FileKind)) {
    Fail(text(kKindUnknown));
    return false;
  }
  SafeSave save(FileName);
  QIODevice& file = save.Device();
  // The check value is taken of the bytes as they go to the file, on a core of its own.
  BackgroundMd5 digest(ParallelCipher::AvailableThreads() > 1);
  {
    Writer writer(*this, file, digest);
    ByteWriter& out = writer.Out();
    out.WriteInt32(int32_t(kSignature));
    out.WriteInt32(FileKind);
    out.WriteInt32(ProgramFileVersion());
    WriteCipherString(out, AgreementNo, writer.Standard());
    WriteCipherString(out, AgreementKey.isEmpty() ? Settings::StandardKey() : AgreementKey,
                      writer.Standard());
    writer.WriteTables(AgreementKey.isEmpty() ? Settings::StandardKey() : AgreementKey);
    if (ProgressDlg->Cancelled()) Status = kStatusCancelled;
    if (Status == kStatusOk) {
      const QByteArray zeros(kZeroTailSize, '\0');
      out.WriteBytes(zeros);
    }
    out.Flush();
  }
  if (Status == kStatusOk) {
    ProgressDlg->SetStatus(QStringLiteral("生成校验值..."));
    const Md5::Digest checkValue = digest.Final();
    ProgressDlg->SetStatus(QStringLiteral("生成校验值...OK"));
    save.Write(Md5::ToBytes(checkValue));
    save.Commit();
  }
  return Status == kStatusOk;
}

const PortFormat& StandardFormat::Port() {
  static const PortFormat format([] {
    PortFormat::Definition d;
    d.Name = QStringLiteral("代发代扣数据文件");
    d.ShortName = QStringLiteral("standard");
    d.Filter = QStringLiteral(
        "代发数据文件(*.agf)|*.agf|代扣数据文件(*.agk)|*.agk|代发代扣银行返回数据文件(*.agh)|*.agh|"
        "批量开户数据文件(*.btk)|*.btk|批量开户银行返回数据文件(*.bth)|*.bth|"
        "所有文件|*.agf;*.agk;*.agh;*.btk;*.bth");
    d.Native = true;
    d.ReadKinds = {kPayrollData, kWithholdingData, kPayrollReturn, kBatchData, kBatchReturn};
    d.WriteKinds = d.ReadKinds;
    d.Create = [](PortDirection, uint8_t, const PortSettings&) {
      return std::unique_ptr<FileFormat>(std::make_unique<StandardFormat>());
    };
    return d;
  }());
  return format;
}

}  // namespace ordal
