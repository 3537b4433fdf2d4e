#pragma once

#include "text/ordal_error.h"

namespace ordal {

// A value that a field or a number cannot take: its message names the value.
class ConversionError : public OrdalError {
 public:
  using OrdalError::OrdalError;
};

}  // namespace ordal
