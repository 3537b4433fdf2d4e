#include "widgets/app_font.h"

#include <QStringList>

namespace ordal {

namespace {

const QStringList& CjkFallbacks() {
  static const QStringList families = {QStringLiteral("WenQuanYi Micro Hei"),
                                       QStringLiteral("Microsoft YaHei"), QStringLiteral("SimSun"),
                                       QStringLiteral("Noto Sans CJK SC"),
                                       QStringLiteral("Source Han Sans SC")};
  return families;
}

}  // namespace

QFont ApplicationFont() {
  QFont font;
  font.setFamilies(QStringList{QStringLiteral("Arial")} + CjkFallbacks());
  font.setPointSize(9);
  return font;
}

QFont HeadingFont() {
  QFont font;
  font.setFamilies(QStringList{QStringLiteral("楷体_GB2312"), QStringLiteral("KaiTi"),
                               QStringLiteral("AR PL UKai CN")} +
                   CjkFallbacks());
  font.setPixelSize(21);
  font.setBold(true);
  return font;
}

}  // namespace ordal
