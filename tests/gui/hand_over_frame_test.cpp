// The hand-over message as the running copy reads it from whatever has arrived so far.

#include <QTest>

#include "shell/hand_over_frame.h"

using ordal::HandOverFrame;
using ordal::HandOverRead;
using ordal::ReadHandOverFrame;

class HandOverFrameTest : public QObject {
  Q_OBJECT

 private slots:
  // A frame is four bytes of size followed by the name in UTF-8. Every shorter prefix, the empty
  // one included, must read as incomplete.
  void aFrameIsCompleteOnlyWithAllItsBytes() {
    const QString name = QStringLiteral("/home/张三/十二月.btk");
    const QByteArray frame = HandOverFrame(name);
    QCOMPARE(frame.size(), 4 + name.toUtf8().size());
    for (qsizetype n = 0; n < frame.size(); ++n)
      QCOMPARE(ReadHandOverFrame(QByteArrayView(frame).first(n), 1024).state,
               HandOverRead::State::Incomplete);
    // What follows the frame is the next caller's business, not part of this name.
    const HandOverRead read = ReadHandOverFrame(frame + QByteArray("\0\0\0\1x", 5), 1024);
    QCOMPARE(read.state, HandOverRead::State::Complete);
    // The five extra bytes are not counted, so the caller knows where the next frame begins.
    QCOMPARE(read.consumed, frame.size());
    QCOMPARE(read.fileName, name);
  }

  void aSizeBeyondTheLimitIsRefusedAtOnce() {
    // The size is big-endian: 0x0401 is 1025, one over the limit, and is refused before any byte
    // of the name has come.
    QCOMPARE(ReadHandOverFrame(QByteArray("\0\0\4\1", 4), 1024).state,
             HandOverRead::State::TooLong);
    // Read as a signed number this would be -1 and slip under the limit.
    QCOMPARE(ReadHandOverFrame(QByteArray("\xFF\xFF\xFF\xFF", 4), 1024).state,
             HandOverRead::State::TooLong);
    // Exactly 1024 bytes is still allowed.
    QCOMPARE(ReadHandOverFrame(HandOverFrame(QString(1024, QLatin1Char('a'))), 1024).state,
             HandOverRead::State::Complete);
  }

  void anEmptyNameOnlyAsksWhetherACopyRuns() {
    const HandOverRead read = ReadHandOverFrame(HandOverFrame(QString()), 1024);
    QCOMPARE(read.state, HandOverRead::State::Complete);
    // Only the size field, holding zero.
    QCOMPARE(read.consumed, qsizetype(4));
    QVERIFY(read.fileName.isEmpty());
  }
};

QTEST_MAIN(HandOverFrameTest)
#include "hand_over_frame_test.moc"
