/*
 * Maps each message-box kind to its Chinese caption; a value outside the enum falls through to an
 * empty text.
 */
#include "feedback/msg_kind.h"

namespace ordal {

QString CaptionOf(MsgKind kind) {
  switch (kind) {
    case MsgKind::Information:
      return QStringLiteral("信息");
    case MsgKind::Question:
      return QStringLiteral("确认");
    case MsgKind::Warning:
      return QStringLiteral("注意");
    case MsgKind::Error:
      return QStringLiteral("错误");
  }
  return {};
}

}  // namespace ordal
