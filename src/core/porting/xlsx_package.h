#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

#include <memory>

#include "porting/excel_read_limits.h"
#include "porting/xlsx_part_stream.h"
#include "porting/xlsx_relationship.h"

struct zip;

namespace ordal {

// The zip package of an .xlsx workbook held in memory.
class XlsxPackage {
 public:
  XlsxPackage(const QByteArray& bytes, const QString& fileName, const ExcelReadLimits& limits);
  ~XlsxPackage();
  XlsxPackage(const XlsxPackage&) = delete;
  XlsxPackage& operator=(const XlsxPackage&) = delete;

  [[noreturn]] void Damaged() const;
  [[noreturn]] void TooLarge() const;
  const QString& FileName() const { return fileName_; }
  const ExcelReadLimits& Limits() const { return limits_; }

  bool Has(const QString& part) const { return locate(part) >= 0; }
  // A part missing from the package is damage.
  std::unique_ptr<XlsxPartStream> Open(const QString& part) const;
  // A small part as a whole: relationships and the workbook part, which never come near `cap`.
  QByteArray ReadWhole(const QString& part, qint64 cap) const;

  // The relationships of a part (of the package itself for an empty name), by their ids;
  // targets outside the package are left out.
  QHash<QString, XlsxRelationship> Relationships(const QString& part) const;

 private:
  int64_t locate(const QString& part) const;

  QString fileName_;
  ExcelReadLimits limits_;
  zip* zip_ = nullptr;
};

// The folder of a part with its trailing slash ("xl/" for "xl/workbook.xml").
QString XlsxPartFolder(const QString& part);
// A relationship target resolved against the folder of the part that names it.
QString ResolveXlsxPart(const QString& baseFolder, const QString& target);

}  // namespace ordal
