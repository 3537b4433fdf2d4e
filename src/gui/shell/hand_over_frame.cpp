/*
 * Writes and reads the length-prefixed message that carries a file path between two copies of the
 * program. A path of 5 UTF-8 bytes becomes 9 bytes: 0, 0, 0, 5 and the path.
 */
#include "shell/hand_over_frame.h"

#include <QtEndian>

namespace ordal {

namespace {
constexpr qsizetype kLengthBytes = 4;
}

QByteArray HandOverFrame(const QString& fileName) {
  const QByteArray payload = fileName.toUtf8();
  QByteArray frame(kLengthBytes, '\0');
  qToBigEndian<quint32>(static_cast<quint32>(payload.size()), frame.data());
  return frame + payload;
}

HandOverRead ReadHandOverFrame(QByteArrayView bytes, qsizetype maxPayload) {
  HandOverRead read;
  if (bytes.size() < kLengthBytes) return read;
  const quint32 size = qFromBigEndian<quint32>(bytes.data());
  // Compared as unsigned 64-bit numbers, so a huge length cannot turn negative and pass.
  if (static_cast<quint64>(size) > static_cast<quint64>(maxPayload)) {
    read.state = HandOverRead::State::TooLong;
    return read;
  }
  // Still Incomplete with consumed 0: call again once more bytes have arrived.
  if (bytes.size() - kLengthBytes < static_cast<qsizetype>(size)) return read;
  read.state = HandOverRead::State::Complete;
  read.consumed = kLengthBytes + static_cast<qsizetype>(size);
  read.fileName = QString::fromUtf8(bytes.sliced(kLengthBytes, static_cast<qsizetype>(size)));
  return read;
}

}  // namespace ordal
