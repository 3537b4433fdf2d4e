#include "porting/text_decoding.h"

#include <QList>
#include <QStringDecoder>

#include <algorithm>
#include <cstring>

#include "text/gbk.h"

namespace ordal {

namespace {

constexpr char16_t kEndOfFile = 0x1A;

constexpr bool inRange(unsigned char b, unsigned char low, unsigned char high) {
  return b >= low && b <= high;
}

// The length of the well-formed UTF-8 sequence at i (1 to 4), or 0 when none starts there.
qsizetype utf8Sequence(QByteArrayView bytes, qsizetype i) {
  const qsizetype n = bytes.size();
  const auto at = [&](qsizetype k) { return static_cast<unsigned char>(bytes[k]); };
  const unsigned char b = at(i);
  if (b < 0x80) return 1;
  const auto tail = [&](qsizetype k, unsigned char low, unsigned char high) {
    return k < n && inRange(at(k), low, high);
  };
  if (inRange(b, 0xC2, 0xDF)) return tail(i + 1, 0x80, 0xBF) ? 2 : 0;
  if (inRange(b, 0xE0, 0xEF)) {
    const unsigned char low = b == 0xE0 ? 0xA0 : 0x80;
    const unsigned char high = b == 0xED ? 0x9F : 0xBF;
    return tail(i + 1, low, high) && tail(i + 2, 0x80, 0xBF) ? 3 : 0;
  }
  if (inRange(b, 0xF0, 0xF4)) {
    const unsigned char low = b == 0xF0 ? 0x90 : 0x80;
    const unsigned char high = b == 0xF4 ? 0x8F : 0xBF;
    return tail(i + 1, low, high) && tail(i + 2, 0x80, 0xBF) && tail(i + 3, 0x80, 0xBF) ? 4 : 0;
  }
  return 0;
}

// The length of the GBK character at i (1 or 2), or 0 for a lead byte without its trail
// byte. These are exactly the sequences the GBK decoder accepts.
qsizetype gbkSequence(QByteArrayView bytes, qsizetype i) {
  const auto b = static_cast<unsigned char>(bytes[i]);
  if (!IsGbkLeadByte(b)) return 1;
  if (i + 1 >= bytes.size()) return 0;
  const auto t = static_cast<unsigned char>(bytes[i + 1]);
  return inRange(t, 0x40, 0xFE) && t != 0x7F ? 2 : 0;
}

using SequenceFn = qsizetype (*)(QByteArrayView, qsizetype);

// Decodes runs of well-formed sequences with `decode`; every byte outside them becomes one
// U+FFFD, noted with its place.
template <typename Decode>
void decodeRuns(QByteArrayView bytes, SequenceFn sequence, Decode decode, DecodedText& out) {
  const qsizetype n = bytes.size();
  qsizetype i = 0;
  while (i < n) {
    const qsizetype begin = i;
    qsizetype length = 0;
    while (i < n && (length = sequence(bytes, i)) > 0) i += length;
    if (i > begin) {
      // Most files are one run: the decoded text is taken as it is, without a copy.
      if (out.text.isEmpty())
        out.text = decode(bytes.sliced(begin, i - begin));
      else
        out.text += decode(bytes.sliced(begin, i - begin));
    }
    if (i < n) {
      out.undecodable.push_back({out.text.size(), bytes.sliced(i, 1).toByteArray()});
      out.text += QChar(QChar::ReplacementCharacter);
      ++i;
    }
  }
}

void decodeGbk(QByteArrayView bytes, QStringDecoder& decoder, DecodedText& out) {
  decodeRuns(
      bytes, gbkSequence, [&](QByteArrayView run) { return QString(decoder.decode(run)); }, out);
}

void decodeUtf16(QByteArrayView bytes, bool littleEndian, DecodedText& out) {
  const qsizetype units = bytes.size() / 2;
  out.text.reserve(units);
  const auto unit = [&](qsizetype k) -> char16_t {
    const auto lo = static_cast<unsigned char>(bytes[2 * k + (littleEndian ? 0 : 1)]);
    const auto hi = static_cast<unsigned char>(bytes[2 * k + (littleEndian ? 1 : 0)]);
    return char16_t(hi << 8 | lo);
  };
  const auto bad = [&](qsizetype from, qsizetype count) {
    out.undecodable.push_back({out.text.size(), bytes.sliced(from, count).toByteArray()});
    out.text += QChar(QChar::ReplacementCharacter);
  };
  for (qsizetype k = 0; k < units; ++k) {
    const char16_t u = unit(k);
    if (QChar::isHighSurrogate(u)) {
      if (k + 1 < units && QChar::isLowSurrogate(unit(k + 1))) {
        out.text += QChar(u);
        out.text += QChar(unit(k + 1));
        ++k;
      } else {
        bad(2 * k, 2);
      }
    } else if (QChar::isLowSurrogate(u)) {
      bad(2 * k, 2);
    } else {
      out.text += QChar(u);
    }
  }
  if (bytes.size() % 2 != 0) bad(bytes.size() - 1, 1);
}

bool isGbkThroughout(QByteArrayView bytes) {
  for (qsizetype i = 0, length = 0; i < bytes.size(); i += length)
    if ((length = gbkSequence(bytes, i)) == 0) return false;
  return true;
}

// Characters of Chinese text: ideographs, their punctuation and full-width forms. UTF-8 text
// of these alone leaves no doubt; GBK bytes read as UTF-8 give other letters (茅 reads é).
bool isChineseText(char32_t c) {
  return c < 0x80 || c == 0xA5 || c == 0xB7 || (c >= 0x2000 && c <= 0x206F) ||
         (c >= 0x3000 && c <= 0x303F) || (c >= 0x3400 && c <= 0x4DBF) ||
         (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) ||
         (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFFEF) ||
         (c >= 0x20000 && c <= 0x3FFFF);
}

// Whether the two-byte characters of GBK bytes all lie in GB2312, the characters in daily use.
bool isGb2312(QByteArrayView gbk) {
  for (qsizetype i = 0; i < gbk.size(); ++i) {
    const auto b = static_cast<unsigned char>(gbk[i]);
    if (b < 0x80) continue;
    if (i + 1 >= gbk.size() || b < 0xA1 || static_cast<unsigned char>(gbk[i + 1]) < 0xA1)
      return false;
    ++i;
  }
  return true;
}

// Whether a line read as UTF-8 may be GBK text instead: its UTF-8 reading holds other than
// Chinese text, or characters outside daily use where its GBK reading holds none.
bool doubtful(QByteArrayView bytes, const QString& asRead) {
  for (const char32_t c : asRead.toUcs4())
    if (!isChineseText(c)) return true;
  if (!isGb2312(bytes)) return false;
  const std::optional<GbkString> again = TryToGbk(asRead);
  return !again || !isGb2312(*again);
}

// The first doubtful line, read both ways; nullopt when there is none.
std::optional<DecodedText::OtherReading> doubtfulLine(QByteArrayView bytes) {
  const qsizetype n = bytes.size();
  qsizetype begin = 0;
  int line = 1;
  while (begin <= n) {
    qsizetype end = begin;
    bool nonAscii = false;
    while (end < n && bytes[end] != '\r' && bytes[end] != '\n') {
      nonAscii = nonAscii || static_cast<unsigned char>(bytes[end]) >= 0x80;
      ++end;
    }
    if (nonAscii) {
      const QByteArrayView text = bytes.sliced(begin, end - begin);
      const QString asRead = QString::fromUtf8(text);
      if (doubtful(text, asRead)) {
        QStringDecoder decoder("GBK", QStringConverter::Flag::Stateless);
        return DecodedText::OtherReading{line, asRead, decoder.decode(text)};
      }
    }
    if (end >= n) break;
    if (bytes[end] == '\r' && end + 1 < n && bytes[end + 1] == '\n') ++end;
    begin = end + 1;
    ++line;
  }
  return std::nullopt;
}

}  // namespace

QString TextEncodingName(TextEncoding encoding) {
  switch (encoding) {
    case TextEncoding::Gbk:
      return QStringLiteral("GBK");
    case TextEncoding::Utf8:
      return QStringLiteral("UTF-8");
    case TextEncoding::Utf16LittleEndian:
      return QStringLiteral("UTF-16LE");
    case TextEncoding::Utf16BigEndian:
      return QStringLiteral("UTF-16BE");
  }
  return {};
}

const DecodedText::Undecodable* DecodedText::UndecodableIn(qsizetype from, qsizetype to) const {
  const auto it = std::lower_bound(undecodable.begin(), undecodable.end(), from,
                                   [](const Undecodable& u, qsizetype at) { return u.at < at; });
  return it != undecodable.end() && it->at < to ? &*it : nullptr;
}

TextEncoding GuessUnmarkedEncoding(QByteArrayView bytes) {
  // Bytes of well-formed multi-byte sequences against the non-ASCII bytes outside them.
  int64_t inSequences = 0;
  int64_t outside = 0;
  const qsizetype n = bytes.size();
  for (qsizetype i = 0; i < n;) {
    // ASCII, most of every file, eight bytes at a time.
    if (n - i >= 8) {
      uint64_t word;
      std::memcpy(&word, bytes.data() + i, 8);
      if ((word & 0x8080808080808080ULL) == 0) {
        i += 8;
        continue;
      }
    }
    const qsizetype length = utf8Sequence(bytes, i);
    if (length == 0) {
      ++outside;
      ++i;
    } else {
      if (length > 1) inSequences += length;
      i += length;
    }
  }
  if (inSequences == 0) return TextEncoding::Gbk;
  if (outside == 0) return TextEncoding::Utf8;
  // GBK text forms UTF-8 sequences only here and there; a damaged UTF-8 file keeps nearly
  // all of its own.
  return inSequences >= 9 * outside ? TextEncoding::Utf8 : TextEncoding::Gbk;
}

bool IsUnmarkedGbk(QByteArrayView bytes) {
  return !bytes.startsWith("\xEF\xBB\xBF") && !bytes.startsWith("\xFF\xFE") &&
         !bytes.startsWith("\xFE\xFF") && !bytes.contains('\0') &&
         GuessUnmarkedEncoding(bytes) == TextEncoding::Gbk;
}

DecodedText DecodeGbkText(QByteArrayView bytes, QStringDecoder& decoder) {
  DecodedText out;
  decodeGbk(bytes, decoder, out);
  return out;
}

std::optional<DecodedText> DecodeText(QByteArrayView bytes) {
  DecodedText out;
  if (bytes.startsWith("\xEF\xBB\xBF")) {
    out.encoding = TextEncoding::Utf8;
    out.marked = true;
    bytes = bytes.sliced(3);
  } else if (bytes.startsWith("\xFF\xFE")) {
    out.encoding = TextEncoding::Utf16LittleEndian;
    out.marked = true;
    bytes = bytes.sliced(2);
  } else if (bytes.startsWith("\xFE\xFF")) {
    out.encoding = TextEncoding::Utf16BigEndian;
    out.marked = true;
    bytes = bytes.sliced(2);
  } else {
    out.encoding = GuessUnmarkedEncoding(bytes);
  }

  switch (out.encoding) {
    case TextEncoding::Gbk: {
      if (bytes.contains('\0')) return std::nullopt;
      QStringDecoder decoder("GBK", QStringConverter::Flag::Stateless);
      decodeGbk(bytes, decoder, out);
      break;
    }
    case TextEncoding::Utf8:
      if (bytes.contains('\0')) return std::nullopt;
      decodeRuns(
          bytes, utf8Sequence, [](QByteArrayView run) { return QString::fromUtf8(run); }, out);
      if (!out.marked && out.undecodable.empty() && isGbkThroughout(bytes))
        out.otherReading = doubtfulLine(bytes);
      break;
    case TextEncoding::Utf16LittleEndian:
    case TextEncoding::Utf16BigEndian:
      decodeUtf16(bytes, out.encoding == TextEncoding::Utf16LittleEndian, out);
      if (out.text.contains(QChar(u'\0'))) return std::nullopt;
      break;
  }

  // The end-of-file mark of old editors ends the text; it is no character of a value.
  if (out.text.endsWith(QChar(kEndOfFile))) out.text.chop(1);
  return out;
}

}  // namespace ordal
