#pragma once

#include <QByteArray>
#include <QList>

#include "text/gbk.h"

namespace ordal {

// One code=name line of a code table, both sides trimmed, in GBK as the file holds them.
struct CodeLine {
  GbkString code;
  GbkString name;
};

// One section of Param.ini: a code table with its lines in file order.
struct CodeSection {
  GbkString name;
  QList<CodeLine> lines;
};

// Reads the code tables of Param.ini (GBK bytes; CRLF, LF or CR line ends). Sections keep file
// order; a section repeated under the same name (compared without regard to case) adds its
// lines to the first. Blank lines, ';' comments, lines without "=" or with an empty code, and
// lines outside a section are skipped; a malformed section header ("[" without "]", or an
// empty name) starts no section, so the lines under it are skipped too rather than joining the
// table above. The scan is lead-byte aware: a trail byte 0x5B or 0x5D is never a bracket.
QList<CodeSection> ParseParamIni(const QByteArray& bytes);

}  // namespace ordal
