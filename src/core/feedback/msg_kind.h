#pragma once

#include <QString>

namespace ordal {

// The four message-box kinds with their captions: 信息, 确认, 注意, 错误.
enum class MsgKind { Information = 0, Question = 1, Warning = 2, Error = 3 };

QString CaptionOf(MsgKind kind);

}  // namespace ordal
