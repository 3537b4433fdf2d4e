#pragma once

#include <QString>

namespace ordal {

struct XlsxRelationship {
  QString type;
  QString target;  // the part's name in the package
};

}  // namespace ordal
