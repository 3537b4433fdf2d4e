#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>

#include "porting/dbf_table.h"

namespace ordal {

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

}  // namespace ordal
