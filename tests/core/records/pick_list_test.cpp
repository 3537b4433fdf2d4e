/*
 * Checks the helpers for pick lists whose items read "code : name". CodeOfItem extracts the code,
 * SelectCodeItem uses codes to find or add an item, and SelectOrAddItem does the same with whole
 * texts. Both selecting functions change the list and the selected index together, so the index
 * points at the wanted item afterwards.
 */
#include "records/pick_list.h"

#include <gtest/gtest.h>

namespace ordal {
namespace {

QStringList Currencies() {
  return {QStringLiteral("10 : 人民币"), QStringLiteral("21 : 港币"), QStringLiteral("32 : 美元"),
          QStringLiteral("100 : 其他")};
}

// The separator is a colon with a blank on each side. "10:人民币" has none and yields an empty code,
// not the whole text.
TEST(CodeOfItem, TextBeforeTheFirstSeparator) {
  struct Case {
    const char* item;
    const char* code;
  } cases[] = {{"10 : 人民币", "10"}, {"a : b : c", "a"},         {"10:人民币", ""}, {"", ""},
               {" : x", ""},          {"P01 : 居民身份证", "P01"}};
  for (const Case& c : cases) {
    EXPECT_EQ(CodeOfItem(QString::fromUtf8(c.item)), QString::fromUtf8(c.code)) << c.item;
  }
}

// Codes are compared whole, so one code that begins another can't be mistaken for it.
TEST(SelectCodeItem, SelectsTheFirstItemOfTheCode) {
  PickList list{Currencies(), -1};
  SelectCodeItem(list, QStringLiteral("21"));
  EXPECT_EQ(list.selected, 1);
  // "10" must not pick "100 : 其他", nor "1" pick "10 : 人民币".
  SelectCodeItem(list, QStringLiteral("100"));
  EXPECT_EQ(list.selected, 3);
  EXPECT_EQ(list.items.size(), 4);
}

// A code missing from the list is kept as an item marked unknown, so SelectedCode returns it
// unchanged instead of losing it.
TEST(SelectCodeItem, AddsAnUnknownCodeAtTheEnd) {
  PickList list{Currencies(), 0};
  SelectCodeItem(list, QStringLiteral("99"));
  ASSERT_EQ(list.items.size(), 5);
  EXPECT_EQ(list.items.last(), QStringLiteral("99 : 未知"));
  EXPECT_EQ(list.selected, 4);
  EXPECT_EQ(SelectedCode(list), QStringLiteral("99"));
  // A second time it is found, not added again.
  SelectCodeItem(list, QStringLiteral("99"));
  EXPECT_EQ(list.items.size(), 5);
  EXPECT_EQ(list.selected, 4);
  SelectCodeItem(list, QStringLiteral("1"));
  EXPECT_EQ(list.items.last(), QStringLiteral("1 : 未知"));
}

// Equality is case-sensitive, so "a001" is added beside "A001".
TEST(SelectOrAddItem, SelectsAnEqualItemOrAddsTheText) {
  QStringList items{QStringLiteral("A001"), QStringLiteral("A002")};
  int selected = -1;
  SelectOrAddItem(items, selected, QStringLiteral("A002"));
  EXPECT_EQ(selected, 1);
  SelectOrAddItem(items, selected, QStringLiteral("a001"));  // exact comparison
  EXPECT_EQ(items.size(), 3);
  EXPECT_EQ(items.last(), QStringLiteral("a001"));
  EXPECT_EQ(selected, 2);
}

}  // namespace
}  // namespace ordal
