#pragma once

#include <QByteArray>
#include <QString>

#include <memory>
#include <vector>

#include "porting/dbf_table.h"

namespace ordal {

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

}  // namespace ordal
