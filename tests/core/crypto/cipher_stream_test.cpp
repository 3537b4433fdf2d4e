/*
 * Checks the stream helpers for little-endian 32-bit integers and for strings stored as a length
 * followed by bytes, which are enciphered under a key or kept as they are without one. Most tests
 * let Written() collect a ByteWriter's output in memory and then compare those bytes or hand them
 * to a ByteReader. Reads that must fail go mostly through ExpectDamaged(), which wants one
 * exception type and one exact message. The writer buffers, so a test has to flush before it looks
 * at the device.
 */
#include "crypto/cipher_stream.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "crypto/string_cipher.h"
#include "text/damaged_data_error.h"
#include "text/ordal_error.h"

namespace ordal {
namespace {

const QString kDamaged = QStringLiteral("该文件不是合法文件，或文件损坏");

// Returns what `write` sent to an in-memory device. Bytes may still sit in the writer's buffer, so
// Flush() has to come before the result is used.
QByteArray Written(const std::function<void(ByteWriter&)>& write) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  {
    ByteWriter out(&buffer);
    write(out);
    out.Flush();
  }
  return bytes;
}

QByteArray Int32Bytes(int32_t v) {
  return Written([v](ByteWriter& out) { WriteInt32(out, v); });
}

// Runs `read` on a reader over `bytes` and expects the damaged-file error.
void ExpectDamaged(const QByteArray& bytes, const std::function<void(ByteReader&)>& read) {
  QBuffer buffer;
  buffer.setData(bytes);
  buffer.open(QIODevice::ReadOnly);
  ByteReader in(&buffer);
  try {
    read(in);
    // ADD_FAILURE notes the failure and goes on, so later cases in the same test still run.
    // Another exception type passes this handler and fails the test.
    ADD_FAILURE() << "no error for " << bytes.toHex().constData();
  } catch (const DamagedDataError& e) {
    EXPECT_EQ(e.message(), kDamaged);
  }
}

TEST(CipherStream, Int32IsLittleEndian) {
  EXPECT_EQ(Int32Bytes(0x12345678), QByteArray::fromHex("78563412"));
  // In two's complement -2 is 0xfffffffe, so the low byte fe comes first.
  EXPECT_EQ(Int32Bytes(-2), QByteArray::fromHex("feffffff"));
  QBuffer buffer;
  buffer.setData(QByteArray::fromHex("78563412feffffff"));
  buffer.open(QIODevice::ReadOnly);
  ByteReader in(&buffer);
  EXPECT_EQ(ReadInt32(in), 0x12345678);
  EXPECT_EQ(ReadInt32(in), -2);
  EXPECT_TRUE(in.AtEnd());
  EXPECT_EQ(in.Position(), 8);
}

TEST(CipherStream, StoredSizes) {
  struct Case {
    int textLength;
    QByteArray key;
    // Size of the whole record, the 4-byte length included. With a key the text is filled up to
    // 8-byte blocks: 9 characters take 16 bytes, 20 in all. Without a key nothing is added: 17
    // characters give 21.
    int size;
  } cases[] = {{0, "Lomu7Rix", 4},  {1, "Lomu7Rix", 12}, {8, "Lomu7Rix", 12},
               {9, "Lomu7Rix", 20}, {16, "k", 20},       {17, "k", 28},
               {0, "", 4},          {5, "", 9},          {17, "", 21}};
  for (const Case& c : cases) {
    const QByteArray text(c.textLength, 'a');
    const QByteArray bytes = Written([&](ByteWriter& out) { WriteCipherString(out, text, c.key); });
    EXPECT_EQ(bytes.size(), c.size) << c.textLength << " " << c.key.constData();
    // The prefix holds the stored size after padding, not the text's length: one character under a
    // key is announced as 8.
    EXPECT_EQ(bytes.left(4), Int32Bytes(c.size - 4));
    const QByteArray viaCipher =
        Written([&](ByteWriter& out) { WriteCipherString(out, text, StringCipher(c.key)); });
    EXPECT_EQ(viaCipher, bytes);
  }
  // With a key the bytes are the enciphered text; without one the text itself.
  EXPECT_EQ(Written([](ByteWriter& out) { WriteCipherString(out, "abc", "key"); }).mid(4),
            EncipherString("abc", "key"));
  EXPECT_EQ(Written([](ByteWriter& out) { WriteCipherString(out, "abc", ""); }).mid(4), "abc");
}

TEST(CipherStream, RoundTripsManyStrings) {
  std::mt19937 rng(11);
  std::vector<QByteArray> texts;
  for (int i = 0; i < 3000; ++i) {
    QByteArray t(int(rng() % 41), '\0');
    for (char& ch : t) ch = char(rng() & 0xff);
    // Zero padding cannot be told from a trailing zero byte, which the writer refuses under a key.
    // Zero bytes elsewhere stay in the text.
    if (!t.isEmpty() && t.back() == '\0') t.back() = '.';
    texts.push_back(t);
  }
  for (const QByteArray& key : {QByteArray("Lomu7Rix"), QByteArray()}) {
    const StringCipher cipher(key);
    // More than one buffer's worth, so refills in the middle of a string are exercised.
    const QByteArray bytes = Written([&](ByteWriter& out) {
      for (size_t i = 0; i < texts.size(); ++i) {
        if (i % 2)
          WriteCipherString(out, texts[i], cipher);
        else
          WriteCipherString(out, texts[i], key);
        // The index serves as a marker: a read that takes a byte too many or too few shows up
        // right after the string that caused it.
        WriteInt32(out, int32_t(i));
      }
    });
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    ByteReader in(&buffer);
    for (size_t i = 0; i < texts.size(); ++i) {
      // Strings 2, 5, 8 and so on are skipped, so skipping has to consume exactly what reading
      // would.
      if (i % 3 == 2) {
        SkipCipherString(in);
      } else {
        // Odd strings were written with the prepared cipher and are read with the raw key, even
        // ones the other way round, so the two forms must be interchangeable.
        const QByteArray got = i % 2 ? ReadCipherString(in, key) : ReadCipherString(in, cipher);
        ASSERT_EQ(got, texts[i]) << i;
      }
      ASSERT_EQ(ReadInt32(in), int32_t(i));
    }
    EXPECT_TRUE(in.AtEnd());
  }
}

TEST(CipherStream, ZeroByteInTheMiddleSurvivesAndTrailingOneIsRefused) {
  // The length is given because a plain C string would end at the zero byte.
  const QByteArray text("a\0b", 3);
  const QByteArray bytes = Written([&](ByteWriter& out) { WriteCipherString(out, text, "k"); });
  QBuffer buffer;
  buffer.setData(bytes);
  buffer.open(QIODevice::ReadOnly);
  ByteReader in(&buffer);
  EXPECT_EQ(ReadCipherString(in, "k"), text);
  QByteArray sink;
  QBuffer out(&sink);
  out.open(QIODevice::WriteOnly);
  ByteWriter writer(&out);
  // Reading drops trailing zero bytes, so this text would come back as "ab"; the writer throws
  // instead.
  EXPECT_THROW(WriteCipherString(writer, QByteArray("ab\0", 3), "k"), OrdalError);
}

TEST(CipherStream, NonPositiveLengthReadsAsEmpty) {
  for (int32_t length : {0, -1, -8, INT32_MIN}) {
    QBuffer buffer;
    // The 77 directly follows the length and is found only if a non-positive length consumes its
    // own four bytes and no more.
    buffer.setData(Int32Bytes(length) + Int32Bytes(77));
    buffer.open(QIODevice::ReadOnly);
    ByteReader in(&buffer);
    EXPECT_TRUE(ReadCipherString(in, "k").isEmpty());
    EXPECT_EQ(ReadInt32(in), 77);  // nothing more was consumed
  }
}

TEST(CipherStream, ShortOrImpossibleDataIsDamaged) {
  ExpectDamaged(QByteArray::fromHex("010203"), [](ByteReader& in) { ReadInt32(in); });
  ExpectDamaged(QByteArray(), [](ByteReader& in) { ReadInt32(in); });
  // A length announcing more than what is left, with and without a key.
  const QByteArray shortString = Int32Bytes(16) + QByteArray(15, 'x');
  // 16 is a valid size of two whole blocks, so the one missing byte is the sole reason to fail.
  ExpectDamaged(shortString, [](ByteReader& in) { ReadCipherString(in, "k"); });
  ExpectDamaged(shortString, [](ByteReader& in) { ReadCipherString(in, ""); });
  ExpectDamaged(shortString, [](ByteReader& in) { ReadCipherString(in, StringCipher("k")); });
  ExpectDamaged(shortString, [](ByteReader& in) { SkipCipherString(in); });
  // A huge length must not be allocated.
  ExpectDamaged(Int32Bytes(INT32_MAX), [](ByteReader& in) { ReadCipherString(in, "k"); });
  ExpectDamaged(Int32Bytes(INT32_MAX), [](ByteReader& in) { ReadCipherString(in, ""); });
  ExpectDamaged(QByteArray(10, 'x'), [](ByteReader& in) { in.ReadBytes(11); });
  ExpectDamaged(QByteArray(10, 'x'), [](ByteReader& in) { in.Skip(11); });
}

TEST(CipherStream, ReaderKeepsToItsLimit) {
  QBuffer buffer;
  buffer.setData(Int32Bytes(1) + Int32Bytes(2) + Int32Bytes(3));
  buffer.open(QIODevice::ReadOnly);
  buffer.seek(4);
  // The reader starts at the device's current position, so with a limit of 4 it sees just the
  // middle integer.
  ByteReader in(&buffer, 4);
  EXPECT_EQ(in.Remaining(), 4);
  EXPECT_EQ(in.ReadInt32(), 2);
  // The third integer is still in the device; it is the limit that stops this read.
  EXPECT_THROW(in.ReadInt32(), DamagedDataError);
  // A limit beyond the device's end is cut to what the device holds.
  buffer.seek(0);
  ByteReader wide(&buffer, 1 << 30);
  EXPECT_EQ(wide.Remaining(), 12);
}

TEST(CipherStream, LargeBlocksPassTheBuffer) {
  QByteArray big(200000, '\0');
  // The last byte is 199999 * 7 + 1 = 1399994, which is 186 modulo 256. It is not zero, so the
  // keyed write accepts the text.
  for (int i = 0; i < big.size(); ++i) big[i] = char(i * 7 + 1);
  const QByteArray bytes = Written([&](ByteWriter& out) {
    WriteInt32(out, 5);
    WriteCipherString(out, big, "");
    WriteCipherString(out, big, "key");
    WriteInt32(out, 6);
  });
  QBuffer buffer;
  buffer.setData(bytes);
  buffer.open(QIODevice::ReadOnly);
  ByteReader in(&buffer);
  EXPECT_EQ(ReadInt32(in), 5);
  EXPECT_EQ(ReadCipherString(in, ""), big);
  EXPECT_EQ(ReadCipherString(in, StringCipher("key")), big);
  EXPECT_EQ(ReadInt32(in), 6);
}

TEST(CipherStream, FlushReportsTheDevicesError) {
  QBuffer readOnly;
  readOnly.open(QIODevice::ReadOnly);
  ByteWriter out(&readOnly);
  // Outside the try block: these four bytes must wait in the buffer, so that the device's refusal
  // is reported by Flush().
  out.WriteInt32(1);
  try {
    out.Flush();
    FAIL() << "no error";
  } catch (const OrdalError& e) {
    EXPECT_FALSE(e.message().isEmpty());
    EXPECT_EQ(e.message(), readOnly.errorString());
  }
}

TEST(CipherStream, WritesReachAFile) {
  QTemporaryDir dir;
  QFile file(dir.filePath("out.bin"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  {
    ByteWriter out(&file);
    WriteCipherString(out, "hello", "key");
    out.Flush();
  }
  // Closing hands QFile's own buffer to the system before the same object is opened again for
  // reading.
  file.close();
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  ByteReader in(&file);
  EXPECT_EQ(ReadCipherString(in, "key"), "hello");
  EXPECT_TRUE(in.AtEnd());
}

}  // namespace
}  // namespace ordal
