/*
 * Reads and writes dBase tables through shapelib while keeping its I/O on a Qt device: a QFile for
 * reading, a QBuffer in memory for writing. CheckDbfHeader parses the header on its own first, and
 * the reader opens its shapelib handle only afterwards and compares the two views. The writer
 * gathers one record with SetField, stores it with Append, and Finish closes the table and hands
 * out the bytes that Commit saves. The shapelib calls run inside a HookScope, because hookOpen
 * finds its device there and hookError its sink.
 */
#include "porting/dbf_table.h"

#include <shapefil.h>

#include <QBuffer>
#include <QDate>
#include <QFile>
#include <QtEndian>

#include <cstdio>
#include <limits>
#include <utility>

#include "config/clock.h"
#include "files/safe_save.h"
#include "porting/dbf_reader.h"
#include "porting/dbf_writer.h"
#include "text/damaged_data_error.h"
#include "text/gbk.h"
#include "text/ordal_error.h"

namespace ordal {

namespace {

QString damagedMessage(const QString& fileName) {
  return QStringLiteral("文件 %1 不是有效的DBF文件，或文件已损坏.").arg(fileName);
}

QString openMessage(const QString& fileName, const QString& why) {
  return QStringLiteral("无法打开文件 %1: %2").arg(fileName, why);
}

QString readMessage(const QString& fileName, const QString& why) {
  return QStringLiteral("读取DBF文件 %1 出错: %2").arg(fileName, why);
}

QString writeMessage(const QString& fileName, const QString& why) {
  return QStringLiteral("无法写入文件 %1: %2").arg(fileName, why);
}

[[noreturn]] void throwDamaged(const QString& fileName) {
  throw DamagedDataError(damagedMessage(fileName));
}

// shapelib's hooks carry no user data: the device a call opens and the sink of its error
// reports are set for the duration of that call. shapelib itself only ever sees the device;
// the names it makes up (base name + ".dbf", ".cpg") are never opened or removed.
thread_local QIODevice* hookDevice = nullptr;
thread_local QByteArray* hookErrors = nullptr;

// The destructor puts back the previous pair rather than null, so an inner scope on the same
// thread does not disconnect an outer one.
class HookScope {
 public:
  HookScope(QIODevice* device, QByteArray* errors) : device_(hookDevice), errors_(hookErrors) {
    hookDevice = device;
    hookErrors = errors;
  }
  ~HookScope() {
    hookDevice = device_;
    hookErrors = errors_;
  }
  HookScope(const HookScope&) = delete;
  HookScope& operator=(const HookScope&) = delete;

 private:
  QIODevice* device_;
  QByteArray* errors_;
};

QIODevice* deviceOf(SAFile file) { return reinterpret_cast<QIODevice*>(file); }

SAFile hookOpen(const char* name, const char* access) {
  const QByteArrayView n(name);
  // Refusing other endings makes shapelib's search for a code page file come up empty instead of
  // opening the table's device a second time.
  if (!hookDevice || !(n.endsWith(".dbf") || n.endsWith(".DBF"))) return nullptr;
  if (access && access[0] == 'w') {
    auto* buffer = qobject_cast<QBuffer*>(hookDevice);
    if (!buffer) return nullptr;
    buffer->seek(0);
    buffer->buffer().clear();
  }
  if (!hookDevice->seek(0)) return nullptr;
  return reinterpret_cast<SAFile>(hookDevice);
}

SAOffset hookRead(void* p, SAOffset size, SAOffset count, SAFile file) {
  // The division keeps size times count within qint64 before the multiplication, and testing size
  // for zero first keeps the division itself valid.
  if (size == 0 || count == 0 || count > SAOffset(std::numeric_limits<qint64>::max()) / size)
    return 0;
  const qint64 got = deviceOf(file)->read(static_cast<char*>(p), qint64(size) * qint64(count));
  // As with fread the result counts whole items: 70 bytes read for items of 32 give 2, and a
  // failed read gives 0.
  return got <= 0 ? 0 : SAOffset(got) / size;
}

SAOffset hookWrite(void* p, SAOffset size, SAOffset count, SAFile file) {
  if (size == 0 || count == 0 || count > SAOffset(std::numeric_limits<qint64>::max()) / size)
    return 0;
  const qint64 put =
      deviceOf(file)->write(static_cast<const char*>(p), qint64(size) * qint64(count));
  return put <= 0 ? 0 : SAOffset(put) / size;
}

SAOffset hookSeek(SAFile file, SAOffset offset, int whence) {
  QIODevice* device = deviceOf(file);
  // The target is worked out in signed arithmetic, so a position before the start shows up as
  // negative and is refused instead of wrapping.
  const qint64 base = whence == SEEK_CUR ? device->pos() : whence == SEEK_END ? device->size() : 0;
  const qint64 target = base + static_cast<qint64>(offset);
  if (target < 0) return SAOffset(-1);
  return device->seek(target) ? 0 : SAOffset(-1);
}

SAOffset hookTell(SAFile file) { return SAOffset(deviceOf(file)->pos()); }
int hookFlush(SAFile) { return 0; }
// Closing leaves the device alone, since Impl owns it and Finish still takes the buffer's bytes
// after DBFClose.
int hookClose(SAFile) { return 0; }
int hookRemove(const char*) { return 0; }

void hookError(const char* message) {
  if (!hookErrors) return;
  if (!hookErrors->isEmpty()) hookErrors->append("; ");
  hookErrors->append(message);
}

double hookAtof(const char* text) { return QByteArray(text).trimmed().toDouble(); }

SAHooks makeHooks() {
  SAHooks hooks;
  SASetupDefaultHooks(&hooks);
  hooks.FOpen = hookOpen;
  hooks.FRead = hookRead;
  hooks.FWrite = hookWrite;
  hooks.FSeek = hookSeek;
  hooks.FTell = hookTell;
  hooks.FFlush = hookFlush;
  hooks.FClose = hookClose;
  hooks.Remove = hookRemove;
  hooks.Error = hookError;
  hooks.Atof = hookAtof;
  return hooks;
}

// Blanks only: the component gives field texts without their padding.
QByteArray trimBlanks(QByteArray text) {
  qsizetype begin = 0, end = text.size();
  while (begin < end && text[begin] == ' ') ++begin;
  while (end > begin && text[end - 1] == ' ') --end;
  return text.mid(begin, end - begin);
}

bool isNumericType(char type) { return type == 'N' || type == 'F'; }

int fieldIndexOf(const std::vector<DbfFieldDef>& fields, const QByteArray& name) {
  for (size_t i = 0; i < fields.size(); ++i)
    if (EqualsIgnoreCase(fields[i].name, name)) return int(i);
  return -1;
}

}  // namespace

DbfHeader CheckDbfHeader(QIODevice& file, const QString& fileName) {
  const qint64 size = file.size();
  if (size < 32 || !file.seek(0)) throwDamaged(fileName);
  const QByteArray head = file.read(32);
  if (head.size() != 32) throwDamaged(fileName);
  const auto* b = reinterpret_cast<const uchar*>(head.constData());
  DbfHeader header;
  header.version = b[0];
  header.languageDriver = b[29];
  const quint32 records = qFromLittleEndian<quint32>(b + 4);
  header.headerLength = qFromLittleEndian<quint16>(b + 8);
  header.recordLength = qFromLittleEndian<quint16>(b + 10);
  // recordCount is a signed 32-bit value, so a larger count would turn negative and slip past the
  // size test below.
  if (records > quint32(std::numeric_limits<int32_t>::max())) throwDamaged(fileName);
  header.recordCount = int32_t(records);
  // At least the terminator after the fixed part; a record holds at least its deletion flag.
  if (header.headerLength < 33 || header.headerLength > size || header.recordLength < 1)
    throwDamaged(fileName);
  // Worked in 64 bits because count times length can exceed an int. A header of 161 bytes and 10
  // records of 48 need 641 bytes: a file of 640 is refused, while extra bytes such as an end mark
  // are allowed.
  if (qint64(header.headerLength) + qint64(header.recordCount) * header.recordLength > size)
    throwDamaged(fileName);

  const QByteArray descriptors = file.read(header.headerLength - 32);
  if (descriptors.size() != header.headerLength - 32) throwDamaged(fileName);
  // The same reading of the descriptors as the component's: 32 bytes each, up to the
  // terminator or the end of the header.
  const int descriptorCount = int(descriptors.size() / 32);
  // Starts at 1 for the deletion flag. Widths 8, 25, 13 and 1 add up to 48, so a record length of
  // 47 is refused below and 48 or more passes.
  int used = 1;
  for (int i = 0; i < descriptorCount; ++i) {
    const char* f = descriptors.constData() + qsizetype(32) * i;
    if (uchar(f[0]) == 0x0D) break;
    DbfFieldDef def;
    // A name may fill all 11 bytes without a terminator, hence the bounded length.
    def.name = trimBlanks(QByteArray(f, qsizetype(qstrnlen(f, 11))));
    def.type = f[11];
    def.width = uchar(f[16]);
    def.decimals = isNumericType(def.type) ? uchar(f[17]) : 0;
    used += def.width;
    header.fields.push_back(def);
  }
  if (used > header.recordLength) throwDamaged(fileName);
  if (!file.seek(0)) throwDamaged(fileName);
  return header;
}

// --- reading ---------------------------------------------------------------------------

struct DbfReader::Impl {
  QString fileName;
  QFile file;
  DbfHeader header;
  DBFHandle handle = nullptr;
  int current = 0;
  // Nothing empties this, so once shapelib has reported an error, later IsDeleted and FieldText
  // calls on a record throw as well.
  mutable QByteArray errors;

  // Runs before the members go, so the file is still open for DBFClose; it also covers a
  // constructor that throws after the handle was opened.
  ~Impl() {
    if (handle) {
      HookScope scope(&file, &errors);
      DBFClose(handle);
    }
  }
};

DbfReader::DbfReader(const QString& fileName) : d(std::make_unique<Impl>()) {
  d->fileName = fileName;
  d->file.setFileName(fileName);
  if (!d->file.open(QIODevice::ReadOnly))
    throw OrdalError(openMessage(fileName, d->file.errorString()));
  d->header = CheckDbfHeader(d->file, fileName);
  HookScope scope(&d->file, &d->errors);
  SAHooks hooks = makeHooks();
  d->handle = DBFOpenLL("table.dbf", "rb", &hooks);
  if (!d->handle) {
    if (!d->errors.isEmpty())
      throw OrdalError(readMessage(fileName, QString::fromLocal8Bit(d->errors)));
    throwDamaged(fileName);
  }
  // The component must see the table exactly as checked.
  if (DBFGetFieldCount(d->handle) != int(d->header.fields.size()) ||
      DBFGetRecordCount(d->handle) != d->header.recordCount)
    throwDamaged(fileName);
  for (int i = 0; i < int(d->header.fields.size()); ++i) {
    char name[XBASE_FLDNAME_LEN_READ + 1] = {};
    int width = 0, decimals = 0;
    DBFGetFieldInfo(d->handle, i, name, &width, &decimals);
    // Differing widths would shift the field positions within the record, so texts would be cut
    // from the wrong bytes.
    if (width != d->header.fields[size_t(i)].width) throwDamaged(fileName);
  }
}

DbfReader::~DbfReader() = default;

const QString& DbfReader::FileName() const { return d->fileName; }

const DbfHeader& DbfReader::Header() const { return d->header; }

QList<QByteArray> DbfReader::FieldNames() const {
  QList<QByteArray> names;
  for (const DbfFieldDef& f : d->header.fields) names.append(f.name);
  return names;
}

int DbfReader::FieldIndex(const QByteArray& name) const {
  return fieldIndexOf(d->header.fields, name);
}

int DbfReader::RecordCount() const { return d->header.recordCount; }

void DbfReader::First() { d->current = 0; }

void DbfReader::Next() {
  if (d->current < d->header.recordCount) ++d->current;
}

bool DbfReader::Eof() const { return d->current >= d->header.recordCount; }

bool DbfReader::IsDeleted() const {
  if (Eof()) return false;
  HookScope scope(&d->file, &d->errors);
  const bool deleted = DBFIsRecordDeleted(d->handle, d->current) != 0;
  if (!d->errors.isEmpty())
    throw OrdalError(readMessage(d->fileName, QString::fromLocal8Bit(d->errors)));
  return deleted;
}

QByteArray DbfReader::FieldText(int field) const {
  if (Eof() || field < 0 || field >= int(d->header.fields.size()))
    throw OrdalError(readMessage(d->fileName, QStringLiteral("第%1条记录").arg(d->current + 1)));
  HookScope scope(&d->file, &d->errors);
  // shapelib returns its own work buffer, which the next read overwrites; the copy made below
  // outlives it.
  const char* value = DBFReadStringAttribute(d->handle, d->current, field);
  if (!value || !d->errors.isEmpty()) {
    const QString why = d->errors.isEmpty() ? QStringLiteral("第%1条记录").arg(d->current + 1)
                                            : QString::fromLocal8Bit(d->errors);
    throw OrdalError(readMessage(d->fileName, why));
  }
  return trimBlanks(QByteArray(value));
}

QByteArray DbfReader::FieldText(const QByteArray& name) const {
  const int field = FieldIndex(name);
  if (field < 0) throw OrdalError(QStringLiteral("DBF文件中没有字段 ") + QString::fromLatin1(name));
  return FieldText(field);
}

// --- writing ---------------------------------------------------------------------------

struct DbfWriter::Impl {
  QString fileName;
  std::vector<DbfFieldDef> fields;
  std::vector<QByteArray> pending;  // each exactly as wide as its field
  QBuffer buffer;
  DBFHandle handle = nullptr;
  int records = 0;
  QByteArray errors;

  void check() {
    if (!errors.isEmpty()) throw OrdalError(writeMessage(fileName, QString::fromLocal8Bit(errors)));
  }
  void clearPending() {
    // A field that SetField never touches is therefore stored as blanks.
    for (size_t i = 0; i < fields.size(); ++i) pending[i] = QByteArray(fields[i].width, ' ');
  }
  ~Impl() {
    if (handle) {
      HookScope scope(&buffer, &errors);
      DBFClose(handle);
    }
  }
};

DbfWriter::DbfWriter(const QString& fileName, const std::vector<DbfFieldDef>& fields)
    : d(std::make_unique<Impl>()) {
  d->fileName = fileName;
  d->fields = fields;
  d->pending.resize(fields.size());
  d->clearPending();
  d->buffer.open(QIODevice::ReadWrite);
  HookScope scope(&d->buffer, &d->errors);
  SAHooks hooks = makeHooks();
  // 77 is kDbfLanguageDriverGbk (0x4D) in decimal; given as LDID it goes into the header byte, so
  // no code page file is needed.
  d->handle = DBFCreateLL("table.dbf", "LDID/77", &hooks);
  if (!d->handle) {
    d->check();
    throw OrdalError(writeMessage(fileName, QString()));
  }
  const QDate today = Today();
  DBFSetLastModifiedDate(d->handle, today.year() % 100, today.month(), today.day());
  for (const DbfFieldDef& f : fields) {
    if (DBFAddNativeFieldType(d->handle, f.name.constData(), f.type, f.width, f.decimals) < 0) {
      d->check();
      throw OrdalError(writeMessage(fileName, QString::fromLatin1(f.name)));
    }
  }
  d->check();
}

DbfWriter::~DbfWriter() = default;

void DbfWriter::SetField(const QByteArray& name, const QByteArray& text) {
  const int field = fieldIndexOf(d->fields, name);
  if (field < 0) throw OrdalError(QStringLiteral("DBF文件中没有字段 ") + QString::fromLatin1(name));
  const DbfFieldDef& def = d->fields[size_t(field)];
  const QByteArray value = isNumericType(def.type) ? trimBlanks(text) : text;
  // A zero byte is refused because Append passes the cell as a bare pointer, where it would end
  // the text early.
  if (value.size() > def.width || value.contains('\0'))
    throw OrdalError(QStringLiteral("值 %1 超出DBF字段 %2 的宽度 %3.")
                         .arg(FromGbk(value), QString::fromLatin1(def.name))
                         .arg(def.width));
  // In a width of 13 the number 1234.50 gets six blanks in front; in a width of 8 the text A01
  // gets five behind.
  d->pending[size_t(field)] = isNumericType(def.type) ? value.rightJustified(def.width, ' ')
                                                      : value.leftJustified(def.width, ' ');
}

void DbfWriter::Append() {
  HookScope scope(&d->buffer, &d->errors);
  // Writing to the index just past the last record is what makes shapelib add a new one; the count
  // rises only after every field went in.
  const int record = d->records;
  for (size_t i = 0; i < d->fields.size(); ++i) {
    if (!DBFWriteAttributeDirectly(d->handle, record, int(i),
                                   const_cast<char*>(d->pending[i].constData()))) {
      d->check();
      throw OrdalError(writeMessage(d->fileName, QStringLiteral("第%1条记录").arg(record + 1)));
    }
  }
  d->check();
  ++d->records;
  d->clearPending();
}

int DbfWriter::RecordCount() const { return d->records; }

// Can be called once, and nothing may be appended afterwards, since the handle is gone. The
// lengths are taken from the handle before DBFClose frees it.
QByteArray DbfWriter::Finish() {
  qint64 tableSize = 0;
  {
    HookScope scope(&d->buffer, &d->errors);
    DBFUpdateHeader(d->handle);
    tableSize = qint64(d->handle->nHeaderLength) + qint64(d->handle->nRecordLength) * d->records;
    DBFClose(d->handle);
    d->handle = nullptr;
  }
  // Checked after the close because closing may still write and report an error.
  d->check();
  // The end-of-file mark follows the last record (or the header of an empty table).
  d->buffer.close();
  QByteArray bytes = std::move(d->buffer.buffer());
  if (bytes.size() < tableSize) throw OrdalError(writeMessage(d->fileName, QString()));
  // Cutting to the computed size leaves exactly one end mark whatever shapelib wrote after the
  // records: a header of 161 and three records of 48 give 305 bytes, 306 with the mark.
  bytes.truncate(tableSize);
  bytes.append('\x1A');
  return bytes;
}

// When Finish throws, SaveBytes is not reached, so a table that failed to build leaves the target
// file untouched.
void DbfWriter::Commit() { SafeSave::SaveBytes(d->fileName, Finish()); }

}  // namespace ordal
