/*
 * Checks MD5 against the RFC 1321 suite and against OpenSSL for whole buffers, pieces, files and
 * the start of a device. The second half covers a digest that runs inline or on its own thread: it
 * takes pieces through Add() and gives its result in Final(). It must keep its own view of each
 * piece, end cleanly when dropped before Final(), and agree with the device when a ByteWriter
 * feeds it. Random data comes from fixed seeds, so a failure can be repeated.
 */
#include "crypto/md5.h"

#include <openssl/evp.h>

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <random>

#include "crypto/background_md5.h"
#include "crypto/byte_writer.h"
#include "text/damaged_data_error.h"
#include "text/ordal_error.h"

namespace ordal {
namespace {

QByteArray Hex(const Md5::Digest& d) { return Md5::ToBytes(d).toHex(); }

QByteArray OpenSslMd5Hex(const QByteArray& data) {
  // Room for the largest digest OpenSSL has; `size` then tells how much was filled, 16 bytes for
  // MD5.
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  EVP_Digest(data.constData(), size_t(data.size()), out, &size, EVP_md5(), nullptr);
  return QByteArray(reinterpret_cast<const char*>(out), int(size)).toHex();
}

QByteArray RandomBytes(std::mt19937& rng, qsizetype size) {
  QByteArray b(size, '\0');
  for (char& c : b) c = char(rng() & 0xff);
  return b;
}

TEST(Md5, Rfc1321TestSuite) {
  struct Case {
    const char* text;
    const char* digest;
  } cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
       "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"1234567890123456789012345678901234567890"
       "1234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  for (const Case& c : cases) EXPECT_EQ(Hex(Md5::Of(c.text)), c.digest) << c.text;
}

TEST(Md5, MatchesOpenSslInAnyPieces) {
  std::mt19937 rng(3);
  // MD5 works in 64-byte blocks and ends with a marker byte and an 8-byte length. 55 bytes still
  // fit in one block (55 + 1 + 8 = 64), while 56 need a second.
  for (int size = 0; size < 300; ++size) {
    const QByteArray data = RandomBytes(rng, size);
    ASSERT_EQ(Hex(Md5::Of(data)), OpenSslMd5Hex(data)) << size;
    // The same bytes handed over in random pieces.
    Md5 md5;
    for (qsizetype at = 0; at < data.size();) {
      // Pieces of 0 to 69 bytes: some are empty, some cross a block boundary, and some are longer
      // than a block. Empty data skips the loop, so Final() is then called without any Update().
      const qsizetype n = std::min<qsizetype>(data.size() - at, qsizetype(rng() % 70));
      md5.Update(data.constData() + at, size_t(n));
      at += n;
    }
    ASSERT_EQ(Hex(md5.Final()), OpenSslMd5Hex(data)) << size;
  }
}

TEST(Md5, FileDigestMatchesOpenSsl) {
  QTemporaryDir dir;
  std::mt19937 rng(5);
  for (qsizetype size : {0, 1, 55, 56, 63, 64, 4095, 4096, 8192, 4096 * 3 + 17}) {
    const QByteArray data = RandomBytes(rng, size);
    const QString name = dir.filePath(QString::number(size));
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(data), size);
    file.close();
    EXPECT_EQ(Hex(TMD5(name)), OpenSslMd5Hex(data)) << size;
  }
}

TEST(Md5, MissingFileRaisesThePlatformsError) {
  QTemporaryDir dir;
  const QString name = dir.filePath("missing");
  try {
    TMD5(name);
    FAIL() << "no error";
  } catch (const OrdalError& e) {
    // The expected text is taken from a second failed open of the same name, because the wording
    // depends on the platform.
    QFile probe(name);
    probe.open(QIODevice::ReadOnly);
    EXPECT_EQ(e.message(), probe.errorString());
  }
}

TEST(Md5, PrefixOfADevice) {
  std::mt19937 rng(9);
  const QByteArray data = RandomBytes(rng, 10000);
  QBuffer buffer;
  buffer.setData(data);
  buffer.open(QIODevice::ReadOnly);
  // The start position is away from zero to show that the prefix counts from the device's
  // beginning and that the position is put back.
  buffer.seek(123);
  for (qint64 length : {0, 1, 4096, 9984, 10000}) {
    EXPECT_EQ(Hex(Md5OfPrefix(buffer, length)), OpenSslMd5Hex(data.left(length))) << length;
    EXPECT_EQ(buffer.pos(), 123);
  }
  // One byte more than the device holds, and a negative length, are both refused, and the position
  // must be restored on these paths too.
  EXPECT_THROW(Md5OfPrefix(buffer, 10001), DamagedDataError);
  EXPECT_THROW(Md5OfPrefix(buffer, -1), DamagedDataError);
  EXPECT_EQ(buffer.pos(), 123);
}

// Pieces of every size, empty ones among them, and more in all than may wait for the
// thread, so that the hand-over also has to wait.
TEST(BackgroundMd5, GivesOpenSslsDigestOnItsThreadOrInline) {
  struct Case {
    bool ownThread;
    qsizetype total;
    // Exclusive bound on a piece's size. With 1 every piece is empty, which suits only a total of
    // 0; with more data the loop below would not advance.
    uint32_t largestPiece;
  };
  const Case cases[] = {{false, 0, 1},
                        {true, 0, 1},
                        {false, 1000, 70},
                        {true, 1000, 70},
                        {false, 3 << 20, 1 << 18},
                        {true, 20 << 20, 3 << 20}};
  std::mt19937 rng(7);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.ownThread << " " << c.total);
    const QByteArray data = RandomBytes(rng, c.total);
    BackgroundMd5 digest(c.ownThread);
    for (qsizetype at = 0; at <= data.size();) {
      const qsizetype n = std::min<qsizetype>(data.size() - at, qsizetype(rng() % c.largestPiece));
      // A piece of its own, changed by the caller right after: the digest keeps what it got.
      QByteArray piece = data.mid(at, n);
      digest.Add(piece);
      piece.fill('\0');
      at += n;
      // The loop condition admits at == size so that empty data still gets one Add(). This break
      // then ends it; without it, empty pieces would be added forever.
      if (at == data.size()) break;
    }
    EXPECT_EQ(Hex(digest.Final()), OpenSslMd5Hex(data));
  }
}

// A save that fails lets its digest go unfinished: the thread must end, not wait for more.
TEST(BackgroundMd5, LetGoUnfinishedStopsItsThread) {
  std::mt19937 rng(9);
  for (int i = 0; i < 20; ++i) {
    // Destroyed at the end of each round without Final(). A thread that kept waiting would hang
    // the test here.
    BackgroundMd5 digest(true);
    digest.Add(RandomBytes(rng, 1 << 16));
    digest.Add(RandomBytes(rng, 100));
  }
}

// A writer with a digest adds exactly the bytes the device took, in order, through its
// buffer and around it.
TEST(BackgroundMd5, AWritersDigestIsTheDevicesContent) {
  std::mt19937 rng(11);
  for (const bool ownThread : {false, true}) {
    QBuffer device;
    ASSERT_TRUE(device.open(QIODevice::WriteOnly));
    BackgroundMd5 digest(ownThread);
    {
      ByteWriter out(&device, &digest);
      for (int i = 0; i < 400; ++i) {
        // Every fiftieth piece has at least 300000 bytes. Eight of them make 2.4 million, which
        // carries the total past the 1 << 20 expected below.
        const qsizetype n =
            (i % 50 == 0) ? qsizetype(300000 + rng() % 1000) : qsizetype(rng() % 900);
        out.WriteBytes(RandomBytes(rng, n));
        out.WriteInt32(i);
      }
      // The digest must be finished only after this, or bytes still in the writer's buffer would
      // be missing from it.
      out.Flush();
    }
    EXPECT_GT(device.data().size(), 1 << 20);
    EXPECT_EQ(Hex(digest.Final()), OpenSslMd5Hex(device.data())) << ownThread;
  }
}

}  // namespace
}  // namespace ordal
