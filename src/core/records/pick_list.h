#pragma once

#include <QString>
#include <QStringList>

namespace ordal {

// Many pick lists show items made of a code, " : " and a name ("10 : 人民币"); the value stored
// is the code alone. The items are what a person sees, so they are Unicode texts.
inline constexpr QLatin1String kItemSeparator(" : ");

// A pick list without its widget: the item texts and the selected index (-1 for none).
struct PickList {
  QStringList items;
  int selected = -1;

  QString SelectedText() const {
    return selected >= 0 && selected < items.size() ? items[selected] : QString();
  }
};

// The text before the first " : "; empty when the text holds none (nothing chosen).
QString CodeOfItem(const QString& item);
// Selects the first item that begins with the code and " : "; when there is none, adds the
// item code + " : 未知" at the end and selects it.
void SelectCodeItem(QStringList& items, int& selected, const QString& code);
// Selects the item equal to the text; when there is none, adds the text at the end and
// selects it.
void SelectOrAddItem(QStringList& items, int& selected, const QString& text);

inline QString SelectedCode(const PickList& list) { return CodeOfItem(list.SelectedText()); }
inline void SelectCodeItem(PickList& list, const QString& code) {
  SelectCodeItem(list.items, list.selected, code);
}
inline void SelectOrAddItem(PickList& list, const QString& text) {
  SelectOrAddItem(list.items, list.selected, text);
}

}  // namespace ordal
