#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringDecoder>

#include <cstdint>
#include <optional>
#include <vector>

namespace ordal {

// The encodings text files come in from the clerks' machines.
enum class TextEncoding : uint8_t { Gbk, Utf8, Utf16LittleEndian, Utf16BigEndian };

// "GBK", "UTF-8", "UTF-16LE", "UTF-16BE"
QString TextEncodingName(TextEncoding encoding);

// A text file decoded to Unicode, without its byte-order mark and without a trailing
// end-of-file character (0x1A).
struct DecodedText {
  // Bytes the encoding cannot decode: each stands in `text` as one U+FFFD at `at`.
  struct Undecodable {
    qsizetype at = 0;
    QByteArray bytes;
  };

  // A file taken as UTF-8 whose bytes are GBK text as well, with a line whose UTF-8 reading
  // is no Chinese text (GBK 茅 has the bytes of UTF-8 é) or holds characters outside daily
  // use where the GBK reading holds none (GBK 涓颁福 reads as UTF-8 丰丣): the first such line
  // as read, and as GBK would have it, so that a person can tell which is right.
  struct OtherReading {
    int line = 0;  // from 1, counted as TextLines counts
    QString asRead;
    QString asGbk;
  };

  TextEncoding encoding = TextEncoding::Gbk;
  bool marked = false;  // the file began with a byte-order mark
  QString text;
  std::vector<Undecodable> undecodable;  // in the order of `at`
  std::optional<OtherReading> otherReading;

  // The first undecodable place within text[from, to), or nullptr.
  const Undecodable* UndecodableIn(qsizetype from, qsizetype to) const;
};

// The encoding of bytes without a byte-order mark: UTF-8 when they are valid UTF-8 throughout
// and hold non-ASCII text, or when nearly all of their non-ASCII bytes form UTF-8 sequences
// (a damaged UTF-8 file read as GBK would turn into other characters without a sign); GBK
// otherwise. Real GBK text is almost never valid UTF-8.
TextEncoding GuessUnmarkedEncoding(QByteArrayView bytes);

// Decodes a file's bytes after its byte-order mark (UTF-8, UTF-16 LE or BE) or, without one,
// after GuessUnmarkedEncoding. nullopt when the bytes are no text at all: a NUL character
// stands in them (a binary file, or UTF-16 without its mark).
std::optional<DecodedText> DecodeText(QByteArrayView bytes);

// Whether DecodeText reads the bytes as GBK text: they have no byte-order mark, no NUL, and
// GuessUnmarkedEncoding finds GBK.
bool IsUnmarkedGbk(QByteArrayView bytes);

// GBK bytes decoded as DecodeText decodes those of a GBK file, without its end-of-file mark
// and NUL checks: a part of such a file that holds whole lines decodes here as it does within
// the file. The decoder is a stateless GBK decoder, kept by the caller for the next part.
DecodedText DecodeGbkText(QByteArrayView bytes, QStringDecoder& decoder);

}  // namespace ordal
