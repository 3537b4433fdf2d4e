#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class QIODevice;

namespace ordal {

// One field of a dBase III table: name, type letter (C, N, F ...), width and decimals.
struct DbfFieldDef {
  QByteArray name;
  char type = 'C';
  int width = 0;
  int decimals = 0;
};

// What a table file's header announces, once it has been checked against the file itself.
struct DbfHeader {
  uint8_t version = 0;
  uint8_t languageDriver = 0;
  int32_t recordCount = 0;
  int headerLength = 0;
  int recordLength = 0;
  std::vector<DbfFieldDef> fields;
};

// The header of the table in `file` (read from its start), or DamagedDataError when the
// header cannot be what the file holds: too short, fields wider than the record, more
// records than the file has room for. The component opens no file before this has passed.
DbfHeader CheckDbfHeader(QIODevice& file, const QString& fileName);

// An existing table, open for reading. Every failure is an OrdalError whose text names the
// file; the file stays open for the life of the object.
class DbfReader {
 public:
  explicit DbfReader(const QString& fileName);
  ~DbfReader();
  DbfReader(const DbfReader&) = delete;
  DbfReader& operator=(const DbfReader&) = delete;

  const QString& FileName() const;
  const DbfHeader& Header() const;
  QList<QByteArray> FieldNames() const;
  // Field index by name, Latin letters compared without regard to case; -1 when none.
  int FieldIndex(const QByteArray& name) const;
  int RecordCount() const;

  // The current record.
  void First();
  void Next();
  bool Eof() const;
  bool IsDeleted() const;  // the record carries the deletion mark
  // A field of the current record as text, leading and trailing blanks removed.
  QByteArray FieldText(int field) const;
  QByteArray FieldText(const QByteArray& name) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> d;
};

// A new table built in memory and written to its file in one step by Commit, so that the
// file is either the complete new table or what it was before. dBase III with the language
// driver of code page 936; the header carries today's date.
class DbfWriter {
 public:
  DbfWriter(const QString& fileName, const std::vector<DbfFieldDef>& fields);
  ~DbfWriter();
  DbfWriter(const DbfWriter&) = delete;
  DbfWriter& operator=(const DbfWriter&) = delete;

  // Fields of the record to append, by name. A text wider than its field is refused, never
  // cut; numbers are right-aligned in their field.
  void SetField(const QByteArray& name, const QByteArray& text);
  void Append();
  int RecordCount() const;
  // Closes the table and gives its complete bytes, for a caller that saves them itself.
  QByteArray Finish();
  // Closes the table and saves it in one step (SafeSave), replacing an existing file.
  void Commit();

 private:
  struct Impl;
  std::unique_ptr<Impl> d;
};

// The language driver byte written at offset 29: code page 936 (GBK).
constexpr uint8_t kDbfLanguageDriverGbk = 0x4D;

}  // namespace ordal
