#pragma once

#include "text/ordal_error.h"

namespace ordal::cli {

// Wrong usage of a command: exit status 2 with the usage text.
class UsageError : public OrdalError {
 public:
  using OrdalError::OrdalError;
};

}  // namespace ordal::cli
