/*
 * Exercises a RecordTable through its public calls, on a four-field table that the fixture opens
 * anew for each test. Values are set on a pending record between Append or Edit and Post, and are
 * then read back by row from the stored records. Rows follow the index when one is set, while the
 * natural order stays underneath and returns with ClearIndex. Building on that, the tests go on to
 * sorting, searching, the notifications observers receive, repeated rewriting of the storage and
 * copying between tables.
 */
#include "records/record_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "text/conversion_error.h"
#include "text/gbk.h"
#include "text/ordal_error.h"

namespace ordal {
namespace {

enum { kName, kAmount, kCount, kAccount };

// A small table of every field type: name text(6), amount, count, account text(10).
class RecordTableTest : public ::testing::Test {
 protected:
  // Field definitions come before Open(). The format of the amount shapes only the display text:
  // 1234.5 is shown as 1,234.50 while TextAt() gives 1234.5.
  void SetUp() override {
    table.AddField({"Name", FieldType::Text, 6, {}, 10, {}});
    table.AddField({"Amount", FieldType::Currency, 0, {}, 10, QStringLiteral("#,##0.00")});
    table.AddField({"Count", FieldType::Integer, 0, {}, 10, {}});
    table.AddField({"Account", FieldType::Text, 10, {}, 10, {}});
    table.Open();
  }

  // Appends a record; a null pointer leaves the field null.
  void add(const char* name, const char* amount, const char* count = nullptr,
           const char* account = nullptr) {
    table.Append();
    if (name) table.SetAsText(kName, name);
    if (amount) table.SetAsText(kAmount, amount);
    if (count) table.SetAsText(kCount, count);
    if (account) table.SetAsText(kAccount, account);
    table.Post();
  }

  // Reads rows in the current order, so the result shows an index at work. Null and empty texts
  // look the same here.
  std::vector<std::string> column(int field) const {
    std::vector<std::string> out;
    out.reserve(size_t(table.RecordCount()));
    for (int row = 0; row < table.RecordCount(); ++row)
      out.push_back(table.TextAt(row, field).toStdString());
    return out;
  }

  RecordTable table;
};

using Texts = std::vector<std::string>;

TEST_F(RecordTableTest, AppendPostStoresTypedValuesAndNullDiffersFromEmpty) {
  add("ab", "1234.5", "-7", "");
  add(nullptr, nullptr, nullptr, nullptr);
  ASSERT_EQ(table.RecordCount(), 2);
  // Record numbers start at 1, rows at 0: the second record, row 1, is current after its Post().
  EXPECT_EQ(table.RecNo(), 2);

  EXPECT_EQ(table.TextAt(0, kName), "ab");
  // The raw amount counts ten-thousandths: 1234.5 * 10000 = 12345000.
  EXPECT_EQ(table.CurrencyAt(0, kAmount).raw(), 12345000);
  EXPECT_EQ(table.TextAt(0, kAmount), "1234.5");
  EXPECT_EQ(table.DisplayTextAt(0, kAmount), QStringLiteral("1,234.50"));
  EXPECT_EQ(table.IntegerAt(0, kCount), -7);
  EXPECT_FALSE(table.IsNullAt(0, kAccount));  // empty, not null
  EXPECT_TRUE(table.TextAt(0, kAccount).isEmpty());

  for (int f : {kName, kAmount, kCount, kAccount}) EXPECT_TRUE(table.IsNullAt(1, f)) << f;
  EXPECT_EQ(table.CurrencyAt(1, kAmount).raw(), 0);
  // A null amount reads as 0 but displays as nothing, not as 0.00.
  EXPECT_EQ(table.DisplayTextAt(1, kAmount), QString());

  table.First();
  EXPECT_EQ(table.AsText(kName), "ab");
  EXPECT_EQ(table.AsCurrency(kAmount).raw(), 12345000);
  EXPECT_EQ(table.AsInteger(kCount), -7);
}

TEST_F(RecordTableTest, EmptyTextStoresNullForNumbers) {
  table.Append();
  table.SetAsText(kAmount, "5");
  // For a number an empty text means null and wipes the 5 set before; for a text it is a value.
  table.SetAsText(kAmount, "");
  table.SetAsText(kCount, "");
  table.SetAsText(kName, "");
  EXPECT_TRUE(table.IsNull(kAmount));
  EXPECT_TRUE(table.IsNull(kCount));
  EXPECT_FALSE(table.IsNull(kName));
  table.Post();
  EXPECT_TRUE(table.IsNullAt(0, kAmount));
  EXPECT_FALSE(table.IsNullAt(0, kName));
}

TEST_F(RecordTableTest, TextIsCutToTheFieldSizeAtACharacterBoundary) {
  const GbkString zhang = ToGbk(QStringLiteral("张"));
  table.Append();
  table.SetAsText(kName, "a" + zhang + zhang + zhang);  // 7 bytes, the last character split
  // The limit of 6 bytes falls inside the third two-byte character, so that one is dropped whole:
  // 1 + 2 + 2 = 5 bytes stay.
  EXPECT_EQ(table.AsText(kName), "a" + zhang + zhang);
  table.SetAsText(kName, "abcdefgh");
  EXPECT_EQ(table.AsText(kName), "abcdef");
}

TEST_F(RecordTableTest, BadNumbersThrowNamingTheValueAndChangeNothing) {
  table.Append();
  table.SetAsText(kAmount, "3");
  table.SetAsText(kCount, "4");
  // A thousands separator is refused even though the display text has one, a lone space does not
  // pass for an empty text, and 99999999999 is beyond 32 bits.
  struct Case {
    int field;
    const char* text;
  } cases[] = {{kAmount, "12a"}, {kAmount, "1,000"}, {kAmount, " "},         {kCount, "1.5"},
               {kCount, "x"},    {kCount, "-"},      {kCount, "99999999999"}};
  for (const Case& c : cases) {
    try {
      table.SetAsText(c.field, c.text);
      ADD_FAILURE() << c.text;
    } catch (const ConversionError& e) {
      EXPECT_TRUE(e.message().contains(QString::fromLatin1(c.text))) << c.text;
    }
  }
  EXPECT_EQ(table.AsText(kAmount), "3");
  EXPECT_EQ(table.AsText(kCount), "4");
  try {
    table.SetAsText(kCount, "7x");
  } catch (const ConversionError& e) {
    EXPECT_EQ(e.message(), QStringLiteral("“7x”不是有效的整数."));
  }
  // Spaces around a number are allowed, and this is the lowest 32-bit value. The next line writes
  // it as a subtraction because 2147483648 alone does not fit a 32-bit int.
  table.SetAsText(kCount, " -2147483648 ");
  EXPECT_EQ(table.AsInteger(kCount), -2147483647 - 1);
}

TEST_F(RecordTableTest, SettingValuesOutsideEditOrInsertThrows) {
  add("a", "1");
  // Post() has returned the table to browsing, where no record is open for writing.
  EXPECT_THROW(table.SetAsText(kName, "b"), OrdalError);
  EXPECT_EQ(table.TextAt(0, kName), "a");
}

// A value of any length is quoted by its first 60 characters.
TEST_F(RecordTableTest, BadNumbersQuoteALongValueCut) {
  const QByteArray digits(1000000, '9');
  const GbkString zhang = ToGbk(QStringLiteral("张"));
  // The limit counts characters, not bytes: 61 two-byte characters are cut to 60 and an ellipsis,
  // while 60 of them, 120 bytes, are quoted whole without one.
  struct Case {
    int field;
    QByteArray text;
    QString quoted;
    const char* message;
  } cases[] = {
      {kAmount, digits + "x", QString(60, u'9') + QChar(0x2026), "“%1”不是有效的金额."},
      {kCount, digits, QString(60, u'9') + QChar(0x2026), "“%1”不是有效的整数."},
      {kAmount, zhang.repeated(61), QString(60, QChar(0x5F20)) + QChar(0x2026),
       "“%1”不是有效的金额."},
      {kAmount, zhang.repeated(60), QString(60, QChar(0x5F20)), "“%1”不是有效的金额."},
      {kCount, QByteArray(60, 'x'), QString(60, u'x'), "“%1”不是有效的整数."},
  };
  table.Append();
  for (const Case& c : cases) {
    try {
      table.SetAsText(c.field, c.text);
      ADD_FAILURE() << c.text.size();
    } catch (const ConversionError& e) {
      EXPECT_EQ(e.message(), QString::fromUtf8(c.message).arg(c.quoted)) << c.text.size();
    }
  }
}

TEST_F(RecordTableTest, CancelDropsTheInsertAndTheEdit) {
  add("a", "1");
  table.Append();
  table.SetAsText(kName, "b");
  table.Cancel();
  EXPECT_EQ(table.RecordCount(), 1);
  table.Edit();
  EXPECT_EQ(table.State(), TableState::Edit);
  // AsText() reads the pending record while one is open, TextAt() the stored one.
  EXPECT_EQ(table.AsText(kName), "a");
  table.SetAsText(kName, "z");
  EXPECT_EQ(table.TextAt(0, kName), "a");  // the stored record is untouched until Post
  table.Cancel();
  EXPECT_EQ(table.TextAt(0, kName), "a");
  EXPECT_EQ(table.State(), TableState::Browse);
}

TEST_F(RecordTableTest, EditPostReplacesTheCurrentRecord) {
  add("a", "1", "1", "x");
  add("b", "2", "2", "y");
  table.First();
  table.Edit();
  table.SetAsText(kName, "aa");
  table.SetNull(kAccount);
  table.Post();
  EXPECT_EQ(column(kName), (Texts{"aa", "b"}));
  EXPECT_TRUE(table.IsNullAt(0, kAccount));
  EXPECT_EQ(table.TextAt(0, kAmount), "1");
  EXPECT_EQ(table.CurrentRow(), 0);
}

TEST_F(RecordTableTest, NavigationAndEof) {
  EXPECT_TRUE(table.Eof());
  EXPECT_EQ(table.CurrentRow(), -1);
  for (const char* n : {"a", "b", "c"}) add(n, "1");
  std::vector<std::string> seen;
  for (table.First(); !table.Eof(); table.Next()) seen.push_back(table.AsText(kName).toStdString());
  EXPECT_EQ(seen, (Texts{"a", "b", "c"}));
  // Next() on the last record sets the end state but stays on row 2, so Prior() goes to b, record
  // number 2, not to c.
  EXPECT_EQ(table.CurrentRow(), 2);
  table.Prior();
  EXPECT_EQ(table.RecNo(), 2);
  table.MoveTo(99);
  // A row out of range goes to the nearest end: 99 to 2, and -5 to 0.
  EXPECT_EQ(table.CurrentRow(), 2);
  table.MoveTo(-5);
  EXPECT_EQ(table.CurrentRow(), 0);
}

TEST_F(RecordTableTest, DeleteMakesTheNextOrLastCurrent) {
  for (const char* n : {"a", "b", "c"}) add(n, "1");
  table.MoveTo(1);
  table.Delete();
  EXPECT_EQ(column(kName), (Texts{"a", "c"}));
  // c has moved up into row 1. Deleting it leaves no row after it, so a, the last one left,
  // becomes current, and after that none: -1.
  EXPECT_EQ(table.AsText(kName), "c");
  table.Delete();
  EXPECT_EQ(table.AsText(kName), "a");
  table.Delete();
  EXPECT_TRUE(table.IsEmpty());
  EXPECT_EQ(table.CurrentRow(), -1);
  EXPECT_TRUE(table.Eof());
}

TEST_F(RecordTableTest, TruncateKeepsTheFirstRecordsOfTheNaturalOrderAndClearEmpties) {
  for (const char* n : {"a", "b", "c", "d"}) add(n, "1");
  table.SetIndex({"MyIndex", {{kName, true}}});
  table.Truncate(2);
  // Under the descending index the rows were d, c, b, a. The cut goes by natural order and keeps a
  // and b, still shown in descending order.
  EXPECT_EQ(column(kName), (Texts{"b", "a"}));
  table.ClearIndex();
  EXPECT_EQ(column(kName), (Texts{"a", "b"}));
  table.Truncate(5);
  EXPECT_EQ(table.RecordCount(), 2);
  table.Clear();
  EXPECT_TRUE(table.IsEmpty());
  EXPECT_TRUE(table.IsOpen());
  add("e", "1");
  EXPECT_EQ(column(kName), (Texts{"e"}));
}

TEST_F(RecordTableTest, FieldIndexIgnoresLatinCase) {
  EXPECT_EQ(table.FieldIndex("amount"), kAmount);
  EXPECT_EQ(table.FieldIndex("ACCOUNT"), kAccount);
  EXPECT_EQ(table.FieldIndex("none"), -1);
}

TEST_F(RecordTableTest, CloseAndClearFields) {
  add("a", "1");
  table.Close();
  EXPECT_FALSE(table.IsOpen());
  EXPECT_EQ(table.RecordCount(), 0);
  EXPECT_EQ(table.FieldCount(), 4);
  EXPECT_THROW(table.Append(), OrdalError);
  table.ClearFields();
  EXPECT_EQ(table.FieldCount(), 0);
}

// --- index ---

TEST_F(RecordTableTest, StableTwoKeySortWithDescendingFlags) {
  // name, amount, account; ties on both keys must keep the natural order (tags 1..7).
  add("t1", "5", nullptr, "b");
  add("t2", "10", nullptr, "a");
  add("t3", "5", nullptr, "a");
  add("t4", "10", nullptr, "a");
  add("t5", nullptr, nullptr, "c");  // null amount sorts as zero
  add("t6", "-1", nullptr, "a");
  add("t7", "5", nullptr, "b");
  struct Case {
    bool amountDesc, accountDesc;
    Texts order;
  } cases[] = {
      {true, false, {"t2", "t4", "t3", "t1", "t7", "t5", "t6"}},
      {false, false, {"t6", "t5", "t3", "t1", "t7", "t2", "t4"}},
      {false, true, {"t6", "t5", "t1", "t7", "t3", "t2", "t4"}},
      {true, true, {"t2", "t4", "t1", "t7", "t3", "t5", "t6"}},
  };
  for (const Case& c : cases) {
    // Descending turns the order of the keys but not of ties: t1 and t7 agree on both keys and
    // stay in that order in all four cases, as do t2 and t4.
    table.SetIndex({"MyIndex", {{kAmount, c.amountDesc}, {kAccount, c.accountDesc}}});
    EXPECT_EQ(column(kName), c.order) << c.amountDesc << c.accountDesc;
  }
  table.ClearIndex();
  EXPECT_EQ(column(kName), (Texts{"t1", "t2", "t3", "t4", "t5", "t6", "t7"}));
  EXPECT_FALSE(table.CurrentIndex().has_value());
}

TEST_F(RecordTableTest, TextsSortAsUnsignedBytesAndNullAsEmpty) {
  const GbkString a = ToGbk(QStringLiteral("啊"));  // lead byte 0xB0, above every ASCII byte
  add("x1", "1", nullptr, a.constData());
  add("x2", "1", nullptr, "Z");
  add("x3", "1", nullptr, nullptr);
  add("x4", "1", nullptr, "ZZZZZZZZZ1");  // beyond the 8-byte prefix
  add("x5", "1", nullptr, "ZZZZZZZZZ0");
  add("x6", "1", nullptr, "");
  table.SetIndex({"MyIndex", {{kAccount, false}}});
  // x3 and x6 tie as empty and keep their natural order; x5 and x4 differ only in the last byte.
  // Compared as signed bytes, 0xB0 would be negative and x1 would come before Z.
  EXPECT_EQ(column(kName), (Texts{"x3", "x6", "x2", "x5", "x4", "x1"}));
}

TEST_F(RecordTableTest, SortKeepsTheCurrentRecord) {
  for (const char* n : {"c", "a", "b"}) add(n, "1");
  table.MoveTo(0);  // "c"
  table.SetIndex({"MyIndex", {{kName, false}}});
  // The current record stays, its row number changes: c goes from row 0 to row 2, and later a from
  // 0 to 1.
  EXPECT_EQ(table.CurrentRow(), 2);
  EXPECT_EQ(table.AsText(kName), "c");
  table.MoveTo(0);  // "a"
  table.ClearIndex();
  EXPECT_EQ(table.AsText(kName), "a");
  EXPECT_EQ(table.CurrentRow(), 1);
}

TEST_F(RecordTableTest, AppendAndEditUnderAnIndexKeepTheSortedOrder) {
  add("k1", "10");
  add("k2", "30");
  add("k3", "20");
  table.SetIndex({"MyIndex", {{kAmount, true}}});
  EXPECT_EQ(column(kName), (Texts{"k2", "k3", "k1"}));

  add("k4", "20");  // ties with k3: after it, being later in the natural order
  EXPECT_EQ(column(kName), (Texts{"k2", "k3", "k4", "k1"}));
  EXPECT_EQ(table.CurrentRow(), 2);
  EXPECT_EQ(table.AsText(kName), "k4");

  add("k5", "99");
  EXPECT_EQ(table.CurrentRow(), 0);

  table.MoveTo(4);  // k1
  table.Edit();
  table.SetAsText(kAmount, "25");
  // With 25 the record belongs between k2 with 30 and k3 with 20, so it moves from row 4 to row 2
  // and stays current.
  table.Post();
  EXPECT_EQ(column(kName), (Texts{"k5", "k2", "k1", "k3", "k4"}));
  EXPECT_EQ(table.AsText(kName), "k1");
  EXPECT_EQ(table.CurrentRow(), 2);

  table.MoveTo(0);  // k5
  table.Delete();
  EXPECT_EQ(column(kName), (Texts{"k2", "k1", "k3", "k4"}));
  table.ClearIndex();
  EXPECT_EQ(column(kName), (Texts{"k1", "k2", "k3", "k4"}));
}

TEST_F(RecordTableTest, BulkAppendUnderAnIndexWithControlsDisabled) {
  // Natural order n0..n299; amounts repeat every 7 records, so ties abound.
  auto amountOf = [](int i) { return QByteArray::number((i * 3) % 7); };
  for (int i = 0; i < 100; ++i)
    add("n", amountOf(i).constData(), QByteArray::number(i).constData());
  table.SetIndex({"MyIndex", {{kAmount, true}}});
  {
    ControlsDisabledScope scope(&table);
    for (int i = 100; i < 300; ++i) {
      add("n", amountOf(i).constData(), QByteArray::number(i).constData());
      // Reading in the middle of the bulk insert must already find the order right, though
      // controls are off; it happens at 100, 150, 200 and 250.
      if (i % 50 == 0) {  // the posted record is current, in its sorted place
        EXPECT_EQ(table.AsInteger(kCount), i);
        EXPECT_EQ(table.IntegerAt(table.CurrentRow(), kCount), i);
      }
    }
  }
  ASSERT_EQ(table.RecordCount(), 300);
  EXPECT_EQ(table.AsInteger(kCount), 299);
  for (int row = 1; row < 300; ++row) {
    // The amount is negated because it falls while the count rises among ties, so the pairs must
    // grow strictly from row to row.
    const auto prev =
        std::make_pair(-table.CurrencyAt(row - 1, kAmount).raw(), table.IntegerAt(row - 1, kCount));
    const auto here =
        std::make_pair(-table.CurrencyAt(row, kAmount).raw(), table.IntegerAt(row, kCount));
    ASSERT_LT(prev, here) << row;
  }
  // A rolled-back read: the appended records go, the order stays right.
  {
    ControlsDisabledScope scope(&table);
    for (int i = 300; i < 310; ++i)
      add("n", amountOf(i).constData(), QByteArray::number(i).constData());
    // Truncate() counts in natural order, so it removes the ten new records wherever the index
    // placed them.
    table.Truncate(300);
  }
  EXPECT_EQ(table.RecordCount(), 300);
  EXPECT_EQ(table.Find({{kCount, CompareOp::GreaterEqual, "300"}}, 0), -1);
  EXPECT_EQ(table.IntegerAt(0, kCount), 2);  // amount 6, the first of them in natural order
}

TEST_F(RecordTableTest, SetIndexRejectsUnknownFields) {
  add("a", "1");
  EXPECT_THROW(table.SetIndex({"MyIndex", {{9, false}}}), OrdalError);
  EXPECT_FALSE(table.CurrentIndex().has_value());
}

// --- search ---

TEST_F(RecordTableTest, FindComparesByTheFieldType) {
  add("r0", "9", "9", "b");
  add("r1", "10", "10", "a");
  add("r2", "100", "-3", "ab");
  add("r3", nullptr, nullptr, nullptr);
  // The start row is searched too, and the result is the first match at or after it: greater than
  // "a" gives row 0, but from row 1 it gives row 2, because "a" in row 1 is not greater than
  // itself. Compared as texts, no amount here would be above 9.5; as numbers, 10 in row 1 is.
  struct Case {
    int field;
    CompareOp op;
    const char* value;
    int from;
    int expected;
  } cases[] = {
      // numbers compare as numbers ("9" < "10"), texts as bytes
      {kAmount, CompareOp::Greater, "9.5", 0, 1},
      {kAmount, CompareOp::Less, "10", 0, 0},
      {kAmount, CompareOp::Equal, "10.00", 0, 1},
      {kAmount, CompareOp::NotEqual, "9", 0, 1},
      {kAmount, CompareOp::GreaterEqual, "100", 0, 2},
      {kAmount, CompareOp::LessEqual, "0", 0, 3},  // null counts as zero
      {kCount, CompareOp::Less, "0", 0, 2},
      {kCount, CompareOp::Equal, "10", 2, -1},
      {kAccount, CompareOp::Greater, "a", 0, 0},
      {kAccount, CompareOp::Greater, "a", 1, 2},
      {kAccount, CompareOp::Equal, "", 0, 3},  // null counts as empty
      {kAccount, CompareOp::LessEqual, "ab", 1, 1},
      {kName, CompareOp::Equal, "R1", 0, -1},  // exact bytes
  };
  for (const Case& c : cases)
    EXPECT_EQ(table.Find({{c.field, c.op, c.value}}, c.from), c.expected)
        << c.field << " " << c.value << " from " << c.from;
}

TEST_F(RecordTableTest, FindAndsEveryConditionAndFollowsTheCurrentOrder) {
  add("a", "1", nullptr, "x");
  add("b", "2", nullptr, "x");
  add("c", "2", nullptr, "y");
  add("d", "2", nullptr, "x");
  const std::vector<Condition> both = {{kAmount, CompareOp::Equal, "2"},
                                       {kAccount, CompareOp::Equal, "x"}};
  EXPECT_EQ(table.Find(both, 0), 1);
  EXPECT_EQ(table.Find(both, 2), 3);
  EXPECT_EQ(table.Find(both, 4), -1);
  table.SetIndex({"MyIndex", {{kName, true}}});
  EXPECT_EQ(table.Find(both, 0), 0);  // "d" is row 0 now
  // Rows are now d, c, b, a: the search from 1 passes c, whose account is y, and stops at b in row
  // 2.
  EXPECT_EQ(table.TextAt(table.Find(both, 1), kName), "b");
}

TEST_F(RecordTableTest, FindThrowsForAValueTheFieldCannotTake) {
  add("a", "1", "1");
  struct Case {
    int field;
    const char* value;
  } cases[] = {{kAmount, "abc"}, {kAmount, ""}, {kCount, "1.5"}, {kCount, "zz"}};
  for (const Case& c : cases) {
    try {
      // The bad value stands in the second condition, behind one that the record meets. An empty
      // value is refused for a number here, though SetAsText() takes it as null.
      table.Find({{kName, CompareOp::Equal, "a"}, {c.field, CompareOp::Equal, c.value}}, 0);
      ADD_FAILURE() << c.value;
    } catch (const ConversionError& e) {
      EXPECT_TRUE(e.message().contains(QString::fromLatin1(c.value))) << c.value;
    }
  }
}

// --- observers ---

class Recorder : public RecordTableObserver {
 public:
  void TableReset() override { events.push_back("reset"); }
  void RecordInserted(int row) override { events.push_back("ins" + std::to_string(row)); }
  void RecordRemoved(int row) override { events.push_back("rem" + std::to_string(row)); }
  void RecordChanged(int row) override { events.push_back("chg" + std::to_string(row)); }
  void CurrentChanged(int row) override { events.push_back("cur" + std::to_string(row)); }
  std::vector<std::string> events;
};

TEST_F(RecordTableTest, ObserversFollowChanges) {
  Recorder r;
  table.AddObserver(&r);
  add("b", "1");
  add("a", "1");
  table.First();
  table.Edit();
  table.SetAsText(kName, "c");
  table.Post();
  // The sort puts a before c. The reset and a single cur1 cover this call and the MoveTo(1) after
  // it, as the current record c is already in row 1.
  table.SetIndex({"MyIndex", {{kName, false}}});
  table.MoveTo(1);
  table.Edit();
  table.SetAsText(kName, "0");  // moves to row 0
  // A record that changes its row is reported as removed from 1 and inserted at 0, not as changed;
  // the earlier edit, which kept its row, gives chg0.
  table.Post();
  table.Delete();
  EXPECT_EQ(r.events, (Texts{"ins0", "cur0", "ins1", "cur1", "cur0", "chg0", "cur0", "reset",
                             "cur1", "rem1", "ins0", "cur0", "rem0", "cur0"}));
  table.RemoveObserver(&r);
  r.events.clear();
  add("z", "1");
  EXPECT_TRUE(r.events.empty());
}

TEST_F(RecordTableTest, DisabledControlsSuppressNotificationsUntilTheLastEnable) {
  Recorder r;
  table.AddObserver(&r);
  table.DisableControls();
  {
    // Second level of disabling: leaving the scope takes back only this one, so the controls stay
    // off until EnableControls() below. Everything done meanwhile arrives as one reset.
    ControlsDisabledScope scope(&table);
    EXPECT_TRUE(table.ControlsDisabled());
    add("a", "1");
    table.Clear();
    add("b", "1");
  }
  EXPECT_TRUE(r.events.empty());
  EXPECT_TRUE(table.ControlsDisabled());
  table.EnableControls();
  EXPECT_FALSE(table.ControlsDisabled());
  EXPECT_EQ(r.events, (Texts{"reset"}));
  table.EnableControls();  // unbalanced: ignored
  EXPECT_EQ(r.events, (Texts{"reset"}));
}

TEST_F(RecordTableTest, ManyEditsKeepValuesIntact) {
  // Enough rewriting to make the table rebuild its storage several times.
  for (int i = 0; i < 10000; ++i) add("n", QByteArray::number(i).constData(), nullptr, "acct");
  for (int round = 0; round < 30; ++round) {
    // No index is set, so a posted record keeps its row and the walk meets every record once.
    for (table.First(); !table.Eof(); table.Next()) {
      table.Edit();
      table.SetAsText(kAccount, QByteArray("r") + QByteArray::number(round));
      table.SetAsText(kCount, QByteArray::number(table.CurrentRow() + round));
      table.Post();
    }
  }
  for (int row = 0; row < table.RecordCount(); ++row) {
    // The edits never touch the amount, so it still follows from the row number; the count is from
    // the last round, row + 29.
    ASSERT_EQ(table.CurrencyAt(row, kAmount).raw(), int64_t(row) * 10000);
    ASSERT_EQ(table.IntegerAt(row, kCount), row + 29);
    ASSERT_EQ(table.TextAt(row, kAccount), "r29");
  }
}

// Records whose fields are all null share their storage: changing one, rewriting the others
// until the storage is rebuilt, and making a record empty again never shows in another.
TEST_F(RecordTableTest, EmptyRecordsStayIndependent) {
  for (int i = 0; i < 10000; ++i) {
    if (i % 2)
      add(nullptr, nullptr);
    else
      add("n", QByteArray::number(i).constData(), nullptr, "acct");
  }
  table.MoveTo(1);
  table.Edit();
  table.SetAsText(kName, "one");
  table.Post();
  table.MoveTo(2);
  table.Edit();
  for (int f : {kName, kAmount, kAccount}) table.SetNull(f);
  table.Post();
  for (int round = 0; round < 80; ++round) {  // enough to rebuild the storage twice
    // Starts at 4 to leave records 0 to 3 as they are; 4998 records in 80 rounds make 399840
    // posts.
    for (int row = 4; row < table.RecordCount(); row += 2) {
      table.MoveTo(row);
      table.Edit();
      table.SetAsText(kAccount, QByteArray("r") + QByteArray::number(round));
      table.Post();
    }
  }
  table.Append();
  table.Post();  // an empty record after the rebuilds
  table.MoveTo(3);
  table.Edit();
  table.SetAsInteger(kCount, 5);
  table.Post();
  ASSERT_EQ(table.RecordCount(), 10001);
  EXPECT_EQ(table.TextAt(1, kName), "one");
  EXPECT_TRUE(table.IsNullAt(1, kAmount));
  EXPECT_EQ(table.IntegerAt(3, kCount), 5);
  EXPECT_TRUE(table.IsNullAt(3, kName));
  for (int row = 0; row < table.RecordCount(); ++row) {
    // Null throughout are the odd rows except 1 and 3, which were given a value, row 2, which was
    // emptied, and the appended record at 10000.
    const bool empty = (row % 2 == 1 && row != 1 && row != 3) || row == 2 || row == 10000;
    for (int f : {kName, kAmount, kCount, kAccount}) {
      if (empty) {
        ASSERT_TRUE(table.IsNullAt(row, f)) << row << " " << f;
      }
    }
    if (row >= 4 && row % 2 == 0 && row < 10000) {
      ASSERT_EQ(table.TextAt(row, kAccount), "r79") << row;
    }
  }
  // Deleting empty records leaves the rest as they were.
  table.MoveTo(5);
  table.Delete();
  table.MoveTo(2);
  table.Delete();
  // After both deletions the old rows 0, 1, 3, 4, 6 and 7 are rows 0 to 5, which explains the row
  // numbers here.
  EXPECT_EQ(table.TextAt(1, kName), "one");
  EXPECT_EQ(table.IntegerAt(2, kCount), 5);
  EXPECT_EQ(table.TextAt(3, kAccount), "r79");
  EXPECT_TRUE(table.IsNullAt(5, kName));
  EXPECT_EQ(table.RecordCount(), 9999);
}

TEST_F(RecordTableTest, AppendCopyOfTakesMappedFieldsInTheTargetsTypes) {
  add("A", "1.5", "7", "622");
  add("B", nullptr, nullptr, "623");
  // The target: the account as text, the count read into an amount, a field of its own.
  RecordTable target;
  target.AddField({"Account", FieldType::Text, 10, {}, 10, {}});
  target.AddField({"Total", FieldType::Currency, 0, {}, 10, {}});
  target.AddField({"Own", FieldType::Text, 4, {}, 10, {}});
  target.Open();
  target.Append();
  target.SetAsText(2, "keep");
  target.Post();
  // One entry per target field: the source field to copy, or -1 to leave the target field null.
  const std::vector<int> map = {kAccount, kCount, -1};
  // Copies row 1 before row 0, so the record of B comes first of the two in the target. Each call
  // stores its record by itself; no Post() follows.
  target.AppendCopyOf(table, 1, map);
  target.AppendCopyOf(table, 0, map);
  ASSERT_EQ(target.RecordCount(), 3);
  EXPECT_EQ(target.State(), TableState::Browse);
  EXPECT_EQ(target.TextAt(1, 0), "623");
  EXPECT_TRUE(target.IsNullAt(1, 1));  // a null stays null, not 0
  EXPECT_TRUE(target.IsNullAt(1, 2));
  EXPECT_EQ(target.TextAt(2, 0), "622");
  EXPECT_EQ(target.CurrencyAt(2, 1), Currency::FromUnits(7));
  EXPECT_EQ(target.TextAt(0, 2), "keep");
}

TEST_F(RecordTableTest, AppendAllOfCopiesEveryRecordInTheSourcesOrder) {
  add("C", "3", "1", "3");
  add("A", "1", nullptr, "1");
  add("B", nullptr, "2", "2");
  table.SetIndex(IndexDef{"ByName", {{kName, false}}});
  RecordTable copy;
  for (int f = 0; f < table.FieldCount(); ++f) copy.AddField(table.Field(f));
  copy.Open();
  // The rows come in the current order of the source, A, B, C, and become the natural order of the
  // copy, which has no index.
  copy.AppendAllOf(table);
  ASSERT_EQ(copy.RecordCount(), 3);
  for (int row = 0; row < 3; ++row)
    for (int f = 0; f < table.FieldCount(); ++f) {
      EXPECT_EQ(copy.IsNullAt(row, f), table.IsNullAt(row, f)) << row << ' ' << f;
      EXPECT_EQ(copy.TextAt(row, f), table.TextAt(row, f)) << row << ' ' << f;
    }
  EXPECT_EQ(copy.TextAt(0, kName), "A");
}

}  // namespace
}  // namespace ordal
