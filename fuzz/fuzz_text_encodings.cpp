// The text import of one text written in every encoding a clerk's file may have: GBK, UTF-8
// with and without its byte-order mark, UTF-16 little- and big-endian with the mark. The first
// input byte picks the separator, the rest is the text as UTF-8. Each file is read as payroll
// and as batch data; a failed read leaves the document as it was, and files that say which
// encoding they have give the same records whenever they are read at all.
#include <QStringEncoder>

#include <optional>
#include <vector>

#include "fuzz_support.h"
#include "porting/text_format.h"
#include "porting/text_lines.h"
#include "records/layouts.h"
#include "records/record_table.h"
#include "text/gbk.h"

namespace {

using namespace ordal;

fuzz::Environment* env = nullptr;

struct Records {
  std::vector<std::vector<QByteArray>> rows;
  bool operator==(const Records&) const = default;
};

std::optional<Records> import(const QByteArray& bytes, int kind, char separator) {
  const QString file = env->Path(QStringLiteral("in.txt"));
  fuzz::WriteFile(file, bytes);
  RecordTable table;
  DefineTableForKind(table, kind, true);
  table.Append();  // a record the document had
  table.SetAsText(0, "k");
  table.Post();
  TextFormat op;
  op.ProgressDlg = &env->progress;
  op.FileName = file;
  op.FileKind = uint8_t(kind);
  op.PrimaryTable = &table;
  op.Separator = separator;
  if (kind != kBatchData) op.PrimaryFields().append("AccField=xEacNbr");
  op.PrimaryFields().append("AmtField=xTrxAmt");
  op.Read();
  if (op.Status != kStatusOk) {
    if (op.FailMessage.isEmpty() || table.RecordCount() != 1 || table.TextAt(0, 0) != "k")
      std::abort();
    return std::nullopt;
  }
  Records records;
  for (int r = 1; r < table.RecordCount(); ++r) {
    std::vector<QByteArray> row;
    row.reserve(size_t(table.FieldCount()));
    for (int f = 0; f < table.FieldCount(); ++f) row.push_back(table.TextAt(r, f));
    records.rows.push_back(std::move(row));
  }
  return records;
}

QByteArray encoded(const QString& text, QStringConverter::Encoding encoding, bool mark) {
  QStringEncoder encoder(encoding,
                         mark ? QStringConverter::Flag::WriteBom : QStringConverter::Flag::Default);
  return encoder.encode(text);
}

void requireSame(const std::optional<Records>& a, const std::optional<Records>& b) {
  if (a && b && !(*a == *b)) std::abort();
}

bool isUtf8WithNonAscii(const QByteArray& bytes) {
  bool nonAscii = false;
  for (char c : bytes) nonAscii = nonAscii || uchar(c) >= 0x80;
  return nonAscii && QString::fromUtf8(bytes).toUtf8() == bytes;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  env = &fuzz::Setup(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ordal::fuzz::ForgetLastRun();
  if (size == 0) return 0;
  static const char separators[] = {'\t', ',', ';', '|'};
  const char separator = separators[data[0] % 4];
  QString text = QString::fromUtf8(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
  // A mark of its own at the start would make the unmarked file a marked one.
  while (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
  const std::optional<GbkString> gbk = TryToGbk(text);
  for (const int kind : {int(kPayrollData), int(kBatchData)}) {
    const std::optional<Records> utf8 =
        import(encoded(text, QStringConverter::Utf8, false), kind, separator);
    const std::optional<Records> utf8Mark =
        import(encoded(text, QStringConverter::Utf8, true), kind, separator);
    const std::optional<Records> utf16le =
        import(encoded(text, QStringConverter::Utf16LE, true), kind, separator);
    const std::optional<Records> utf16be =
        import(encoded(text, QStringConverter::Utf16BE, true), kind, separator);
    requireSame(utf8Mark, utf16le);
    requireSame(utf8Mark, utf16be);
    requireSame(utf8Mark, utf8);
    if (gbk) {
      const std::optional<Records> asGbk = import(*gbk, kind, separator);
      // GBK bytes that also read as UTF-8 are UTF-8 to the import: no GBK file is told apart
      // from them.
      if (!isUtf8WithNonAscii(*gbk)) requireSame(utf8Mark, asGbk);
    }
  }
  return 0;
}
