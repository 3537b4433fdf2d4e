#pragma once

#include <QString>
#include <QStringDecoder>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "porting/xlsx_package.h"
#include "porting/xlsx_part_read_ahead.h"

namespace ordal {

// The XML of one package part, read token by token while the part inflates, so that memory
// does not grow with the part. A small pull reader of its own: the parts are plain XML in
// UTF-8 (UTF-16 is turned into it), and a general reader costs several times the whole import.
// Element names are matched by their local names. Malformed XML, unknown entities and any
// document type declaration (the format has none; entities are how XML bombs grow) are
// damage; one token longer than a cell could ever need ends the read as too large.
class XlsxXmlStream {
 public:
  enum class Token { StartElement, EndElement, Text, EndDocument };

  XlsxXmlStream(const XlsxPackage& package, const QString& part);

  Token Next();
  // The current start or end element's local name.
  std::string_view Name() const { return name_; }
  bool IsStart(std::string_view localName) const {
    return token_ == Token::StartElement && name_ == localName;
  }
  // An unprefixed attribute of the current start element, its entities resolved.
  std::optional<std::string_view> Attribute(std::string_view localName) const;
  // The current text token, its entities resolved (UTF-8).
  std::string_view Text() const { return textView_; }

  // From the start of an element: its character data (of nested elements too) up to its end,
  // in UTF-8. False, with the element left unfinished, once it would pass `limit` bytes.
  bool ElementText(std::string& text, size_t limit);
  // From the start of an element: past its end.
  void SkipElement();

 private:
  struct Attr {
    std::string_view name;  // qualified
    size_t valueAt, valueSize;
    bool decoded;  // the value lies in scratch_, else in buffer_
  };

  [[noreturn]] void damaged() const { package_.Damaged(); }
  // Makes at least `count` bytes from `at` available, reading on; false at the part's end.
  bool fill(size_t count);
  bool more();
  // Where `what` occurs from `from` on, reading on as needed; damage when the part ends first.
  size_t find(std::string_view what, size_t from);
  size_t findChar(char what, size_t from);
  void startTag(size_t end);
  void decode(std::string_view raw, std::string& out) const;
  // Up to the end of the element begun; its text into `text` when given.
  bool walkElement(std::string* text, size_t limit);

  const XlsxPackage& package_;
  XlsxPartReadAhead part_;
  std::optional<QStringDecoder> utf16_;
  bool started_ = false, atEnd_ = false;

  std::string buffer_;
  size_t at_ = 0;  // the next byte to read in buffer_

  Token token_ = Token::EndDocument;
  std::string_view name_;
  std::string text_;           // a text token whose entities were resolved
  std::string_view textView_;  // the current text token, in text_ or in buffer_
  std::string scratch_;
  std::vector<Attr> attrs_;
  std::vector<std::string> open_;  // qualified names of the open elements
  bool pendingEnd_ = false;        // a self-closed element's end comes next
  bool rootSeen_ = false;

  static constexpr size_t kChunk = size_t(256) * 1024;
  // The longest token: far beyond any cell's text (Excel holds 32,767 characters).
  static constexpr size_t kMaxTokenBytes = size_t(16) << 20;
};

}  // namespace ordal
