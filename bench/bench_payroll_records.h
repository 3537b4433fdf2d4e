/*
 * Fills a payroll table from a seeded generator. The layout is defined first, since the loop then
 * addresses the fields by position, 0 to 6, and the word lists are converted to GBK once so that
 * the loop only joins ready bytes. All draws come from one sequence, so adding or removing a rng()
 * call changes the values after it.
 */
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <random>

#include "records/layouts.h"
#include "records/record_table.h"
#include "text/gbk.h"

namespace ordal {

// `count` payroll records of realistic names, accounts and amounts, the same on every run, so
// that the benchmarks of opening, saving and text files measure the same data.
inline void FillBenchPayroll(RecordTable& table, int count) {
  static const char* const family[] = {"王", "李", "张", "刘", "陈", "杨", "黄", "赵", "周", "吴",
                                       "徐", "孙", "马", "朱", "胡", "郭", "何", "林", "罗", "高"};
  static const char* const given[] = {"伟", "芳", "娜", "秀英", "敏", "静", "丽", "强", "磊",
                                      "军", "洋", "勇", "艳",   "杰", "娟", "涛", "明", "超"};
  QList<QByteArray> families, givens;
  for (const char* f : family) families.append(ToGbk(QString::fromUtf8(f)));
  for (const char* g : given) givens.append(ToGbk(QString::fromUtf8(g)));
  const QByteArray salary = ToGbk(QStringLiteral("工资"));
  const QByteArray bonus = ToGbk(QStringLiteral("年终奖金"));
  const QByteArray bank = ToGbk(QStringLiteral("中国建设银行深圳分行"));
  const QByteArray city = ToGbk(QStringLiteral("广东深圳"));
  std::mt19937 rng(20261231);
  DefineLaiPanTable(table);
  for (int i = 0; i < count; ++i) {
    table.Append();
    QByteArray name = families[int(rng() % families.size())] + givens[int(rng() % givens.size())];
    if (rng() % 3 == 0) name += givens[int(rng() % givens.size())];
    table.SetAsText(0, name);
    // Always 19 digits: a 32-bit draw added to 1000000000000 reaches at most 1004294967295, still
    // 13 digits after the six of the prefix.
    table.SetAsText(1, "622588" + QByteArray::number(qulonglong(1000000000000ULL + rng())));
    // From 1000.00 to 30999.99; the padding turns 7 cents into .07 rather than .7.
    table.SetAsText(2, QByteArray::number(1000 + rng() % 30000) + "." +
                           QByteArray::number(rng() % 100).rightJustified(2, '0'));
    table.SetAsText(3, "R" + QByteArray::number(i).rightJustified(8, '0'));
    table.SetAsText(4, rng() % 10 == 0 ? bonus : salary);
    // About one record in eight carries a bank and a city; the others leave both fields unset.
    if (rng() % 8 == 0) {
      table.SetAsText(5, bank);
      table.SetAsText(6, city);
    }
    table.Post();
  }
}

}  // namespace ordal
