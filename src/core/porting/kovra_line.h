#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

namespace ordal {

// The values of a bar-separated Kovra line. Blanks and control characters before a value are
// skipped; an unquoted value ends at a bar, a blank or a control character; a quoted value runs
// to its closing quote (a doubled quote stands for one); two bars give an empty value and a
// bar at the end a final empty one. A GBK character is never cut: its trail byte may be a bar.
QList<QByteArray> SplitKovraLine(QByteArrayView line);

// The line of the values joined by bars; a value holding a blank, a control character, a
// quote or a bar goes in quotes with its inner quotes doubled.
QByteArray JoinKovraLine(const QList<QByteArray>& values);

}  // namespace ordal
