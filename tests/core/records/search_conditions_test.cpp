/*
 * Follows search conditions and a sort choice from what the user picks to what a table can use. A
 * condition is written as a line and read back, joined with others into a filter text, replaced
 * within a list, and finally turned into field indexes with GBK values. The sort choice becomes an
 * index definition in the same way, by looking up its field names in the table.
 */
#include "records/search_conditions.h"

#include <gtest/gtest.h>

#include "records/index_info.h"
#include "text/conversion_error.h"

namespace ordal {
namespace {

// Gives each test an open table with the fields A, B and C at indexes 0, 1 and 2, which the
// expected field numbers below refer to.
class SearchConditionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    table.AddField(FieldDef{"A", FieldType::Text, 10, QStringLiteral("甲"), 10, {}});
    table.AddField(FieldDef{"B", FieldType::Currency, 0, QStringLiteral("乙"), 10, {}});
    table.AddField(FieldDef{"C", FieldType::Integer, 0, QStringLiteral("丙"), 10, {}});
    table.Open();
  }
  RecordTable table;
};

TEST_F(SearchConditionsTest, LinesAndTheirOperators) {
  struct Case {
    CompareOp op;
    const char* value;
    const char* line;
  };
  const Case cases[] = {
      {CompareOp::Equal, "张三", "='张三'"},   {CompareOp::NotEqual, "3", "<>'3'"},
      {CompareOp::Greater, "2", ">'2'"},       {CompareOp::Less, "", "<''"},
      {CompareOp::GreaterEqual, "a", ">='a'"}, {CompareOp::LessEqual, "O'B", "<='O'B'"}};
  for (const Case& c : cases) {
    const SearchCondition condition{"B", c.op, QString::fromUtf8(c.value)};
    // The quotes around the value are added without doubling those inside, so O'B gives <='O'B'.
    // Reading back therefore has to take the outermost pair as the delimiters.
    EXPECT_EQ(condition.Line(), QString::fromUtf8(c.line));
    // Read back, the value keeps its quotes literally.
    EXPECT_EQ(ParseConditionLine("B", condition.Line()), condition) << c.line;
  }
  // A line needs an operator and a value between two quotes; the single quote in the last case
  // cannot serve as both the opening and the closing one.
  EXPECT_FALSE(ParseConditionLine("A", QStringLiteral("'x'")).has_value());
  EXPECT_FALSE(ParseConditionLine("A", QStringLiteral("=x")).has_value());
  EXPECT_FALSE(ParseConditionLine("A", QStringLiteral("='")).has_value());
}

TEST_F(SearchConditionsTest, FilterTextJoinsTheConditions) {
  const SearchConditions three = {{"A", CompareOp::Equal, QStringLiteral("1")},
                                  {"B", CompareOp::Greater, QStringLiteral("2")},
                                  {"C", CompareOp::NotEqual, QStringLiteral("3")}};
  // The first condition stands bare and each later one is put in brackets, with no blank before
  // "And".
  EXPECT_EQ(FilterText(three), QStringLiteral("A='1'And (B>'2')And (C<>'3')"));
  EXPECT_EQ(FilterText({}), QString());
}

TEST_F(SearchConditionsTest, PutReplacesAFieldsConditionInPlace) {
  SearchConditions list;
  PutCondition(list, {"A", CompareOp::Equal, QStringLiteral("a")});
  PutCondition(list, {"C", CompareOp::Equal, QStringLiteral("c")});
  // Field names match in any case, so "a" replaces "A". The new entry keeps the old position but
  // brings its own spelling.
  PutCondition(list, {"a", CompareOp::Less, QStringLiteral("z")});
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0], (SearchCondition{"a", CompareOp::Less, QStringLiteral("z")}));
  EXPECT_EQ(list[1].field, QByteArray("C"));
}

TEST_F(SearchConditionsTest, TableConditionsCarryGbkValuesAndFindTheirFieldsByName) {
  const auto conditions = ToTableConditions(
      table, {{"c", CompareOp::Equal, QStringLiteral("张'三")}, {"B", CompareOp::Less, "5"}});
  ASSERT_TRUE(conditions.has_value());
  ASSERT_EQ(conditions->size(), 2u);
  EXPECT_EQ((*conditions)[0].field, 2);
  EXPECT_EQ((*conditions)[0].value, QByteArray("\xD5\xC5'\xC8\xFD"));
  EXPECT_EQ((*conditions)[1].field, 1);
  EXPECT_EQ((*conditions)[1].op, CompareOp::Less);
  // A table without one of the fields cannot match them.
  EXPECT_FALSE(
      ToTableConditions(table, {{"A", CompareOp::Equal, "1"}, {"zErrTxt", CompareOp::Equal, "x"}})
          .has_value());
  // A value that GBK cannot hold throws, unlike an unknown field, which gives an empty result.
  EXPECT_THROW(ToTableConditions(table, {{"A", CompareOp::Equal, QStringLiteral("\U0001F600")}}),
               ConversionError);
}

TEST_F(SearchConditionsTest, SortChoiceBecomesMyIndex) {
  EXPECT_FALSE(SortIndexOf(table, IndexInfo{}).has_value());
  // A second sort field without a first one gives no index.
  EXPECT_FALSE(SortIndexOf(table, IndexInfo{{}, false, "B", true}).has_value());
  EXPECT_FALSE(SortIndexOf(table, IndexInfo{"nope", false, {}, false}).has_value());

  const auto one = SortIndexOf(table, IndexInfo{"b", true, {}, false});
  ASSERT_TRUE(one.has_value());
  EXPECT_EQ(one->name, QByteArray("MyIndex"));
  ASSERT_EQ(one->keys.size(), 1u);
  EXPECT_EQ(one->keys[0].field, 1);
  EXPECT_TRUE(one->keys[0].descending);

  const auto two = SortIndexOf(table, IndexInfo{"A", false, "C", true});
  ASSERT_TRUE(two.has_value());
  ASSERT_EQ(two->keys.size(), 2u);
  EXPECT_FALSE(two->keys[0].descending);
  // Each key keeps its own direction: A ascending, then C descending.
  EXPECT_EQ(two->keys[1].field, 2);
  EXPECT_TRUE(two->keys[1].descending);
}

}  // namespace
}  // namespace ordal
