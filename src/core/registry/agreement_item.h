#pragma once

#include <QList>

#include <cstdint>

#include "registry/agreement_number_record.h"
#include "text/gbk.h"

namespace ordal {

// Agreement kinds of the registry (not the file kinds of the data files).
constexpr uint8_t kAgreementPayroll = 1;
constexpr uint8_t kAgreementWithholding = 2;
// Each number history and each key history is a most-recently-used list of this length.
constexpr int kHistoryDepth = 6;

// One agreement with its number and key histories.
class AgreementItem {
 public:
  uint8_t Kind = 0;  // kAgreementPayroll or kAgreementWithholding
  GbkString Description;
  QList<AgreementNumberRecord> Numbers;

  GbkString CurrentNumber() const;
  GbkString CurrentKey() const;
  // Makes the pair current; a value new to its history takes the place of the oldest once
  // the history is full.
  void SetCurrent(const GbkString& number, const GbkString& key);
};

}  // namespace ordal
