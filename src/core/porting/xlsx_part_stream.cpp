/*
 * Inflates one zip part through libzip and counts the bytes given out, throwing once they pass the
 * cap or, beyond a grace amount, the allowed ratio.
 */
#include "porting/xlsx_part_stream.h"

#include <zip.h>

#include <algorithm>

#include "porting/xlsx_package.h"

namespace ordal {

XlsxPartStream::XlsxPartStream(const XlsxPackage& package, zip_file* file, qint64 compressedSize,
                               qint64 cap)
    : package_(package), file_(file), compressedSize_(compressedSize), cap_(cap) {}

XlsxPartStream::~XlsxPartStream() { zip_fclose(file_); }

qint64 XlsxPartStream::Read(char* buffer, qint64 size) {
  const zip_int64_t n = zip_fread(file_, buffer, zip_uint64_t(size));
  if (n < 0) package_.Damaged();
  total_ += n;
  const ExcelReadLimits& limits = package_.Limits();
  if (total_ > cap_) package_.TooLarge();
  // Small parts may compress very well, so the ratio counts only past the grace; 5000 bytes out of
  // 10 make a ratio of 500.
  if (total_ > limits.ratioGraceBytes &&
      total_ / std::max<qint64>(compressedSize_, 1) > limits.maxInflateRatio)
    package_.TooLarge();
  return n;
}

}  // namespace ordal
