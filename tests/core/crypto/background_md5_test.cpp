#include "crypto/background_md5.h"

#include <openssl/evp.h>

#include <QBuffer>

#include <gtest/gtest.h>

#include <random>

#include "crypto/byte_writer.h"

namespace ordal {
namespace {

QByteArray openSslMd5(const QByteArray& data) {
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  EVP_Digest(data.constData(), size_t(data.size()), out, &size, EVP_md5(), nullptr);
  return QByteArray(reinterpret_cast<const char*>(out), int(size));
}

QByteArray randomBytes(std::mt19937& rng, qsizetype size) {
  QByteArray b(size, '\0');
  for (char& c : b) c = char(rng() & 0xff);
  return b;
}

// Pieces of every size, empty ones among them, and more in all than may wait for the
// thread, so that the hand-over also has to wait.
TEST(BackgroundMd5, GivesOpenSslsDigestOnItsThreadOrInline) {
  struct Case {
    bool ownThread;
    qsizetype total;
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
    const QByteArray data = randomBytes(rng, c.total);
    BackgroundMd5 digest(c.ownThread);
    for (qsizetype at = 0; at <= data.size();) {
      const qsizetype n = std::min<qsizetype>(data.size() - at, qsizetype(rng() % c.largestPiece));
      // A piece of its own, changed by the caller right after: the digest keeps what it got.
      QByteArray piece = data.mid(at, n);
      digest.Add(piece);
      piece.fill('\0');
      at += n;
      if (at == data.size()) break;
    }
    EXPECT_EQ(Md5::ToBytes(digest.Final()), openSslMd5(data));
  }
}

// A save that fails lets its digest go unfinished: the thread must end, not wait for more.
TEST(BackgroundMd5, LetGoUnfinishedStopsItsThread) {
  std::mt19937 rng(9);
  for (int i = 0; i < 20; ++i) {
    BackgroundMd5 digest(true);
    digest.Add(randomBytes(rng, 1 << 16));
    digest.Add(randomBytes(rng, 100));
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
        const qsizetype n =
            (i % 50 == 0) ? qsizetype(300000 + rng() % 1000) : qsizetype(rng() % 900);
        out.WriteBytes(randomBytes(rng, n));
        out.WriteInt32(i);
      }
      out.Flush();
    }
    EXPECT_GT(device.data().size(), 1 << 20);
    EXPECT_EQ(Md5::ToBytes(digest.Final()), openSslMd5(device.data())) << ownThread;
  }
}

}  // namespace
}  // namespace ordal
