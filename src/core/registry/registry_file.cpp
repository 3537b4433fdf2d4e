#include "registry/registry_file.h"

#include <QBuffer>
#include <QIODevice>

#include "crypto/cipher_stream.h"
#include "crypto/string_cipher.h"
#include "registry/agreement_number_record.h"
#include "text/damaged_data_error.h"

namespace ordal {

namespace {

constexpr int32_t kFormatMarker = 65535;
constexpr int32_t kFormatVersion = 1;
constexpr int kOlderBlocks = 4;
// The smallest blocks the counts announce: an agreement is kind, description length and
// number count; a number is age, number length and key count; a key is age and key length.
constexpr qint64 kMinAgreementBytes = 12;
constexpr qint64 kMinNumberBytes = 12;
constexpr qint64 kMinKeyBytes = 8;

[[noreturn]] void damaged() { throw DamagedDataError(DamagedRegistryMessage()); }

// A count the bytes left can hold and the history allows.
int32_t readCount(ByteReader& in, int32_t max, qint64 minBlockBytes) {
  const int32_t count = in.ReadInt32();
  if (count < 0 || (max >= 0 && count > max) || qint64(count) * minBlockBytes > in.Remaining())
    damaged();
  return count;
}

// The age of an entry of a history of `count` entries, each age exactly once.
int32_t readAge(ByteReader& in, int32_t count, QList<bool>& seen) {
  const int32_t age = in.ReadInt32();
  if (age < 0 || age >= count || seen[age]) damaged();
  seen[age] = true;
  return age;
}

// A history: its count, then each entry, its age first, stored at its age; `readRest` reads
// what follows the age.
template <class Entry, class ReadRest>
void readHistory(ByteReader& in, qint64 minEntryBytes, QList<Entry>& entries,
                 const ReadRest& readRest) {
  const int32_t count = readCount(in, kHistoryDepth, minEntryBytes);
  entries.resize(count);
  QList<bool> ages(count, false);
  for (int32_t i = 0; i < count; ++i) {
    const int32_t age = readAge(in, count, ages);
    entries[age].Age = age;
    readRest(entries[age]);
  }
}

AgreementItem readAgreement(ByteReader& in, const StringCipher& cipher) {
  AgreementItem item;
  const int32_t kind = in.ReadInt32();
  if (kind != kAgreementPayroll && kind != kAgreementWithholding) damaged();
  item.Kind = uint8_t(kind);
  item.Description = ReadCipherString(in, cipher);
  readHistory(in, kMinNumberBytes, item.Numbers, [&](AgreementNumberRecord& number) {
    number.Number = ReadCipherString(in, cipher);
    readHistory(in, kMinKeyBytes, number.Keys,
                [&](AgreementKeyRecord& key) { key.Key = ReadCipherString(in, cipher); });
  });
  return item;
}

// name=value lines; CR LF separates them (a lone CR or LF is taken as a break too).
struct Line {
  QByteArray name, value;
};

QList<Line> linesOf(const QByteArray& text) {
  QList<Line> lines;
  qsizetype start = 0;
  while (start < text.size()) {
    qsizetype end = start;
    while (end < text.size() && text[end] != '\r' && text[end] != '\n') ++end;
    const QByteArray line = text.mid(start, end - start);
    if (end < text.size() && text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n')
      ++end;
    start = end + 1;
    const qsizetype eq = line.indexOf('=');
    Line l{eq < 0 ? line : line.left(eq), eq < 0 ? QByteArray() : line.mid(eq + 1)};
    if (!l.name.isEmpty()) lines.append(l);
  }
  return lines;
}

// The key listed for a number: the first exact match, else the first that differs only in
// letter case (the older files were looked up that way).
QByteArray keyFor(const QList<Line>& keys, const QByteArray& number) {
  for (const Line& l : keys)
    if (l.name == number) return l.value;
  for (const Line& l : keys)
    if (EqualsIgnoreCase(l.name, number)) return l.value;
  return {};
}

RegistryContent readOlder(ByteReader& in) {
  QList<Line> blocks[kOlderBlocks];
  for (QList<Line>& block : blocks) {
    if (in.AtEnd()) break;
    const int32_t length = in.ReadInt32();
    if (length > in.Remaining()) damaged();
    if (length > 0) block = linesOf(in.ReadBytes(length));
  }
  RegistryContent content;
  content.OlderFormat = true;
  const uint8_t kinds[] = {kAgreementPayroll, kAgreementWithholding};
  for (int b = 0; b < 2; ++b) {
    for (const Line& l : blocks[b]) {
      AgreementItem item;
      item.Kind = kinds[b];
      item.Description = l.value;
      item.SetCurrent(l.name, keyFor(blocks[b + 2], l.name));
      content.Items.push_back(std::move(item));
    }
  }
  return content;
}

}  // namespace

RegistryContent ReadRegistry(QIODevice& device, const QByteArray& key) {
  const qint64 start = device.pos();
  try {
    ByteReader in(&device);
    if (in.ReadInt32() != kFormatMarker) {
      if (!device.seek(start)) damaged();
      ByteReader older(&device);
      return readOlder(older);
    }
    in.ReadInt32();  // the version: every version so far has this layout
    const StringCipher cipher(key);
    const int32_t count = readCount(in, -1, kMinAgreementBytes);
    RegistryContent content;
    content.Items.reserve(size_t(count));
    for (int32_t i = 0; i < count; ++i) content.Items.push_back(readAgreement(in, cipher));
    return content;
  } catch (const DamagedDataError&) {
    damaged();
  }
}

QByteArray WriteRegistry(const AgreementRegistry& list, const QByteArray& key) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  {
    const StringCipher cipher(key);
    ByteWriter out(&buffer);
    WriteInt32(out, kFormatMarker);
    WriteInt32(out, kFormatVersion);
    WriteInt32(out, list.Count());
    for (int i = 0; i < list.Count(); ++i) {
      const AgreementItem& item = list.Items(i);
      WriteInt32(out, item.Kind);
      WriteCipherString(out, item.Description, cipher);
      WriteInt32(out, int32_t(item.Numbers.size()));
      for (const AgreementNumberRecord& number : item.Numbers) {
        WriteInt32(out, number.Age);
        WriteCipherString(out, number.Number, cipher);
        WriteInt32(out, int32_t(number.Keys.size()));
        for (const AgreementKeyRecord& k : number.Keys) {
          WriteInt32(out, k.Age);
          WriteCipherString(out, k.Key, cipher);
        }
      }
    }
    out.Flush();
  }
  return bytes;
}

}  // namespace ordal
