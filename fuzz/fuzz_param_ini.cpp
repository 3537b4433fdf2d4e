// Param.ini on arbitrary bytes: the code tables that come of it keep the reader's promises
// (named sections, no section twice, trimmed codes that are never empty), and every lookup
// answers, never crashes.
#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "records/code_tables.h"
#include "records/param_ini.h"
#include "text/gbk.h"

namespace {

bool isTrimmed(const QByteArray& text) {
  return text.isEmpty() || (uchar(text.front()) > ' ' && uchar(text.back()) > ' ');
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace ordal;
  const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  QList<CodeSection> sections = ParseParamIni(bytes);
  for (qsizetype i = 0; i < sections.size(); ++i) {
    const CodeSection& s = sections[i];
    if (s.name.isEmpty() || !isTrimmed(s.name)) std::abort();
    for (qsizetype j = 0; j < i; ++j)
      if (EqualsIgnoreCase(sections[j].name, s.name)) std::abort();
    for (const CodeLine& line : s.lines)
      if (line.code.isEmpty() || !isTrimmed(line.code) || !isTrimmed(line.name)) std::abort();
  }
  const CodeTables tables(sections);
  for (const CodeSection& s : tables.Sections()) {
    if (!tables.Section(s.name) || !tables.Section(UpperAscii(s.name))) std::abort();
    const QStringList items = tables.Items(s.name);
    if (items.size() != s.lines.size()) std::abort();
    for (const CodeLine& line : s.lines) {
      if (!tables.HasCode(s.name, line.code)) std::abort();
      (void)tables.CodeText(s.name, line.code);
      (void)tables.CodeText(s.name, line.code.toLower());
    }
  }
  (void)tables.CodeText("CIVCTCOD", bytes.left(8));
  (void)tables.CodeText("KOVRAERRCODE", bytes.right(7));
  return 0;
}
