/*
 * Hands the decoded text of a file to an XML parser in pieces and inspects each piece of markup
 * before the parser sees it. Start rewinds and resets the scan; after that, Feed reads one piece,
 * decodes it, scans it and passes it on whenever the parser has run dry. The encoding is chosen
 * once per pass, from the first piece. Decoder, scan state and line count are members because a
 * character, tag or comment may be split between two pieces.
 */
#include "datafiles/xml_file_stream.h"

#include <QRegularExpression>
#include <QXmlStreamReader>

#include "files/file_error_text.h"
#include "text/gbk.h"
#include "text/ordal_error.h"

namespace ordal {

namespace {

constexpr qint64 kPieceBytes = qint64(64) * 1024;

const QString kNotLegalFile = QStringLiteral("该文件不是合法文件，或文件损坏");

// Whether the XML declaration at the start names UTF-8. The files declare GB2312, but a
// document that says UTF-8 would otherwise read as GBK without a single error.
bool declaresUtf8(const QByteArray& bytes) {
  // Only the first piece is searched, so a declaration that does not end within it counts as not
  // UTF-8.
  const qsizetype end = bytes.indexOf("?>");
  if (!bytes.startsWith("<?") || end < 0) return false;
  const QByteArray declaration = bytes.left(end);
  static const QRegularExpression encoding(
      QStringLiteral(R"(\sencoding\s*=\s*["']\s*utf-?8\s*["'])"),
      QRegularExpression::CaseInsensitiveOption);
  return encoding.match(QString::fromLatin1(declaration)).hasMatch();
}

// UTF-8: whether the bytes end before the last character is complete.
bool utf8Incomplete(const QByteArray& tail) {
  // Steps back over at most three continuation bytes to the lead byte and compares lengths. A tail
  // ending in E4 BD has one continuation; E4 announces three bytes, and 1 + 1 < 3 means the
  // character is cut off.
  qsizetype i = tail.size();
  int continuations = 0;
  while (i > 0 && continuations < 3 && (static_cast<unsigned char>(tail[i - 1]) & 0xC0) == 0x80) {
    --i;
    ++continuations;
  }
  if (i == 0) return false;
  const auto lead = static_cast<unsigned char>(tail[i - 1]);
  // ASCII, a stray continuation byte or a value that cannot lead a sequence leaves no character
  // open.
  if (lead < 0xC0 || lead > 0xF7) return false;
  const int length = lead >= 0xF0 ? 4 : (lead >= 0xE0 ? 3 : 2);
  return continuations + 1 < length;
}

}  // namespace

XmlFileStream::XmlFileStream(const QString& path, const XmlLimits& limits)
    : file_(path), maxAttributes_(limits.attributes) {
  if (!file_.open(QIODevice::ReadOnly)) throw OrdalError(OpenFailureText(path));
  if (file_.size() > limits.fileBytes)
    throw OrdalError(
        QStringLiteral("XML文件大于%1 MB, 不是本系统的数据文件.").arg(limits.fileBytes >> 20));
}

void XmlFileStream::Start(QXmlStreamReader& reader) {
  if (!file_.seek(0)) throw OrdalError(file_.errorString());
  // Makes Feed choose the encoding again and build a new decoder, so half a character left from an
  // earlier pass cannot leak into this one.
  first_ = true;
  ended_ = false;
  tail_.clear();
  gbkLeadOpen_ = false;
  markup_ = Markup::Text;
  quote_ = 0;
  attributes_ = 0;
  run_ = 0;
  bang_.clear();
  line_ = 1;
  Feed(reader);
}

bool XmlFileStream::Feed(QXmlStreamReader& reader) {
  if (ended_) return false;
  const QByteArray bytes = file_.read(kPieceBytes);
  // An empty read means either the end or a read error; only error() tells them apart.
  if (bytes.isEmpty()) {
    if (file_.error() != QFileDevice::NoError) throw OrdalError(file_.errorString());
    ended_ = true;
    // A character cut off by the end of the file shows, as it would in any other text.
    if (!endsInsideCharacter()) return false;
    // Returning true lets the parser take this character; the next call finds ended_ set and
    // returns false, so it is added once.
    reader.addData(QString(QChar::ReplacementCharacter));
    return true;
  }
  if (first_) {
    utf8_ = declaresUtf8(bytes);
    decoder_ = utf8_ ? QStringDecoder(QStringDecoder::Utf8) : QStringDecoder("GBK");
  }
  tail_ = bytes.right(4);
  if (!utf8_) {
    // A GBK trail byte may have the value of a lead byte, so the last byte alone tells nothing.
    // The pairs are followed from the start of the file, across pieces.
    for (const char c : bytes) {
      if (gbkLeadOpen_)
        gbkLeadOpen_ = false;
      else if (IsGbkLeadByte(static_cast<unsigned char>(c)))
        gbkLeadOpen_ = true;
    }
  }
  // The decoder keeps an incomplete character at the end of a piece and completes it with the next
  // one.
  QString text = decoder_.decode(bytes);
  if (first_) {
    // The standard reader takes "<?XML" for XML too; the parser knows the declaration only
    // in lower case.
    if (text.startsWith(QLatin1String("<?xml"), Qt::CaseInsensitive) && text.size() > 5 &&
        text.at(5).isSpace())
      text.replace(2, 3, QStringLiteral("xml"));
    first_ = false;
  }
  // Must come before addData: a refusal thrown here keeps the whole piece from the parser.
  scan(text);
  // Handed as text: the parser then leaves the declared encoding alone.
  reader.addData(text);
  return true;
}

bool XmlFileStream::endsInsideCharacter() const {
  return utf8_ ? utf8Incomplete(tail_) : gbkLeadOpen_;
}

// A small state machine that looks at one character at a time and only finds where markup begins
// and ends. Other malformed XML passes through and is left to the parser to report.
void XmlFileStream::scan(QStringView text) {
  static const QString comment = QStringLiteral("--");
  static const QString cdata = QStringLiteral("[CDATA[");
  for (const QChar qc : text) {
    const char16_t c = qc.unicode();
    if (c == u'\n') ++line_;
    switch (markup_) {
      case Markup::Text:
        if (c == u'<') markup_ = Markup::Open;
        break;
      case Markup::Open:
        if (c == u'!') {
          markup_ = Markup::Bang;
          bang_.clear();
        } else if (c == u'?') {
          markup_ = Markup::Instruction;
          run_ = 0;
        } else if (c == u'/') {
          markup_ = Markup::EndTag;
        } else {
          // "<>" goes straight back to text. Otherwise a tag begins with its quote and attribute
          // count cleared.
          markup_ = c == u'>' ? Markup::Text : Markup::Tag;
          quote_ = 0;
          attributes_ = 0;
        }
        break;
      case Markup::Tag:
        // Inside quotes only the same quote character matters, so a="x>y=z" neither ends the tag
        // nor counts as a second attribute.
        if (quote_) {
          if (c == quote_) quote_ = 0;
        } else if (c == u'"' || c == u'\'') {
          quote_ = c;
        } else if (c == u'=') {
          // Each "=" outside quotes stands for one attribute; with a limit of 16 the 17th throws.
          if (++attributes_ > maxAttributes_)
            throw OrdalError(
                QStringLiteral("XML文件第%1行: 一个元素的属性超过%2个, 不是本系统的数据文件.")
                    .arg(line_)
                    .arg(maxAttributes_));
        } else if (c == u'>') {
          markup_ = Markup::Text;
        }
        break;
      case Markup::EndTag:
        if (c == u'>') markup_ = Markup::Text;
        break;
      case Markup::Instruction:
        // run_ is 1 only directly after a "?", so a lone ">" inside the instruction does not close
        // it.
        if (c == u'>' && run_ > 0) markup_ = Markup::Text;
        run_ = c == u'?' ? 1 : 0;
        break;
      case Markup::Bang:
        // Collects characters while they can still become "--" or "[CDATA[": "<!-" waits for more,
        // "<!D" fits neither and throws. The text therefore stays at seven characters or fewer.
        bang_ += qc;
        if (bang_ == comment) {
          markup_ = Markup::Comment;
          run_ = 0;
        } else if (bang_ == cdata) {
          markup_ = Markup::CData;
          run_ = 0;
        } else if (!comment.startsWith(bang_) && !cdata.startsWith(bang_)) {
          // A document type declaration, or entities: the bank's files have none.
          throw OrdalError(kNotLegalFile);
        }
        break;
      case Markup::Comment:
      case Markup::CData: {
        const char16_t closing = markup_ == Markup::Comment ? u'-' : u']';
        // Longer runs close too: "--->" reaches 3 before the ">". In "->" the run is only 1, and
        // the ">" resets it.
        if (c == closing)
          ++run_;
        else if (c == u'>' && run_ >= 2)
          markup_ = Markup::Text;
        else
          run_ = 0;
        break;
      }
    }
  }
}

}  // namespace ordal
