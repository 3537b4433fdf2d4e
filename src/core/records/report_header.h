#pragma once

#include <QString>

namespace ordal {

// The header values a report prints in its title band, as the document window shows them.
struct ReportHeader {
  QString title{};             // the page header's title
  QString agreementNumber{};   // 协议号
  QString description{};       // 协议说明
  QString currencyItem{};      // "10 : 人民币"
  QString period{};            // yyyy/mm
  QString batchDescription{};  // 公共摘要
  QString batchNumber{};       // 批次
  QString openingDate{};       // yyyy/mm/dd
  QString openingBranch{};     // 开户网点
};

}  // namespace ordal
