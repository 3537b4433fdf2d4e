/*
 * Keeps the number history of an agreement, and within each number its own key history, ordered by
 * age and not by position. Age 0 marks the current entry, which CurrentNumber and CurrentKey
 * search for; both return an empty string when there is none. SetCurrent changes the ages through
 * makeCurrent, first for the number and then for the key under it.
 */
#include "registry/agreement_item.h"
#include "registry/agreement_number_record.h"

#include <utility>

namespace ordal {

namespace {

// The most-recently-used rule shared by the number and the key histories: returns the entry
// that now holds `value` at age 0, and whether it is new to the history.
template <typename Rec, typename ValueOf>
std::pair<Rec*, bool> makeCurrent(QList<Rec>& entries, const GbkString& value, ValueOf valueOf) {
  qsizetype match = -1, oldest = -1;
  for (qsizetype i = 0; i < entries.size(); ++i) {
    if (valueOf(entries[i]) == value) {
      match = i;
      break;
    }
    // Only a full history has an entry of age 5; without one, the new value is appended.
    if (entries[i].Age == kHistoryDepth - 1) oldest = i;
  }
  if (match >= 0) {
    const int32_t age = entries[match].Age;
    if (age != 0) {
      // Only younger entries age: with ages 0, 1, 2, 3 and a match at 2, they become 1, 2, 0, 3.
      for (Rec& e : entries)
        if (e.Age < age) ++e.Age;
      entries[match].Age = 0;
    }
    return {&entries[match], false};
  }
  for (qsizetype i = 0; i < entries.size(); ++i)
    if (i != oldest) ++entries[i].Age;
  if (oldest < 0) {
    entries.append(Rec{});
    oldest = entries.size() - 1;
  }
  entries[oldest].Age = 0;
  return {&entries[oldest], true};
}

}  // namespace

GbkString AgreementItem::CurrentNumber() const {
  for (const AgreementNumberRecord& n : Numbers)
    if (n.Age == 0) return n.Number;
  return {};
}

GbkString AgreementItem::CurrentKey() const {
  for (const AgreementNumberRecord& n : Numbers) {
    if (n.Age != 0) continue;
    for (const AgreementKeyRecord& k : n.Keys)
      if (k.Age == 0) return k.Key;
    return {};
  }
  return {};
}

void AgreementItem::SetCurrent(const GbkString& number, const GbkString& key) {
  auto [entry, isNew] = makeCurrent(
      Numbers, number, [](const AgreementNumberRecord& n) -> const GbkString& { return n.Number; });
  if (isNew) {
    entry->Number = number;
    // Replaces the whole key list, so a reused slot does not pass the displaced number's keys on
    // to the new one.
    entry->Keys = {AgreementKeyRecord{key, 0}};
    return;
  }
  auto [keyEntry, keyIsNew] = makeCurrent(
      entry->Keys, key, [](const AgreementKeyRecord& k) -> const GbkString& { return k.Key; });
  if (keyIsNew) keyEntry->Key = key;
}

}  // namespace ordal
