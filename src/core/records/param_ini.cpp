/*
 * Reads code tables in one pass over the bytes, line by line. `current` is the index of the
 * section that receives code lines, or -1 while lines are to be dropped.
 */
#include "records/param_ini.h"

namespace ordal {

namespace {

// The first single-byte occurrence of c at or after from, skipping two-byte characters.
qsizetype findSingleByte(const QByteArray& line, char c, qsizetype from) {
  for (qsizetype i = from; i < line.size(); ++i) {
    // The trail byte of a two-byte character can equal ']', so the pair is skipped whole. A lead
    // byte at the very end has no partner and is compared as it is.
    if (IsGbkLeadByte(static_cast<unsigned char>(line[i])) && i + 1 < line.size()) {
      ++i;
      continue;
    }
    if (line[i] == c) return i;
  }
  return -1;
}

}  // namespace

QList<CodeSection> ParseParamIni(const QByteArray& bytes) {
  QList<CodeSection> sections;
  qsizetype current = -1;
  qsizetype pos = 0;
  while (pos < bytes.size()) {
    qsizetype end = pos;
    while (end < bytes.size() && bytes[end] != '\n' && bytes[end] != '\r') ++end;
    const QByteArray line = TrimText(bytes.mid(pos, end - pos));
    // Steps over one line-end byte; the LF of a CRLF then yields an empty line, which is skipped.
    pos = end + 1;
    if (line.isEmpty() || line[0] == ';') continue;

    if (line[0] == '[') {
      // Reset before the header is checked, so a malformed one leaves no section open.
      current = -1;
      const qsizetype close = findSingleByte(line, ']', 1);
      if (close < 0) continue;
      const GbkString name = TrimText(line.mid(1, close - 1));
      if (name.isEmpty()) continue;
      for (qsizetype i = 0; i < sections.size(); ++i) {
        if (EqualsIgnoreCase(sections[i].name, name)) {
          current = i;
          break;
        }
      }
      if (current < 0) {
        sections.append(CodeSection{name, {}});
        current = sections.size() - 1;
      }
      continue;
    }

    if (current < 0) continue;
    const qsizetype eq = findSingleByte(line, '=', 0);
    // Covers both a missing "=" (-1) and one with nothing before it (0).
    if (eq <= 0) continue;
    CodeLine entry{TrimText(line.left(eq)), TrimText(line.mid(eq + 1))};
    if (entry.code.isEmpty()) continue;
    sections[current].lines.append(std::move(entry));
  }
  return sections;
}

}  // namespace ordal
