#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

#include <memory>

#include "porting/excel_read_limits.h"

struct zip;
struct zip_file;

namespace ordal {

class XlsxPackage;

// One part of the package, inflated piece by piece. A part that grows beyond the bounds (in
// all, or by its ratio to the compressed size) ends the read as too large.
class XlsxPartStream {
 public:
  ~XlsxPartStream();
  XlsxPartStream(const XlsxPartStream&) = delete;
  XlsxPartStream& operator=(const XlsxPartStream&) = delete;

  // Up to `size` bytes into `buffer`; 0 at the end of the part.
  qint64 Read(char* buffer, qint64 size);

 private:
  friend class XlsxPackage;
  XlsxPartStream(const XlsxPackage& package, zip_file* file, qint64 compressedSize, qint64 cap);

  const XlsxPackage& package_;
  zip_file* file_;
  qint64 compressedSize_;
  qint64 cap_;
  qint64 total_ = 0;
};

struct XlsxRelationship {
  QString type;
  QString target;  // the part's name in the package
};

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
