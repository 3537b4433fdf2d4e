// The appending forms of the table's and the amount's texts feed the exports: each must give
// the bytes of the form that builds a string, for every kind of value.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "records/currency.h"
#include "records/layouts.h"
#include "records/record_table.h"
#include "text/gbk.h"

namespace ordal {
namespace {

TEST(AppendedText, AmountsWithTwoDecimalsAsToFixed2) {
  // The fixed values cluster around small steps such as 49/50 and 4999/5000, then go to the ends
  // of the type. INT64_MIN has no positive counterpart in 64 bits, so code that negates before
  // printing would overflow there.
  std::vector<int64_t> raws = {
      0,          1,      49,      50,     99,        100,           -1,       -49,
      -50,        -51,    4999,    5000,   -5000,     10000,         -10000,   123456789,
      -123456789, 995000, -995000, 999950, INT64_MAX, INT64_MIN + 1, INT64_MIN};
  std::mt19937_64 rng(11);
  for (int i = 0; i < 20000; ++i) {
    const int digits = int(rng() % 19);
    int64_t v = int64_t(rng() % 1000000000000000000ULL);
    // Dividing 18 - digits times leaves v below 10 to the power of digits: with digits 3 the loop
    // runs 15 times and v ends below 1000. Undivided draws would nearly all have 17 or 18 digits
    // and leave small amounts untested.
    for (int d = 18; d > digits; --d) v /= 10;
    raws.push_back(rng() % 2 ? -v : v);
  }
  for (const int64_t raw : raws) {
    QByteArray out = "x";
    Currency::FromRaw(raw).AppendFixed2(out);
    ASSERT_EQ(out, "x" + Currency::FromRaw(raw).ToFixed2().toLatin1()) << raw;
  }
}

TEST(AppendedText, TableValuesAsTextAt) {
  RecordTable table;
  {
    FieldDef def;
    def.name = "xText";
    def.type = FieldType::Text;
    def.size = 10;
    table.AddField(def);
  }
  {
    FieldDef def;
    def.name = "xAmt";
    def.type = FieldType::Currency;
    def.size = 0;
    table.AddField(def);
  }
  {
    FieldDef def;
    def.name = "xNum";
    def.type = FieldType::Integer;
    def.size = 0;
    table.AddField(def);
  }
  table.Open();
  const QByteArray name = ToGbk(QString::fromUtf8("张三"));
  table.Append();
  table.SetAsText(0, name);
  table.SetAsText(1, "-12.5");
  table.SetAsText(2, "42");
  table.Post();
  table.Append();  // every value null
  table.Post();
  table.Append();
  // An empty text and a zero, with the number left unset, stand beside the all-null record before
  // them, so written and missing values are both compared.
  table.SetAsText(0, "");
  table.SetAsText(1, "0");
  table.Post();
  // Row and field run one step outside the table at both ends, where the two forms must agree as
  // well. The leading "|" must survive, so overwriting instead of appending fails.
  for (int row = -1; row <= table.RecordCount(); ++row) {
    for (int field = -1; field <= table.FieldCount(); ++field) {
      QByteArray out = "|";
      table.AppendTextAt(row, field, out);
      EXPECT_EQ(out, "|" + table.TextAt(row, field)) << row << " " << field;
    }
  }
  // The loop compares two forms with each other and would pass if both were wrong; this pins the
  // stored bytes themselves.
  QByteArray out;
  table.AppendTextAt(0, 0, out);
  EXPECT_EQ(out, name);
}

// The views of a row give every text's stored bytes, whatever stands null around it, and
// leave the other fields' entries alone.
TEST(AppendedText, TextViewsOfARowAsTextAt) {
  RecordTable table;
  const FieldType types[] = {FieldType::Text,    FieldType::Currency, FieldType::Text,
                             FieldType::Integer, FieldType::Text,     FieldType::Text};
  for (const FieldType type : types) {
    FieldDef def;
    def.name = "f" + QByteArray::number(table.FieldCount());
    def.type = type;
    def.size = type == FieldType::Text ? 300 : 0;  // lengths of two bytes
    table.AddField(def);
  }
  table.Open();
  std::mt19937 rng(5);
  for (int i = 0; i < 200; ++i) {
    table.Append();
    for (int f = 0; f < table.FieldCount(); ++f) {
      if (rng() % 3 == 0) continue;
      if (types[f] == FieldType::Text)
        table.SetAsText(f, QByteArray(int(rng() % 290), char('a' + rng() % 26)));
      else
        table.SetAsText(f, QByteArray::number(int(rng() % 100000) - 50000));
    }
    table.Post();
  }
  table.SetIndex(IndexDef{"ByText", {IndexKey{2, false}}});
  // Compared by address below for the fields that are not text, so that merely equal contents do
  // not count as left alone.
  const QByteArrayView untouched("-");
  for (int row = -1; row <= table.RecordCount(); ++row) {
    std::vector<QByteArrayView> views(size_t(table.FieldCount()), untouched);
    table.TextViewsAt(row, views);
    for (int f = 0; f < table.FieldCount(); ++f) {
      if (types[f] == FieldType::Text)
        EXPECT_EQ(views[size_t(f)], table.TextAt(row, f)) << row << " " << f;
      else
        EXPECT_EQ(views[size_t(f)].data(), untouched.data()) << row << " " << f;
    }
  }
}

}  // namespace
}  // namespace ordal
