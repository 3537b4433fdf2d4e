/*
 * Checks that a RecordHistory bound to a RecordTable can take changes back and repeat them. Tests
 * put their records in before they create the history, so that the filling is no step, and then
 * change the table itself: the history picks record changes up without being told, as single steps
 * or grouped between BeginStep and EndStep. A change of the row order is handed over through
 * OrderChanged instead. States are mostly compared as the texts that dump makes, so a wrong value,
 * null or row shows as unequal strings.
 */
#include "records/record_history.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "records/record_table.h"

namespace ordal {
namespace {

enum { kName, kAmount, kCount, kAccount };

// Every record in natural order with nulls told apart from empty texts, then the rows of
// the current order: two tables that print alike hold the same records in the same order.
std::string dump(const RecordTable& table) {
  // The bar splits two parts: before it the natural position of each row, after it the records by
  // natural position. With only wang and li of fill() sorted by name, the text is
  // "1:0:|wang10.5~6222;li3~~;".
  std::string out;
  for (int row = 0; row < table.RecordCount(); ++row) {
    const int pos = table.NaturalPosition(row);
    out += std::to_string(pos) + ":";
  }
  out += "|";
  for (int pos = 0; pos < table.RecordCount(); ++pos) {
    const int row = table.RowOfNaturalPosition(pos);
    for (int f = 0; f < table.FieldCount(); ++f)
      out += table.IsNullAt(row, f) ? std::string("~") : table.TextAt(row, f).toStdString();
    out += ";";
  }
  return out;
}

class RecordHistoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    table.AddField({"Name", FieldType::Text, 6, {}, 10, {}});
    table.AddField({"Amount", FieldType::Currency, 0, {}, 10, {}});
    table.AddField({"Count", FieldType::Integer, 0, {}, 10, {}});
    table.AddField({"Account", FieldType::Text, 10, {}, 10, {}});
    table.Open();
  }

  void add(const char* name, const char* amount, const char* account = nullptr) {
    table.Append();
    table.SetAsText(kName, name);
    table.SetAsText(kAmount, amount);
    if (account) table.SetAsText(kAccount, account);
    table.Post();
  }

  // Leaves five records with an account of each kind: a value, null (li, qian) and empty (zhao).
  // The last record, null throughout, sorts first by name.
  void fill() {
    add("wang", "10.5", "6222");
    add("li", "3");
    add("zhao", "7.25", "");
    add("qian", "100");
    table.Append();  // all fields null
    table.Post();
  }

  RecordTable table;
};

struct ChangeCase {
  const char* name;
  bool sorted;
  std::function<void(RecordTable&)> change;
};

// Takes a row of the current order, not a natural position; under an index Post() may move the
// record to another row.
void modifyRow(RecordTable& t, int row, const char* name) {
  t.MoveTo(row);
  t.Edit();
  t.SetAsText(kName, name);
  t.SetNull(kAmount);
  t.Post();
}

// Row numbers here count in the order in force. With fill() sorted by rising name the rows are the
// null record, li, qian, wang, zhao: modify_sorted turns row 0 into zzz, which goes to the last
// row, and delete_sorted removes li.
const ChangeCase kChanges[] = {
    {"add", false,
     [](RecordTable& t) {
       t.Append();
       t.SetAsText(kName, "new");
       t.Post();
     }},
    {"modify", false, [](RecordTable& t) { modifyRow(t, 1, "sun"); }},
    {"modify_sorted", true, [](RecordTable& t) { modifyRow(t, 0, "zzz"); }},
    {"delete_middle", false,
     [](RecordTable& t) {
       t.MoveTo(2);
       t.Delete();
     }},
    {"delete_sorted", true,
     [](RecordTable& t) {
       t.MoveTo(1);
       t.Delete();
     }},
    {"clear", false, [](RecordTable& t) { t.Clear(); }},
    {"clear_sorted", true, [](RecordTable& t) { t.Clear(); }},
    {"truncate", false, [](RecordTable& t) { t.Truncate(2); }},
    {"import_sorted", true,
     [](RecordTable& t) {
       for (const char* n : {"b", "a", "c"}) {
         t.Append();
         t.SetAsText(kName, n);
         t.Post();
       }
     }},
    {"import_quiet_sorted", true,
     [](RecordTable& t) {
       // Observers hear nothing while this scope lives, yet undo must still know of the three
       // records.
       ControlsDisabledScope quiet(&t);
       for (const char* n : {"b", "a", "c"}) {
         t.Append();
         t.SetAsText(kName, n);
         t.Post();
       }
     }},
    {"clear_then_import", false,
     [](RecordTable& t) {
       t.Clear();
       t.Append();
       t.SetAsText(kName, "only");
       t.Post();
     }},
    {"mixed", true,
     [](RecordTable& t) {
       // After fill() sorted by rising name, wang becomes x, the null record goes, y is appended
       // and becomes yy, and qian goes: x, li, zhao and yy remain in natural order.
       modifyRow(t, 3, "x");
       t.MoveTo(0);
       t.Delete();
       t.Append();
       t.SetAsText(kName, "y");
       t.Post();
       modifyRow(t, t.RowOfNaturalPosition(t.RecordCount() - 1), "yy");
       t.MoveTo(1);
       t.Delete();
     }},
};

TEST_F(RecordHistoryTest, UndoOfEachChangeRestoresTheRecordsAndRedoRepeatsIt) {
  for (const ChangeCase& c : kChanges) {
    SCOPED_TRACE(c.name);
    // Every case starts from a table opened anew and gets a history of its own, which is why
    // nothing is left to undo after one Undo().
    table.Open();
    fill();
    if (c.sorted) table.SetIndex({"MyIndex", {{kName, false}}});
    RecordHistory history(table);
    const std::string before = dump(table);
    history.BeginStep(QString::fromLatin1(c.name));
    c.change(table);
    EXPECT_TRUE(history.EndStep());
    const std::string after = dump(table);
    // A case that changed nothing would pass the undo check below without proving anything.
    ASSERT_NE(before, after);
    ASSERT_TRUE(history.CanUndo());
    EXPECT_EQ(history.UndoLabel(), QString::fromLatin1(c.name));

    EXPECT_TRUE(history.Undo());
    EXPECT_EQ(dump(table), before);
    EXPECT_FALSE(history.CanUndo());
    EXPECT_TRUE(history.Redo());
    EXPECT_EQ(dump(table), after);
    history.Undo();
    EXPECT_EQ(dump(table), before);
  }
}

TEST_F(RecordHistoryTest, EveryStepGoesBackAndForthInOrder) {
  fill();
  RecordHistory history(table);
  // The order of rows is the index's, not the history's: only the records are compared.
  auto records = [this] { return dump(table).substr(dump(table).find('|')); };
  std::vector<std::string> states{records()};
  for (const ChangeCase& c : kChanges) {
    history.BeginStep(QString::fromLatin1(c.name));
    if (c.sorted)
      table.SetIndex({"MyIndex", {{kName, true}}});
    else
      table.ClearIndex();
    // Clearing cases leave too few rows for those that follow; mixed, for one, needs row 3. The
    // refill lies inside the step, so undo takes it back too. In clear_sorted the table goes from
    // 0 records to 5 and to 0 again, and that still counts as a step.
    if (table.RecordCount() < 5) fill();
    c.change(table);
    history.EndStep();
    states.push_back(records());
  }
  ASSERT_EQ(history.StepCount(), int(std::size(kChanges)));
  for (size_t i = states.size() - 1; i > 0; --i) {
    history.Undo();
    ASSERT_EQ(records(), states[i - 1]) << "undo to " << i - 1;
  }
  for (size_t i = 1; i < states.size(); ++i) {
    history.Redo();
    ASSERT_EQ(records(), states[i]) << "redo to " << i;
  }
}

TEST_F(RecordHistoryTest, ChangeAfterUndoDropsTheRedoAndAChangeOutsideAStepIsOne) {
  fill();
  RecordHistory history(table);
  table.MoveTo(0);
  table.Delete();
  table.MoveTo(0);
  table.Delete();
  ASSERT_EQ(history.StepCount(), 2);
  history.Undo();
  EXPECT_TRUE(history.CanRedo());
  add("new", "1");
  EXPECT_FALSE(history.CanRedo());
  // One delete is left after the undo, and the add takes the place of the undone one: 1 + 1 = 2.
  EXPECT_EQ(history.StepCount(), 2);
  history.Undo();
  history.Undo();
  EXPECT_EQ(table.RecordCount(), 5);
  EXPECT_EQ(table.TextAt(0, kName), "wang");
}

TEST_F(RecordHistoryTest, EditThatChangesNothingAndAnEmptyStepLeaveNoStep) {
  fill();
  RecordHistory history(table);
  history.BeginStep(QStringLiteral("修改"));
  table.MoveTo(1);
  table.Edit();
  table.SetAsText(kName, "li");
  table.Post();
  EXPECT_FALSE(history.EndStep());
  EXPECT_FALSE(history.CanUndo());
}

TEST_F(RecordHistoryTest, SavedStateFollowsUndoAndRedo) {
  fill();
  RecordHistory history(table);
  EXPECT_TRUE(history.AtSavedState());
  add("a", "1");
  EXPECT_FALSE(history.AtSavedState());
  history.MarkSaved();
  add("b", "1");
  history.Undo();
  EXPECT_TRUE(history.AtSavedState());
  history.Undo();
  EXPECT_FALSE(history.AtSavedState());
  history.Redo();
  EXPECT_TRUE(history.AtSavedState());
  // Saved with "a"; back before it and a different change: the saved state is gone for good.
  history.Undo();
  // Again one step deep, but with other records than were saved, so the number of steps alone
  // can't tell the saved state.
  add("c", "1");
  history.Undo();
  EXPECT_FALSE(history.AtSavedState());
  history.MarkSaved();
  history.MarkSavedUnreachable();
  EXPECT_FALSE(history.AtSavedState());
}

TEST_F(RecordHistoryTest, OpeningTheTableAnewForgetsTheHistory) {
  fill();
  RecordHistory history(table);
  table.Clear();
  ASSERT_TRUE(history.CanUndo());
  // Clear() is a step that could be undone; Open() starts over and drops it, so Undo() returns
  // false and the table stays empty.
  table.Open();
  EXPECT_FALSE(history.CanUndo());
  EXPECT_FALSE(history.Undo());
  EXPECT_EQ(table.RecordCount(), 0);
}

// Edits that make the table rebuild its storage do not spoil what the history keeps.
TEST_F(RecordHistoryTest, UndoSurvivesTheTableCompactingItsStorage) {
  for (int i = 0; i < 2000; ++i) add("n", "1", "0123456789");
  const std::string before = dump(table);
  RecordHistory history(table);
  for (int round = 0; round < 120000; ++round) {
    history.BeginStep(QStringLiteral("修改"));
    modifyRow(table, round % 2000, round % 2 ? "odd" : "even");
    history.EndStep();
  }
  while (history.CanUndo()) history.Undo();
  EXPECT_EQ(dump(table), before);
}

// An order written by a save is a step: undo selects the order before, redo the one after,
// from the rows kept (no sort), and a record change after it comes back in step.
TEST_F(RecordHistoryTest, OrderStepGoesBackAndForthBetweenOrders) {
  fill();
  RecordHistory history(table);
  const std::string natural = dump(table);
  const RecordTable::Order before = table.CurrentOrder();
  EXPECT_FALSE(before.index);
  table.SetIndex({"MyIndex", {{kAmount, true}}});
  const std::string sorted = dump(table);
  ASSERT_NE(sorted, natural);
  const uint64_t serial = history.ChangeSerial();
  history.BeginStep("order");
  // The step contains no record change; being told of both orders is enough for EndStep() to keep
  // it and for the serial to rise.
  history.OrderChanged(before, table.CurrentOrder());
  EXPECT_TRUE(history.EndStep());
  EXPECT_GT(history.ChangeSerial(), serial);
  // By falling amount, 50 lands in row 1, between qian with 100 and wang with 10.5. Undo must take
  // it out of the sorted rows as well.
  add("sun", "50");  // a step of its own after the order
  const std::string changed = dump(table);

  ASSERT_TRUE(history.Undo());
  EXPECT_EQ(dump(table), sorted);
  ASSERT_TRUE(history.Undo());
  EXPECT_EQ(dump(table), natural);
  EXPECT_FALSE(table.CurrentIndex());
  ASSERT_TRUE(history.Redo());
  EXPECT_EQ(dump(table), sorted);
  ASSERT_TRUE(table.CurrentIndex());
  EXPECT_TRUE(table.CurrentIndex()->keys[0].descending);
  ASSERT_TRUE(history.Redo());
  EXPECT_EQ(dump(table), changed);
}

TEST_F(RecordHistoryTest, AnOrderIsSelectedFromItsRowsAndBuiltAnewForOtherRecords) {
  fill();
  table.SetIndex({"MyIndex", {{kName, false}}});
  const RecordTable::Order byName = table.CurrentOrder();
  ASSERT_EQ(byName.rows.size(), size_t(table.RecordCount()));
  const std::string sorted = dump(table);
  table.MoveTo(2);
  // Row 2 by name is qian, at natural position 3; the current record must stay the same through
  // both changes of order.
  const int currentPos = table.NaturalPosition(2);
  table.ClearIndex();
  table.SetOrder(byName);
  EXPECT_EQ(dump(table), sorted);
  EXPECT_EQ(table.NaturalPosition(table.CurrentRow()), currentPos);  // the same record
  // Rows kept for fewer records are not used: the index is built for the records there are.
  table.ClearIndex();
  // Makes six records against the five rows in byName; used as they are, those rows would leave
  // aaa out.
  add("aaa", "1");
  table.SetOrder(byName);
  EXPECT_EQ(table.NaturalPosition(1), table.RecordCount() - 1);  // "aaa" after the empty name
  // An order without an index stands for the natural order.
  RecordTable::Order natural;
  table.SetOrder(natural);
  EXPECT_FALSE(table.CurrentIndex());
  EXPECT_EQ(table.NaturalPosition(0), 0);
}

TEST_F(RecordHistoryTest, StoredRecordOfAnotherLayoutIsRefused) {
  fill();
  EXPECT_ANY_THROW(table.InsertStored(0, QByteArray("xy")));
  EXPECT_EQ(table.RecordCount(), 5);
}

}  // namespace
}  // namespace ordal
