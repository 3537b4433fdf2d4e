/*
 * Writes text as UTF-8 bytes to the standard streams, flushing after each call so that output is
 * not held back in the stdio buffer.
 */
#include "cli_output.h"

#include <cstdio>

namespace ordal::cli {

void PrintOut(const QByteArray& utf8) {
  std::fwrite(utf8.constData(), 1, static_cast<size_t>(utf8.size()), stdout);
  std::fflush(stdout);
}

void PrintOut(const QString& text) { PrintOut(text.toUtf8()); }

void PrintError(const QString& text) {
  const QByteArray utf8 = text.toUtf8() + '\n';
  std::fwrite(utf8.constData(), 1, static_cast<size_t>(utf8.size()), stderr);
  std::fflush(stderr);
}

}  // namespace ordal::cli
