/*
 * Splits an XML part of a workbook into start, end and text tokens while the part is being read,
 * so it need not be held whole. Next finds one token in buffer_ from at_ on and calls more when
 * the bytes run out; more drops what was consumed and turns UTF-16 into UTF-8. open_ and rootSeen_
 * hold the nesting to one root with matching tags. Names, attribute values and text are views into
 * shared buffers, so callers must copy what they need before the next call to Next. ElementText
 * and SkipElement drive Next themselves, up to the end of the current element.
 */
#include "porting/xlsx_xml_stream.h"

#include <cstring>

namespace ordal {

namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Where the next reference or CR stands, the bytes decoding changes; npos when none. A plain
// loop: the texts are short, and find_first_of calls memchr once per byte.
size_t nextEscape(std::string_view text, size_t from = 0) {
  for (size_t i = from; i < text.size(); ++i)
    if (text[i] == '&' || text[i] == '\r') return i;
  return std::string_view::npos;
}

// "x:row" gives "row": elements are told apart by local name, whatever their prefix.
std::string_view localPart(std::string_view qualified) {
  const size_t colon = qualified.rfind(':');
  return colon == std::string_view::npos ? qualified : qualified.substr(colon + 1);
}

// U+4E2D takes the three-byte branch and becomes E4 B8 AD. The caller has already ruled out
// surrogates and values above 0x10FFFF.
void appendUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += char(cp);
  } else if (cp < 0x800) {
    out += char(0xC0 | (cp >> 6));
    out += char(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += char(0xE0 | (cp >> 12));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  } else {
    out += char(0xF0 | (cp >> 18));
    out += char(0x80 | ((cp >> 12) & 0x3F));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  }
}

}  // namespace

XlsxXmlStream::XlsxXmlStream(const XlsxPackage& package, const QString& part)
    : package_(package), part_(package.Open(part)) {}

bool XlsxXmlStream::more() {
  if (atEnd_) return false;
  // The unread bytes belong to a token that is still incomplete, so this bounds how far a single
  // token can grow the buffer.
  if (buffer_.size() - at_ > kMaxTokenBytes) package_.TooLarge();
  // What was read is dropped before the buffer grows.
  if (at_ > 0 && at_ >= buffer_.size() / 2) {
    // Waiting until about half is consumed keeps the bytes moved in proportion to those dropped.
    // The shift invalidates views and absolute positions, which is why the scanning code counts
    // from at_.
    buffer_.erase(0, at_);
    at_ = 0;
  }
  const size_t old = buffer_.size();
  buffer_.resize(old + kChunk);
  const qint64 n = part_.Read(buffer_.data() + old, qint64(kChunk));
  buffer_.resize(old + size_t(n));
  if (n == 0) {
    atEnd_ = true;
    if (utf16_ && utf16_->hasError()) damaged();
    return false;
  }
  // The encoding is settled once, on the first bytes read: by a byte order mark, or by a zero byte
  // next to '<', which only UTF-16 would have there. 3C 00 means little endian, 00 3C big endian.
  if (!started_) {
    started_ = true;
    const auto* b = reinterpret_cast<const unsigned char*>(buffer_.data() + old);
    if (n >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) {
      buffer_.erase(old, 3);
    } else if (n >= 2 && ((b[0] == 0xFF && b[1] == 0xFE) || (b[0] == 0xFE && b[1] == 0xFF) ||
                          (b[0] == '<' && b[1] == 0) || (b[0] == 0 && b[1] == '<'))) {
      const bool little = b[0] == 0xFF || b[0] == '<';
      const bool mark = b[0] == 0xFF || b[0] == 0xFE;
      utf16_.emplace(little ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE);
      if (mark) buffer_.erase(old, 2);
    }
  }
  // The decoder keeps its state between chunks, so a character split over two reads is joined on
  // the second.
  if (utf16_) {
    // The part in UTF-16: its new bytes are turned into UTF-8 in place.
    const QString text =
        (*utf16_)(QByteArrayView(buffer_.data() + old, qsizetype(buffer_.size() - old)));
    if (utf16_->hasError()) damaged();
    const QByteArray utf8 = text.toUtf8();
    buffer_.resize(old);
    buffer_.append(utf8.constData(), size_t(utf8.size()));
  }
  // True does not promise new bytes, as a chunk may hold just a mark or half a character; callers
  // therefore test again in a loop.
  return true;
}

bool XlsxXmlStream::fill(size_t count) {
  while (buffer_.size() - at_ < count)
    if (!more()) return false;
  return true;
}

// Takes and returns offsets from at_, which survive the shift in more. At the end of the part it
// returns npos, whereas find treats a missing terminator as damage.
size_t XlsxXmlStream::findChar(char what, size_t from) {
  for (;;) {
    if (at_ + from < buffer_.size()) {
      // A byte search over raw bytes, not a string: no terminator belongs in the length.
      // NOLINTNEXTLINE(bugprone-not-null-terminated-result)
      const void* hit = std::memchr(buffer_.data() + at_ + from, what, buffer_.size() - at_ - from);
      if (hit) return size_t(static_cast<const char*>(hit) - buffer_.data()) - at_;
      from = buffer_.size() - at_;
    }
    if (!more()) return std::string_view::npos;
  }
}

size_t XlsxXmlStream::find(std::string_view what, size_t from) {
  for (;;) {
    const size_t hit = std::string_view(buffer_).find(what, at_ + from);
    if (hit != std::string_view::npos) return hit - at_;
    const size_t size = buffer_.size() - at_;
    // The tail is searched again in case the terminator is split over two chunks: with 10 bytes
    // unread and "-->" wanted, the search resumes at 8, the last two bytes. The max keeps it from
    // going back before the caller's start.
    from = std::max(from, size >= what.size() ? size - what.size() + 1 : 0);
    if (!more()) damaged();
  }
}

// raw must not lie in out, which is cleared first.
void XlsxXmlStream::decode(std::string_view raw, std::string& out) const {
  out.clear();
  if (nextEscape(raw) == std::string_view::npos) {
    out.assign(raw);
    return;
  }
  out.reserve(raw.size());
  for (size_t i = 0; i < raw.size(); ++i) {
    const char c = raw[i];
    if (c == '\r') {
      // Line ends as XML reads them: CR LF and a lone CR are LF.
      out += '\n';
      if (i + 1 < raw.size() && raw[i + 1] == '\n') ++i;
      continue;
    }
    if (c != '&') {
      // The run up to the next reference or CR in one step.
      size_t next = nextEscape(raw, i);
      if (next == std::string_view::npos) next = raw.size();
      out.append(raw.data() + i, next - i);
      // The loop's own ++i then lands on the reference or CR.
      i = next - 1;
      continue;
    }
    const size_t semi = raw.find(';', i + 1);
    // The longest reference needed is short: in "&#x10FFFF;" the semicolon stands 9 after the
    // ampersand.
    if (semi == std::string_view::npos || semi - i > 12) damaged();
    const std::string_view entity = raw.substr(i + 1, semi - i - 1);
    i = semi;
    if (entity == "lt")
      out += '<';
    else if (entity == "gt")
      out += '>';
    else if (entity == "amp")
      out += '&';
    else if (entity == "quot")
      out += '"';
    else if (entity == "apos")
      out += '\'';
    else if (entity.size() >= 2 && entity[0] == '#') {
      // "&#x4E2D;" and "&#20013;" both give U+4E2D; the x must be lower case, while the hex digits
      // may be either.
      const bool hex = entity[1] == 'x';
      const std::string_view digits = entity.substr(hex ? 2 : 1);
      if (digits.empty()) damaged();
      uint32_t cp = 0;
      for (const char d : digits) {
        int v;
        if (d >= '0' && d <= '9')
          v = d - '0';
        else if (hex && d >= 'a' && d <= 'f')
          v = d - 'a' + 10;
        else if (hex && d >= 'A' && d <= 'F')
          v = d - 'A' + 10;
        else
          damaged();
        cp = cp * (hex ? 16 : 10) + uint32_t(v);
        // Tested after each digit, so cp stays small enough that the next multiplication cannot
        // overflow 32 bits.
        if (cp > 0x10FFFF) damaged();
      }
      // XML allows neither NUL nor lone surrogates, even as references.
      if (cp == 0 || (cp >= 0xD800 && cp <= 0xDFFF)) damaged();
      appendUtf8(out, cp);
    } else {
      damaged();
    }
  }
}

void XlsxXmlStream::startTag(size_t end) {
  // The tag lies in buffer_[at_, at_ + end], '>' at its end; nothing is read on from here,
  // so views into the buffer stay valid until the next token.
  const char* tag = buffer_.data() + at_;
  const bool selfClosing = end >= 2 && tag[end - 1] == '/';
  // Leaves the slash of a self-closing tag out of the name and attribute scan.
  const size_t stop = selfClosing ? end - 1 : end;
  size_t i = 1;
  while (i < stop && !isSpace(tag[i])) ++i;
  const std::string_view qualified(tag + 1, i - 1);
  if (qualified.empty()) damaged();
  for (;;) {
    while (i < stop && isSpace(tag[i])) ++i;
    if (i >= stop) break;
    const size_t nameAt = i;
    while (i < stop && tag[i] != '=' && !isSpace(tag[i])) ++i;
    const std::string_view name(tag + nameAt, i - nameAt);
    while (i < stop && isSpace(tag[i])) ++i;
    if (name.empty() || i >= stop || tag[i] != '=') damaged();
    ++i;
    while (i < stop && isSpace(tag[i])) ++i;
    if (i >= stop || (tag[i] != '"' && tag[i] != '\'')) damaged();
    const char quote = tag[i++];
    const size_t valueAt = i;
    bool escaped = false;
    for (; i < stop && tag[i] != quote; ++i) {
      // XML forbids a bare '<' in an attribute value; it has to be written as a reference.
      if (tag[i] == '<') damaged();
      escaped |= tag[i] == '&' || tag[i] == '\r';
    }
    if (i >= stop) damaged();
    const std::string_view value(tag + valueAt, i - valueAt);
    ++i;
    if (!escaped) {
      // Values are kept as offsets: absolute in buffer_ here, and in scratch_ for decoded ones,
      // since scratch_ may reallocate as later attributes are appended.
      attrs_.push_back({name, at_ + valueAt, value.size(), false});
    } else {
      std::string decoded;
      decode(value, decoded);
      attrs_.push_back({name, scratch_.size(), decoded.size(), true});
      scratch_ += decoded;
    }
  }
  if (open_.empty()) {
    if (rootSeen_) damaged();  // a second root element
    rootSeen_ = true;
  }
  // Only the position moves; the bytes stay in place until more drops them, so name_ and the
  // attributes remain readable.
  at_ += end + 1;
  name_ = localPart(qualified);
  // A self-closing element is never pushed on open_; the next call to Next reports its end, with
  // name_ unchanged, so callers see the same pair of tokens as for "<c></c>".
  if (selfClosing)
    pendingEnd_ = true;
  else
    open_.emplace_back(qualified);
}

XlsxXmlStream::Token XlsxXmlStream::Next() {
  attrs_.clear();
  if (pendingEnd_) {
    pendingEnd_ = false;
    return token_ = Token::EndElement;
  }
  scratch_.clear();
  for (;;) {
    if (!fill(1)) {
      // The data may end only after a root element was seen and closed.
      if (!rootSeen_ || !open_.empty()) damaged();
      return token_ = Token::EndDocument;
    }
    if (buffer_[at_] != '<') {
      size_t end = findChar('<', 0);
      if (end == std::string_view::npos) end = buffer_.size() - at_;
      const std::string_view raw(buffer_.data() + at_, end);
      at_ += end;
      if (open_.empty()) {
        // Outside the root only white space may stand, and it yields no token.
        for (const char c : raw)
          if (!isSpace(c)) damaged();
        continue;
      }
      if (nextEscape(raw) == std::string_view::npos) {
        textView_ = raw;  // valid until the next token reads on
      } else {
        decode(raw, text_);
        textView_ = text_;
      }
      return token_ = Token::Text;
    }
    if (!fill(2)) damaged();
    const char kind = buffer_[at_ + 1];
    if (kind == '/') {
      const size_t end = findChar('>', 2);
      if (end == std::string_view::npos) damaged();
      std::string_view qualified(buffer_.data() + at_ + 2, end - 2);
      while (!qualified.empty() && isSpace(qualified.back())) qualified.remove_suffix(1);
      // Compares the full names, prefix included: "<x:c>" is not closed by "</c>".
      if (open_.empty() || open_.back() != qualified) damaged();
      at_ += end + 1;
      name_ = localPart(qualified);
      open_.pop_back();
      return token_ = Token::EndElement;
    }
    if (kind == '?') {
      // Processing instructions, the XML declaration among them, are skipped without a token.
      at_ += find("?>", 2) + 2;
      continue;
    }
    if (kind == '!') {
      if (!fill(4)) damaged();
      if (std::string_view(buffer_.data() + at_, 4) == "<!--") {
        at_ += find("-->", 4) + 3;
        continue;
      }
      if (!fill(9) || std::string_view(buffer_.data() + at_, 9) != "<![CDATA[" || open_.empty())
        damaged();  // a document type declaration, or anything else
      const size_t end = find("]]>", 9);
      // CDATA is taken as it stands, so "&amp;" in it remains five characters. It forms a token of
      // its own, and one element's text can thus arrive in several pieces.
      text_.assign(buffer_.data() + at_ + 9, end - 9);
      textView_ = text_;
      at_ += end + 3;
      return token_ = Token::Text;
    }
    // A start tag: its end is the first '>' outside quoted attribute values.
    char quote = 0;
    size_t i = 1;
    for (bool found = false; !found;) {
      // Over what the buffer holds; reading on moves the bytes, so positions count from at_.
      const char* tag = buffer_.data() + at_;
      const size_t size = buffer_.size() - at_;
      while (i < size) {
        // Within quotes '>' is ordinary: the tag <a b="x>y"> ends at its second '>'. quote and i
        // outlive a call to more, so the scan resumes where it stopped.
        if (quote) {
          const void* end = std::memchr(tag + i, quote, size - i);
          if (!end) {
            i = size;
            break;
          }
          i = size_t(static_cast<const char*>(end) - tag) + 1;
          quote = 0;
          continue;
        }
        const char c = tag[i];
        if (c == '>') {
          found = true;
          break;
        }
        if (c == '"' || c == '\'')
          quote = c;
        else if (c == '<')
          damaged();
        ++i;
      }
      if (!found && !more()) damaged();
    }
    startTag(i);
    return token_ = Token::StartElement;
  }
}

// Nothing is returned for an absent attribute, an empty view for one written as "".
std::optional<std::string_view> XlsxXmlStream::Attribute(std::string_view localName) const {
  for (const Attr& a : attrs_) {
    if (a.name != localName) continue;  // prefixed names never equal a local one
    const std::string& store = a.decoded ? scratch_ : buffer_;
    return std::string_view(store.data() + a.valueAt, a.valueSize);
  }
  return std::nullopt;
}

// Call it right after a start tag. On true the stream has passed the matching end tag; on false
// the text exceeded the limit, and the stream stands inside the element with text holding the
// pieces that fitted.
bool XlsxXmlStream::ElementText(std::string& text, size_t limit) {
  text.clear();
  return walkElement(&text, limit);
}

void XlsxXmlStream::SkipElement() { walkElement(nullptr, 0); }

bool XlsxXmlStream::walkElement(std::string* text, size_t limit) {
  // Depth 1 is the start tag already read. For "<a>x<b>y</b></a>" it goes 1, 2, 1, 0 and the text
  // is "xy", nested text included.
  for (int depth = 1; depth > 0;) {
    switch (Next()) {
      case Token::StartElement:
        ++depth;
        break;
      case Token::EndElement:
        --depth;
        break;
      case Token::Text:
        if (!text) break;
        // The text starts empty and never passes the limit, so the subtraction cannot wrap.
        if (textView_.size() > limit - text->size()) return false;
        *text += textView_;
        break;
      case Token::EndDocument:
        damaged();
    }
  }
  return true;
}

}  // namespace ordal
