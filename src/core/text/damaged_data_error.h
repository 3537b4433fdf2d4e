#pragma once

#include "text/ordal_error.h"

namespace ordal {

// Data that ends early or announces impossible sizes.
class DamagedDataError : public OrdalError {
 public:
  using OrdalError::OrdalError;
};

}  // namespace ordal
