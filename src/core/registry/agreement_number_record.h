#pragma once

#include <QList>

#include <cstdint>

#include "text/gbk.h"

namespace ordal {

struct AgreementKeyRecord {
  GbkString Key;
  int32_t Age = 0;  // 0 = current
};

struct AgreementNumberRecord {
  GbkString Number;
  int32_t Age = 0;  // 0 = current
  QList<AgreementKeyRecord> Keys;
};

}  // namespace ordal
