#pragma once

#include <QList>
#include <QString>

#include <optional>

#include "feedback/msg_kind.h"

namespace ordal {

// Something the clerk is told after a read or write, whatever its outcome: the caller shows
// it (a message box of the kind, or a plain message when it has none) or prints it.
struct Notice {
  QString Text;
  std::optional<MsgKind> Kind;  // nullopt: a plain message without a caption

  bool operator==(const Notice&) const = default;
};
using Notices = QList<Notice>;

}  // namespace ordal
