/*
 * Edits an existing dBase table as one byte array: the constructor checks the header, loads the
 * whole file and works out where each field sits, and reading or setting a field is then plain
 * offset arithmetic on those bytes. Changes stay in memory until Save writes them or AddTo hands
 * the bytes to a save group.
 */
#include "porting/dbf_table_editor.h"

#include <QBuffer>
#include <QFile>

#include <vector>

#include "files/safe_save.h"
#include "files/safe_save_group.h"
#include "porting/dbf_table.h"
#include "text/damaged_data_error.h"
#include "text/gbk.h"
#include "text/ordal_error.h"

namespace ordal {

namespace {

QByteArray trimBlanks(QByteArrayView text) {
  qsizetype begin = 0, end = text.size();
  while (begin < end && text[begin] == ' ') ++begin;
  while (end > begin && text[end - 1] == ' ') --end;
  return text.sliced(begin, end - begin).toByteArray();
}

bool isNumericType(char type) { return type == 'N' || type == 'F'; }

}  // namespace

struct DbfTableEditor::Impl {
  QString source;
  QString fileName;
  QByteArray bytes;
  DbfHeader header;
  std::vector<int> offsets;  // of each field within a record, after the deletion flag

  qsizetype recordStart(int record) const {
    // With a header of 161 bytes and records of 48, record 2 starts at 257; the record count
    // itself as argument gives the end of the last record.
    return qsizetype(header.headerLength) + qsizetype(record) * header.recordLength;
  }
  void checkPlace(int record, int field) const {
    if (record < 0 || record >= header.recordCount || field < 0 ||
        field >= int(header.fields.size()))
      throw OrdalError(
          QStringLiteral("读取DBF文件 %1 出错: 第%2条记录").arg(source).arg(record + 1));
  }
};

DbfTableEditor::DbfTableEditor(const QString& fileName, const QString& saveAs)
    : d(std::make_unique<Impl>()) {
  d->source = fileName;
  d->fileName = saveAs.isEmpty() ? fileName : saveAs;
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly))
    throw OrdalError(QStringLiteral("无法打开文件 %1: %2").arg(fileName, file.errorString()));
  d->header = CheckDbfHeader(file, fileName);
  // CheckDbfHeader left the file at its start, so this takes the header and whatever follows the
  // records too, and Save writes both back.
  d->bytes = file.readAll();
  if (file.error() != QFileDevice::NoError)
    throw OrdalError(QStringLiteral("读取DBF文件 %1 出错: %2").arg(fileName, file.errorString()));
  // The header check measured the file; the bytes read must still cover every record.
  if (d->bytes.size() < d->recordStart(d->header.recordCount))
    throw DamagedDataError(
        QStringLiteral("文件 %1 不是有效的DBF文件，或文件已损坏.").arg(fileName));
  // Widths 8, 25, 13 and 1 give the offsets 1, 9, 34 and 47.
  int offset = 1;
  for (const DbfFieldDef& f : d->header.fields) {
    d->offsets.push_back(offset);
    offset += f.width;
  }
}

DbfTableEditor::~DbfTableEditor() = default;

const QString& DbfTableEditor::FileName() const { return d->fileName; }

int DbfTableEditor::RecordCount() const { return d->header.recordCount; }

int DbfTableEditor::FieldIndex(const QByteArray& name) const {
  for (size_t i = 0; i < d->header.fields.size(); ++i)
    if (EqualsIgnoreCase(d->header.fields[i].name, name)) return int(i);
  return -1;
}

bool DbfTableEditor::IsDeleted(int record) const {
  if (record < 0 || record >= d->header.recordCount)
    throw OrdalError(
        QStringLiteral("读取DBF文件 %1 出错: 第%2条记录").arg(d->source).arg(record + 1));
  // A marked record stays in the numbering, and its fields can still be read and set.
  return d->bytes[d->recordStart(record)] == '*';
}

QByteArray DbfTableEditor::FieldText(int record, int field) const {
  d->checkPlace(record, field);
  const qsizetype at = d->recordStart(record) + d->offsets[size_t(field)];
  // The slice stays in range because the header check holds the widths to the record length and
  // the constructor holds the records to the bytes read.
  return trimBlanks(QByteArrayView(d->bytes).sliced(at, d->header.fields[size_t(field)].width));
}

void DbfTableEditor::SetFieldText(int record, int field, const QByteArray& text) {
  d->checkPlace(record, field);
  const DbfFieldDef& def = d->header.fields[size_t(field)];
  const QByteArray value = isNumericType(def.type) ? trimBlanks(text) : text;
  if (value.size() > def.width || value.contains('\0'))
    throw OrdalError(QStringLiteral("值 %1 超出DBF字段 %2 的宽度 %3.")
                         .arg(FromGbk(value), QString::fromLatin1(def.name))
                         .arg(def.width));
  const QByteArray cell = isNumericType(def.type) ? value.rightJustified(def.width, ' ')
                                                  : value.leftJustified(def.width, ' ');
  // The cell is exactly as wide as the field, so the replacement never moves a later offset.
  d->bytes.replace(d->recordStart(record) + d->offsets[size_t(field)], def.width, cell);
}

void DbfTableEditor::Save() { SafeSave::SaveBytes(d->fileName, d->bytes); }

void DbfTableEditor::AddTo(SafeSaveGroup& group) const { group.Add(d->fileName).Write(d->bytes); }

}  // namespace ordal
