#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace ordal {

// The message a later copy of the program hands to the running one: the length of the file's
// path in UTF-8 as four bytes, most significant first, then the path itself.
QByteArray HandOverFrame(const QString& fileName);

struct HandOverRead {
  enum class State { Incomplete, Complete, TooLong };
  State state = State::Incomplete;
  qsizetype consumed = 0;  // the bytes of a complete frame
  QString fileName;
};

// The frame at the start of the bytes received so far; a frame announcing more than
// maxPayload bytes is refused before anything waits for them.
HandOverRead ReadHandOverFrame(QByteArrayView bytes, qsizetype maxPayload);

}  // namespace ordal
