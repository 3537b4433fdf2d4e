#pragma once

#include <QString>

#include <cstdint>

namespace ordal {

// The code of a data-file kind, as the files store it.
enum FileKind : uint8_t {
  kPayrollData = 0,      // .agf
  kWithholdingData = 1,  // .agk
  kPayrollReturn = 2,    // .agh
  kBatchData = 3,        // .btk
  kBatchReturn = 4,      // .bth
  kKindUndecided = 6,
};

constexpr bool IsKnownFileKind(int kind) { return kind >= 0 && kind <= 4; }
// 2 for the return kinds (succeeded and failed records), 1 for the data kinds, 0 otherwise.
constexpr int TableCountOf(int kind) {
  return (kind == kPayrollReturn || kind == kBatchReturn) ? 2 : (IsKnownFileKind(kind) ? 1 : 0);
}

// "agf" ... "bth" (without the dot); empty for other kinds.
QString ExtensionOf(int kind);
// The kind of a path by its extension (compared without regard to case); kKindUndecided when
// the extension is none of the five.
FileKind FileKindOfPath(const QString& path);

}  // namespace ordal
