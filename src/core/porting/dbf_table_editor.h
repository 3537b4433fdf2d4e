#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

namespace ordal {

class SafeSaveGroup;

// An existing dBase table changed in memory: the whole file is read, fields are set record by
// record within the widths and types the file already has, and Save writes the changed table
// in one step, in place of the file or as the copy `saveAs` names. The header is checked as
// DbfReader checks it before anything is read.
class DbfTableEditor {
 public:
  explicit DbfTableEditor(const QString& fileName, const QString& saveAs = {});
  ~DbfTableEditor();
  DbfTableEditor(const DbfTableEditor&) = delete;
  DbfTableEditor& operator=(const DbfTableEditor&) = delete;

  const QString& FileName() const;  // the file Save writes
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
  // The changed table as a member of a group of files saved together.
  void AddTo(SafeSaveGroup& group) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> d;
};

}  // namespace ordal
