// The running copy's reader of hand-over messages on arbitrary bytes, as they may arrive on
// its socket: a frame is complete only when all its bytes are there, never reaches past them,
// refuses a size beyond the limit before waiting for it, and the name read is the name that
// its own frame would carry.
#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "shell/hand_over_frame.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace ordal;
  constexpr qsizetype kMax = qsizetype(64) * 1024;
  const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  const HandOverRead read = ReadHandOverFrame(bytes, kMax);
  switch (read.state) {
    case HandOverRead::State::TooLong:
      if (bytes.size() < 4) std::abort();
      break;
    case HandOverRead::State::Incomplete:
      if (read.consumed != 0 || !read.fileName.isEmpty()) std::abort();
      break;
    case HandOverRead::State::Complete: {
      if (read.consumed < 4 || read.consumed > bytes.size() || read.consumed - 4 > kMax)
        std::abort();
      // One byte fewer is never complete.
      if (ReadHandOverFrame(QByteArrayView(bytes).first(read.consumed - 1), kMax).state !=
          HandOverRead::State::Incomplete)
        std::abort();
      const QByteArray again = HandOverFrame(read.fileName);
      // Bytes that are no UTF-8 come back as replacement characters, which take more room.
      const HandOverRead back = ReadHandOverFrame(again, 4 * kMax);
      if (back.state != HandOverRead::State::Complete || back.consumed != again.size() ||
          back.fileName != read.fileName)
        std::abort();
      break;
    }
  }
  return 0;
}
