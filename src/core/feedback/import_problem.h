#pragma once

#include <QString>

#include <cstdint>

#include "feedback/source_place.h"

namespace ordal {

// How bad one finding of an import is.
enum class ProblemSeverity : uint8_t {
  Error,    // the row cannot be taken
  Warning,  // taken, but changed or suspicious
  LeftOut,  // the format's own filter leaves the row out (no name, no account, no amount)
};

// One finding of an import.
struct ImportProblem {
  SourcePlace where;
  QString value;  // as found, cut for reading (ShortValue)
  QString after;  // what the import stores instead; empty for errors and left-out rows
  ProblemSeverity severity = ProblemSeverity::Error;
  QString message;
};

}  // namespace ordal
