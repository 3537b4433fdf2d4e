#pragma once

#include <QtGlobal>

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

}  // namespace ordal
