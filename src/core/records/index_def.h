#pragma once

#include <QByteArray>

#include <vector>

namespace ordal {

// One key of an index: a field and its direction.
struct IndexKey {
  int field = -1;
  bool descending = false;
};

// A named index on one or two fields. Ties keep the natural (stored) order. Texts compare
// as unsigned bytes, amounts and whole numbers as numbers; a null sorts as empty text / zero.
struct IndexDef {
  QByteArray name;
  std::vector<IndexKey> keys;  // 1 or 2 keys
};

}  // namespace ordal
