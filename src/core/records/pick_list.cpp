/*
 * Selects a pick-list item by its code or whole text, adding the item when none matches, so either
 * call leaves a valid selection.
 */
#include "records/pick_list.h"

namespace ordal {

QString CodeOfItem(const QString& item) {
  const qsizetype at = item.indexOf(kItemSeparator);
  return at < 0 ? QString() : item.left(at);
}

void SelectCodeItem(QStringList& items, int& selected, const QString& code) {
  // With the separator in the prefix, code "1" does not match "10 : 人民币".
  const QString prefix = code + kItemSeparator;
  for (qsizetype i = 0; i < items.size(); ++i) {
    if (items[i].startsWith(prefix)) {
      selected = int(i);
      return;
    }
  }
  items.append(prefix + QStringLiteral("未知"));
  selected = int(items.size() - 1);
}

void SelectOrAddItem(QStringList& items, int& selected, const QString& text) {
  const qsizetype at = items.indexOf(text);
  if (at >= 0) {
    selected = int(at);
    return;
  }
  items.append(text);
  selected = int(items.size() - 1);
}

}  // namespace ordal
