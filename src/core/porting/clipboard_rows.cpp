/*
 * Converts between rows of cell strings and the two clipboard forms, tab-separated text and an
 * HTML table. Both readers scan once with an index that only moves forward, gathering characters
 * in `cell`, cells in `row` and finished rows in `rows`. The HTML reader leans on helpers that
 * decode an entity, a tag name and a column span, while the HTML writer passes cell text through
 * an escape table. Nothing is kept between calls, and rows may differ in length.
 */
#include "porting/clipboard_rows.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace ordal {

namespace {

bool isLineBreak(QChar c) { return c == u'\r' || c == u'\n'; }

// The character an entity stands for; `end` is after its ';'. Unknown ones stay as text.
std::optional<QString> entityAt(const QString& s, qsizetype at, qsizetype* end) {
  const qsizetype semi = s.indexOf(u';', at);
  // The distance limit keeps a bare ampersand from swallowing text up to some far semicolon; a
  // name can have at most 11 characters.
  if (semi < 0 || semi - at > 12) return std::nullopt;
  const QString name = s.mid(at + 1, semi - at - 1);
  *end = semi + 1;
  if (name.startsWith(u'#')) {
    bool ok = false;
    // `&#65;` and `&#x41;` both give "A": the first drops one character and reads decimal, the
    // second drops two and reads hexadecimal.
    const uint code = name.startsWith(QLatin1String("#x"), Qt::CaseInsensitive)
                          ? name.mid(2).toUInt(&ok, 16)
                          : name.mid(1).toUInt(&ok, 10);
    if (!ok || code == 0 || code > 0x10FFFF) return std::nullopt;
    const char32_t c = char32_t(code);
    // A code point above 0xFFFF becomes two QChars, which is why the result is a string and not a
    // single character.
    return QString::fromUcs4(&c, 1);
  }
  static const std::pair<const char*, char16_t> kNamed[] = {
      {"amp", u'&'}, {"lt", u'<'}, {"gt", u'>'}, {"quot", u'"'}, {"apos", u'\''}, {"nbsp", u' '}};
  for (const auto& [n, c] : kNamed)
    if (name == QLatin1String(n)) return QString(QChar(c));
  return std::nullopt;
}

// The leading slash is skipped, so "/TD" and "td" give the same name; callers tell an end tag
// apart themselves. The colon counts as part of a name, which keeps "o:p" from being read as "o".
QString tagNameOf(const QString& tag) {
  qsizetype i = 0;
  if (i < tag.size() && tag[i] == u'/') ++i;
  qsizetype j = i;
  while (j < tag.size() && (tag[j].isLetterOrNumber() || tag[j] == u':')) ++j;
  return tag.mid(i, j - i).toLower();
}

int colspanOf(const QString& tag) {
  const qsizetype at = tag.indexOf(QLatin1String("colspan"), 0, Qt::CaseInsensitive);
  if (at < 0) return 1;
  qsizetype i = at + 7;
  while (i < tag.size() && !tag[i].isDigit() && tag[i] != u'>') ++i;
  qsizetype j = i;
  while (j < tag.size() && tag[j].isDigit()) ++j;
  const int span = tag.mid(i, j - i).toInt();
  // Missing or unreadable digits convert to 0 and so become 1. The upper bound limits how many
  // empty cells a single tag can add.
  return std::clamp(span, 1, 16384);
}

// What a cell's characters become in the HTML table: a carriage return goes, a line break
// stays a break inside the cell.
struct HtmlEscape {
  char16_t c;
  const char* html;
};
// Since the CR maps to nothing, a CR LF pair gives one break rather than two.
const HtmlEscape kHtmlEscapes[] = {{u'&', "&amp;"},
                                   {u'<', "&lt;"},
                                   {u'>', "&gt;"},
                                   {u'"', "&quot;"},
                                   {u'\t', "&#9;"},
                                   {u'\r', ""},
                                   {u'\n', "<br style=\"mso-data-placement:same-cell;\">"}};

QString escapeHtml(const QString& text) {
  QString out;
  out.reserve(text.size());
  for (const QChar c : text) {
    const auto* escape = std::find_if(std::begin(kHtmlEscapes), std::end(kHtmlEscapes),
                                      [c](const HtmlEscape& e) { return e.c == c.unicode(); });
    if (escape == std::end(kHtmlEscapes))
      out += c;
    else
      out += QLatin1String(escape->html);
  }
  return out;
}

}  // namespace

ClipboardRows::Rows ClipboardRows::FromTabText(const QString& text) {
  Rows rows;
  QStringList row;
  QString cell;
  bool any = false;  // the current line has begun
  qsizetype i = 0;
  const qsizetype n = text.size();
  // The pending cell is added even when empty, so a blank line becomes a row with one empty cell.
  auto endLine = [&] {
    row.append(cell);
    rows.push_back(row);
    row.clear();
    cell.clear();
    any = false;
  };
  while (i < n) {
    const QChar c = text[i];
    // A quote opens a quoted cell only at the cell's start; in `5"x` it is an ordinary character.
    if (c == u'"' && cell.isEmpty()) {
      // A quoted cell runs to the quote that is not doubled; what follows it up to the next
      // tab or line break belongs to the cell as well, as spreadsheets read it.
      qsizetype j = i + 1;
      QString quoted;
      bool closed = false;
      while (j < n) {
        if (text[j] == u'"') {
          // Must be tested before the quote is taken as closing: `"a""b"` gives a"b.
          if (j + 1 < n && text[j + 1] == u'"') {
            quoted += u'"';
            j += 2;
            continue;
          }
          closed = true;
          ++j;
          break;
        }
        quoted += text[j++];
      }
      // The scan ran to the end of the text without a closing quote. Its result is dropped and
      // only the quote is consumed, so the tabs and line breaks after it separate cells again.
      if (!closed) {
        cell += c;  // a lone quote is a character of the cell
        ++i;
        any = true;
        continue;
      }
      cell = quoted;
      i = j;
      // Needed for a text that ends in `""`: the cell is empty, yet its row must still be added.
      any = true;
      continue;
    }
    if (c == u'\t') {
      row.append(cell);
      cell.clear();
      any = true;
      ++i;
      continue;
    }
    if (isLineBreak(c)) {
      endLine();
      i += (c == u'\r' && i + 1 < n && text[i + 1] == u'\n') ? 2 : 1;
      continue;
    }
    cell += c;
    any = true;
    ++i;
  }
  // Adds a last line that has no line break. After a final line break `any` is false, so no extra
  // row appears, and empty text gives no rows.
  if (any) endLine();
  return rows;
}

std::optional<ClipboardRows::Rows> ClipboardRows::FromHtml(const QString& html) {
  const qsizetype n = html.size();
  Rows rows;
  QStringList row;
  QString cell;
  bool inTable = false, inRow = false, inCell = false, seenTable = false;
  int span = 1;
  bool pendingSpace = false;
  int skipDepth = 0;  // inside <style>, <script> or <head>
  auto closeCell = [&] {
    // Makes repeated calls harmless: a cell is closed by its end tag, by the next cell, by the row
    // or by the end of input, whichever comes first.
    if (!inCell) return;
    row.append(cell);
    // A span of 3 adds the cell and two empty ones.
    for (int k = 1; k < span; ++k) row.append(QString());
    cell.clear();
    inCell = false;
    pendingSpace = false;
  };
  auto closeRow = [&] {
    closeCell();
    if (inRow) rows.push_back(row);
    row.clear();
    inRow = false;
  };
  qsizetype i = 0;
  while (i < n) {
    const QChar c = html[i];
    if (c == u'<') {
      // Comments come before the general tag case because they may contain '>' themselves. An
      // unterminated one ends the scan.
      if (html.mid(i, 4) == QLatin1String("<!--")) {
        const qsizetype end = html.indexOf(QLatin1String("-->"), i + 4);
        i = end < 0 ? n : end + 3;
        continue;
      }
      const qsizetype close = html.indexOf(u'>', i + 1);
      if (close < 0) break;
      const QString tag = html.mid(i + 1, close - i - 1);
      i = close + 1;
      const bool ending = tag.startsWith(u'/');
      const QString name = tagNameOf(tag);
      if (name == QLatin1String("style") || name == QLatin1String("script")) {
        skipDepth += ending ? -1 : 1;
        // A stray end tag must not push the depth below zero, or the next real start tag would
        // fail to hide its content.
        skipDepth = std::max(skipDepth, 0);
        continue;
      }
      if (skipDepth > 0) continue;
      if (name == QLatin1String("table")) {
        if (!ending && !seenTable) {
          inTable = seenTable = true;
        } else if (ending && inTable) {
          closeRow();
          inTable = false;
          break;  // the first table is the copied range
        }
      } else if (!inTable) {
        continue;
      } else if (name == QLatin1String("tr")) {
        // Both the start and the end tag close the open row, so a row without `</tr>` is completed
        // by the next `<tr>`.
        closeRow();
        if (!ending) inRow = true;
      } else if (name == QLatin1String("td") || name == QLatin1String("th")) {
        closeCell();
        if (!ending) {
          if (!inRow) inRow = true;
          inCell = true;
          span = colspanOf(tag);
        }
      } else if (name == QLatin1String("br") && inCell) {
        cell += u'\n';
        pendingSpace = false;
      }
      continue;
    }
    if (skipDepth > 0 || !inCell) {
      ++i;
      continue;
    }
    if (c == u'&') {
      qsizetype end = 0;
      // An unrecognised entity falls through, and its '&' is added below like any other character.
      if (std::optional<QString> e = entityAt(html, i, &end)) {
        if (pendingSpace && !cell.isEmpty()) cell += u' ';
        pendingSpace = false;
        cell += *e;
        i = end;
        continue;
      }
    }
    // The markup's own line breaks and the blanks around them are one blank, as a browser
    // shows them; blanks and tabs written into the cell's text stay.
    if (isLineBreak(c)) {
      while (i < n && (isLineBreak(html[i]) || html[i] == u' ')) ++i;
      // The blank is only noted here and written when more text follows, so line breaks at the
      // start or end of a cell leave none.
      pendingSpace = true;
      continue;
    }
    if (pendingSpace && !cell.isEmpty() && !cell.endsWith(u'\n')) cell += u' ';
    pendingSpace = false;
    cell += c;
    ++i;
  }
  // A table without rows gives an empty list, which callers can tell from nullopt.
  if (!seenTable) return std::nullopt;
  // Saves the row still open when the input stops before `</table>`; after a complete table it
  // does nothing.
  closeRow();
  return rows;
}

QString ClipboardRows::ToTabText(const Rows& rows) {
  QString out;
  for (const QStringList& row : rows) {
    for (qsizetype k = 0; k < row.size(); ++k) {
      if (k > 0) out += u'\t';
      const QString& cell = row[k];
      // A quote further inside a cell needs no quoting, because FromTabText treats only a leading
      // one as special.
      if (cell.contains(u'\t') || cell.contains(u'\n') || cell.contains(u'\r') ||
          cell.startsWith(u'"')) {
        QString quoted = cell;
        quoted.replace(QLatin1String("\""), QLatin1String("\"\""));
        out += u'"' + quoted + u'"';
      } else {
        out += cell;
      }
    }
    out += QLatin1String("\r\n");
  }
  return out;
}

QString ClipboardRows::ToHtml(const Rows& rows, const std::vector<bool>& textColumns) {
  QString out =
      QStringLiteral("<html><head><meta charset=\"utf-8\"></head><body><table border=\"1\">\n");
  for (const QStringList& row : rows) {
    out += QLatin1String("<tr>");
    for (qsizetype k = 0; k < row.size(); ++k) {
      // Columns beyond the end of `textColumns` count as unmarked, so a short or empty vector is
      // fine.
      const bool text = size_t(k) < textColumns.size() && textColumns[size_t(k)];
      out += text ? QLatin1String("<td style=\"mso-number-format:'\\@'\">") : QLatin1String("<td>");
      out += escapeHtml(row[k]);
      out += QLatin1String("</td>");
    }
    out += QLatin1String("</tr>\n");
  }
  out += QLatin1String("</table></body></html>");
  return out;
}

}  // namespace ordal
