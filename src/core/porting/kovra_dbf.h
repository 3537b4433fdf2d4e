#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

namespace ordal {

// An existing dBase table changed in place: the whole file is held in memory, fields are
// set record by record within the widths and types the file already has, and Save replaces
// the file in one step. The header is checked as DbfReader checks it before anything is read.
class DbfTableEditor {
 public:
  explicit DbfTableEditor(const QString& fileName);
  ~DbfTableEditor();
  DbfTableEditor(const DbfTableEditor&) = delete;
  DbfTableEditor& operator=(const DbfTableEditor&) = delete;

  const QString& FileName() const;
  int RecordCount() const;
  // Latin letters compared without regard to case; -1 when none.
  int FieldIndex(const QByteArray& name) const;
  bool IsDeleted(int record) const;
  // Blanks around the value removed.
  QByteArray FieldText(int record, int field) const;
  // Text fields left-aligned, number fields right-aligned; a value wider than its field is
  // refused, never cut.
  void SetFieldText(int record, int field, const QByteArray& text);
  void Save();

 private:
  struct Impl;
  std::unique_ptr<Impl> d;
};

}  // namespace ordal
