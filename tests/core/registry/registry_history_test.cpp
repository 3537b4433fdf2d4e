/*
 * Checks how an AgreementItem ages its numbers and, within each number, its keys, and how registry
 * lookups and the two Fill functions read those histories. SetCurrent drives it all: the value it
 * receives gets Age 0, and the values that were more recent than its former place move back by
 * one. The tests compare maps from value to Age instead of list positions, because a reused entry
 * stays at its place in the list. Each test builds its own items in memory, so the order of the
 * tests does not matter.
 */
#include <gtest/gtest.h>

#include <map>

#include "registry/agreement_number_record.h"
#include "registry/agreement_registry.h"
#include "registry/agreement_row.h"

namespace ordal {
namespace {

// Keying by number leaves the list order out of comparisons. Two entries with the same number
// would merge, the later one's Age winning, so tests that care about the count check
// Numbers.size() as well.
std::map<QByteArray, int> numberAges(const AgreementItem& item) {
  std::map<QByteArray, int> ages;
  for (const AgreementNumberRecord& n : item.Numbers) ages[n.Number] = n.Age;
  return ages;
}

// An unknown number gives an empty map, the same as a number without keys.
std::map<QByteArray, int> keyAges(const AgreementItem& item, const QByteArray& number) {
  std::map<QByteArray, int> ages;
  for (const AgreementNumberRecord& n : item.Numbers)
    if (n.Number == number)
      for (const AgreementKeyRecord& k : n.Keys) ages[k.Key] = k.Age;
  return ages;
}

// The ages of every history are exactly 0..n-1 and n is at most six.
void expectInvariants(const AgreementItem& item) {
  auto check = [](const QList<int>& ages) {
    ASSERT_LE(ages.size(), kHistoryDepth);
    QList<int> sorted = ages;
    // Once sorted, age i must sit at index i, which rules out gaps and repeats: {0, 2} and {0, 0}
    // both fail at index 1. An empty history passes.
    std::sort(sorted.begin(), sorted.end());
    for (int i = 0; i < sorted.size(); ++i) EXPECT_EQ(sorted[i], i);
  };
  QList<int> numbers;
  for (const AgreementNumberRecord& n : item.Numbers) {
    numbers.append(n.Age);
    QList<int> keys;
    for (const AgreementKeyRecord& k : n.Keys) keys.append(k.Age);
    // A failed ASSERT inside the lambda leaves that call only, so the remaining histories are
    // still checked.
    check(keys);
  }
  check(numbers);
}

TEST(CnvItem, FirstSetCurrentGivesOneNumberWithOneKey) {
  AgreementItem item;
  // QByteArray compares null and empty as equal, so this accepts either from an item without
  // numbers.
  EXPECT_EQ(item.CurrentNumber(), QByteArray());
  EXPECT_EQ(item.CurrentKey(), QByteArray());
  item.SetCurrent("A1", "k1");
  EXPECT_EQ(item.CurrentNumber(), "A1");
  EXPECT_EQ(item.CurrentKey(), "k1");
  ASSERT_EQ(item.Numbers.size(), 1);
  EXPECT_EQ(item.Numbers[0].Keys.size(), 1);
}

TEST(CnvItem, NewKeyForTheCurrentNumberPushesTheOldKeyBack) {
  AgreementRegistry list;
  AgreementItem& item = list.Add();
  item.Kind = kAgreementPayroll;
  item.SetCurrent("A1", "old");
  item.SetCurrent("A1", "new");
  EXPECT_EQ(item.CurrentNumber(), "A1");
  // A new key for the current number ages the key history only; the number stays a single entry at
  // 0.
  EXPECT_EQ(numberAges(item), (std::map<QByteArray, int>{{"A1", 0}}));
  EXPECT_EQ(keyAges(item, "A1"), (std::map<QByteArray, int>{{"new", 0}, {"old", 1}}));
  EXPECT_TRUE(list.HasKey("A1", "old"));
  EXPECT_TRUE(list.HasKey("A1", "new"));
  EXPECT_EQ(list.KeyOf("A1"), "new");
  // The same key again changes nothing.
  item.SetCurrent("A1", "new");
  EXPECT_EQ(keyAges(item, "A1"), (std::map<QByteArray, int>{{"new", 0}, {"old", 1}}));
}

TEST(CnvItem, SevenNumbersKeepTheLastSix) {
  AgreementRegistry list;
  AgreementItem& item = list.Add();
  const QByteArray numbers[] = {"N1", "N2", "N3", "N4", "N5", "N6", "N7"};
  for (const QByteArray& n : numbers) {
    // A key derived from its number makes a key left over in a reused entry show up under the
    // wrong number.
    item.SetCurrent(n, "k" + n);
    expectInvariants(item);
  }
  EXPECT_EQ(item.Numbers.size(), kHistoryDepth);
  EXPECT_EQ(numberAges(item),
            (std::map<QByteArray, int>{
                {"N7", 0}, {"N6", 1}, {"N5", 2}, {"N4", 3}, {"N3", 4}, {"N2", 5}}));
  EXPECT_FALSE(list.HasNumber("N1"));
  EXPECT_FALSE(list.HasKey("N1", "kN1"));
  EXPECT_TRUE(list.HasNumber("N2"));
  EXPECT_TRUE(list.HasKey("N2", "kN2"));
  // The seventh took the place of the oldest: the entry that held N1 now holds N7 with only
  // its own key.
  EXPECT_EQ(item.Numbers[0].Number, "N7");
  EXPECT_EQ(keyAges(item, "N7"), (std::map<QByteArray, int>{{"kN7", 0}}));
  // An eighth overwrites N2, the oldest now.
  item.SetCurrent("N8", "k");
  EXPECT_FALSE(list.HasNumber("N2"));
  // N3 had Age 4 after the seventh number, and the eighth moves it to 5, the last place.
  EXPECT_EQ(numberAges(item).at("N3"), 5);
}

TEST(CnvItem, SevenKeysKeepTheLastSix) {
  AgreementItem item;
  for (int i = 1; i <= 7; ++i) item.SetCurrent("A", "k" + QByteArray::number(i));
  expectInvariants(item);
  const auto ages = keyAges(item, "A");
  EXPECT_EQ(ages.size(), 6u);
  EXPECT_EQ(ages.count("k1"), 0u);
  EXPECT_EQ(ages.at("k7"), 0);
  // Seven keys went in, so k2 has five newer ones, k3 to k7, and is the oldest left.
  EXPECT_EQ(ages.at("k2"), 5);
}

TEST(CnvItem, FormerNumberOfAgeThreeMadeCurrentAgain) {
  AgreementItem item;
  for (const char* n : {"N1", "N2", "N3", "N4", "N5", "N6"}) item.SetCurrent(n, "k");
  ASSERT_EQ(numberAges(item).at("N3"), 3);
  item.SetCurrent("N3", "k");
  // Only the numbers newer than N3 move: N6, N5 and N4 go from 0, 1, 2 to 1, 2, 3, filling the gap
  // at 3. N2 and N1 were older already and keep 4 and 5.
  EXPECT_EQ(numberAges(item),
            (std::map<QByteArray, int>{
                {"N3", 0}, {"N6", 1}, {"N5", 2}, {"N4", 3}, {"N2", 4}, {"N1", 5}}));
  expectInvariants(item);
  EXPECT_EQ(item.CurrentNumber(), "N3");
}

TEST(CnvItem, FormerNumberTakesItsOwnKeyHistory) {
  AgreementItem item;
  item.SetCurrent("A", "ka1");
  item.SetCurrent("B", "kb1");
  item.SetCurrent("A", "ka2");  // A again, with a new key
  EXPECT_EQ(item.CurrentNumber(), "A");
  EXPECT_EQ(item.CurrentKey(), "ka2");
  EXPECT_EQ(keyAges(item, "A"), (std::map<QByteArray, int>{{"ka2", 0}, {"ka1", 1}}));
  // Key ages count within their own number, so kb1 stays at 0 although B itself is now a former
  // number.
  EXPECT_EQ(keyAges(item, "B"), (std::map<QByteArray, int>{{"kb1", 0}}));
  item.SetCurrent("A", "ka1");  // a former key of A becomes current again
  EXPECT_EQ(keyAges(item, "A"), (std::map<QByteArray, int>{{"ka1", 0}, {"ka2", 1}}));
}

TEST(CnvItem, ComparisonsAreExact) {
  AgreementRegistry list;
  AgreementItem& item = list.Add();
  item.SetCurrent("abc", "Key");
  item.SetCurrent("ABC", "key");
  EXPECT_EQ(item.Numbers.size(), 2);
  EXPECT_TRUE(list.HasKey("ABC", "key"));
  EXPECT_FALSE(list.HasKey("ABC", "Key"));
  // "abc" is a former number here, so a lookup that ignored case would wrongly find the item
  // through its current number "ABC".
  EXPECT_EQ(list.FindByNumber("abc"), nullptr);
  EXPECT_EQ(list.FindByNumber("ABC"), &item);
}

TEST(CnvList, FindByNumberSeesCurrentNumbersOnlyWhileHasNumberSeesTheHistory) {
  AgreementRegistry list;
  AgreementItem& first = list.Add();
  first.Description = "first";
  first.SetCurrent("OLD", "k1");
  first.SetCurrent("NEW", "k2");
  // The reference to the first item is compared by address further down, so adding another item
  // must not move it.
  AgreementItem& second = list.Add();
  second.Description = "second";
  second.SetCurrent("OTHER", "k3");

  EXPECT_EQ(list.FindByNumber("OLD"), nullptr);
  EXPECT_TRUE(list.HasNumber("OLD"));
  EXPECT_TRUE(list.HasKey("OLD", "k1"));
  EXPECT_FALSE(list.HasKey("OLD", "k2"));  // k2 was only used with NEW
  EXPECT_EQ(list.DescriptionOf("OLD"), QByteArray());
  EXPECT_EQ(list.KeyOf("OLD"), QByteArray());

  EXPECT_EQ(list.FindByNumber("NEW"), &first);
  EXPECT_EQ(list.DescriptionOf("NEW"), "first");
  EXPECT_EQ(list.KeyOf("NEW"), "k2");
  EXPECT_EQ(list.FindByNumber("OTHER"), &second);
  EXPECT_FALSE(list.HasNumber("MISSING"));
  EXPECT_FALSE(list.HasKey("MISSING", "k1"));
}

TEST(CnvList, DeleteForgetsTheWholeHistory) {
  AgreementRegistry list;
  list.Add().SetCurrent("A", "ka");
  AgreementItem& b = list.Add();
  b.SetCurrent("B0", "kb0");
  b.SetCurrent("B", "kb");
  // The index counts from zero, so this removes the second item with both of its numbers. The
  // reference b is not used after this.
  list.Delete(1);
  EXPECT_EQ(list.Count(), 1);
  EXPECT_FALSE(list.HasNumber("B0"));
  EXPECT_FALSE(list.HasNumber("B"));
  EXPECT_TRUE(list.HasNumber("A"));
}

TEST(CnvList, FillOperationsListOnlyTheirKindInRegistryOrder) {
  AgreementRegistry list;
  struct {
    uint8_t kind;
    const char* number;
    const char* description;
    const char* key;
  } agreements[] = {{1, "P1", "payroll one", "abc"},
                    {2, "W1", "withholding", "12345678"},
                    {1, "P2", "payroll two", ""}};
  for (const auto& a : agreements) {
    AgreementItem& item = list.Add();
    item.Kind = a.kind;
    item.Description = a.description;
    // The former number and key must not turn up in the lists below, which show current values.
    item.SetCurrent("former", "x");
    item.SetCurrent(a.number, a.key);
  }
  EXPECT_EQ(FillNumberBox(list, 1), (QStringList{"P1", "P2"}));
  EXPECT_EQ(FillNumberBox(list, 2), (QStringList{"W1"}));
  EXPECT_EQ(FillNumberBox(list, 3), QStringList());
  // The third field has one asterisk for each character of the key, so "abc" gives three. P2's
  // current key is empty, and both key fields stay empty instead of falling back to the former
  // "x".
  EXPECT_EQ(FillAgreementList(list, 1), (QList<AgreementRow>{{"P1", "payroll one", "***", "abc"},
                                                             {"P2", "payroll two", "", ""}}));
  EXPECT_EQ(FillAgreementList(list, 2),
            (QList<AgreementRow>{{"W1", "withholding", "********", "12345678"}}));
}

}  // namespace
}  // namespace ordal
