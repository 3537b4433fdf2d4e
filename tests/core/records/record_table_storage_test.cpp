// The table's packed storage against a plain model of the same records: every value, null or
// not, of every width, survives storing, editing, sorting, the journal's stored form and
// detaching.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <variant>
#include <vector>

#include "records/record_table.h"

namespace ordal {
namespace {

using Value = std::optional<std::variant<int64_t, std::string>>;
using Record = std::vector<Value>;

// One parameter of the suite: the fields of a table to build and the name its test runs under.
struct Layout {
  const char* name;
  std::vector<FieldDef> fields;
};

// GoogleTest finds this through the namespace of its argument and prints the name; without it the
// raw bytes of the struct would show up in failures.
void PrintTo(const Layout& layout, std::ostream* os) { *os << layout.name; }

// Texts between the numbers, one text wider than a byte can count, a layout of numbers only
// and one of texts only.
std::vector<Layout> layouts() {
  return {
      {"mixed",
       {{"T0", FieldType::Text, 8, {}, 10, {}},
        {"C1", FieldType::Currency, 0, {}, 10, {}},
        {"T2", FieldType::Text, 300, {}, 10, {}},
        {"I3", FieldType::Integer, 0, {}, 10, {}},
        {"C4", FieldType::Currency, 0, {}, 10, {}},
        {"T5", FieldType::Text, 1, {}, 10, {}},
        {"T6", FieldType::Text, 255, {}, 10, {}},
        {"I7", FieldType::Integer, 0, {}, 10, {}},
        {"T8", FieldType::Text, 20, {}, 10, {}}}},
      {"narrow texts",
       {{"T0", FieldType::Text, 255, {}, 10, {}},
        {"C1", FieldType::Currency, 0, {}, 10, {}},
        {"T2", FieldType::Text, 3, {}, 10, {}},
        {"T3", FieldType::Text, 255, {}, 10, {}}}},
      {"numbers only",
       {{"C0", FieldType::Currency, 0, {}, 10, {}},
        {"I1", FieldType::Integer, 0, {}, 10, {}},
        {"C2", FieldType::Currency, 0, {}, 10, {}}}},
      {"texts only",
       {{"T0", FieldType::Text, 40, {}, 10, {}}, {"T1", FieldType::Text, 400, {}, 10, {}}}},
  };
}

// Amounts at and beside every width boundary.
const int64_t kAmounts[] = {0,
                            1,
                            -1,
                            std::numeric_limits<int32_t>::max(),
                            std::numeric_limits<int32_t>::min(),
                            int64_t(std::numeric_limits<int32_t>::max()) + 1,
                            int64_t(std::numeric_limits<int32_t>::min()) - 1,
                            std::numeric_limits<int64_t>::max(),
                            std::numeric_limits<int64_t>::min(),
                            123456789012345,
                            31000000000};
const int32_t kIntegers[] = {
    0, 1, -1, 20261231, std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::min()};

// Makes a record that the table can hold as it is: no text exceeds the size of its field, so
// storing cuts nothing and the model stays exact. About one field in four stays null.
Record randomRecord(const Layout& layout, std::mt19937& rng) {
  Record r(layout.fields.size());
  for (size_t f = 0; f < r.size(); ++f) {
    if (rng() % 4 == 0) continue;  // null
    const FieldDef& def = layout.fields[f];
    switch (def.type) {
      case FieldType::Text: {
        // About one text in four fills its field; the others take a length from 0 to the size,
        // both included, so empty texts can turn up beside nulls. For size 8 the remainder by 9
        // gives 0 to 8.
        const int size = int(rng() % 4 == 0 ? def.size : rng() % (size_t(def.size) + 1));
        std::string text;
        for (int i = 0; i < size; ++i) text += char('a' + rng() % 26);
        r[f] = text;
        break;
      }
      case FieldType::Currency:
        r[f] = kAmounts[rng() % std::size(kAmounts)];
        break;
      case FieldType::Integer:
        r[f] = int64_t(kIntegers[rng() % std::size(kIntegers)]);
        break;
    }
  }
  return r;
}

// Needs a pending record, so it runs between Append() or Edit() and Post(). Nulls are set
// explicitly, since an edit starts with the old values and a skipped field would keep them.
void setPending(RecordTable& table, const Layout& layout, const Record& r) {
  for (size_t f = 0; f < r.size(); ++f) {
    const int field = int(f);
    if (!r[f]) {
      table.SetNull(field);
      continue;
    }
    switch (layout.fields[f].type) {
      case FieldType::Text:
        table.SetAsText(field, QByteArray::fromStdString(std::get<std::string>(*r[f])));
        break;
      case FieldType::Currency:
        table.SetAsCurrency(field, Currency::FromRaw(std::get<int64_t>(*r[f])));
        break;
      case FieldType::Integer:
        // The model keeps integers as 64 bits; the cast loses nothing because the values come from
        // kIntegers.
        table.SetAsInteger(field, int32_t(std::get<int64_t>(*r[f])));
        break;
    }
  }
}

// Every value of the table's natural order against the model.
void expectRecords(const RecordTable& table, const Layout& layout, const std::vector<Record>& model,
                   const char* step) {
  // Rows are matched with the model by number, so no index may be set here. A failed ASSERT leaves
  // only this function, and the test runs on.
  ASSERT_EQ(table.RecordCount(), int(model.size())) << step;
  for (int row = 0; row < table.RecordCount(); ++row) {
    const Record& r = model[size_t(row)];
    for (size_t f = 0; f < r.size(); ++f) {
      const int field = int(f);
      SCOPED_TRACE(testing::Message() << step << ": row " << row << " field " << f);
      ASSERT_EQ(table.IsNullAt(row, field), !r[f]);
      switch (layout.fields[f].type) {
        case FieldType::Text: {
          // A null reads as an empty text here and as 0 in the numeric cases; the null check above
          // tells them apart.
          const std::string want = r[f] ? std::get<std::string>(*r[f]) : std::string();
          ASSERT_EQ(table.TextAt(row, field).toStdString(), want);
          // The text must be added to what the buffer holds, not replace it.
          QByteArray appended = "x";
          table.AppendTextAt(row, field, appended);
          ASSERT_EQ(appended.toStdString(), "x" + want);
          break;
        }
        case FieldType::Currency:
          ASSERT_EQ(table.CurrencyAt(row, field).raw(), r[f] ? std::get<int64_t>(*r[f]) : 0);
          break;
        case FieldType::Integer:
          ASSERT_EQ(table.IntegerAt(row, field), r[f] ? std::get<int64_t>(*r[f]) : 0);
          break;
      }
    }
  }
}

class RecordTableStorageTest : public ::testing::TestWithParam<Layout> {};

TEST_P(RecordTableStorageTest, EveryValueSurvivesEveryWayOfStoring) {
  // One table and one model pass through all stages, each starting from the records the one before
  // left, so a stage moved or dropped changes those after it.
  const Layout& layout = GetParam();
  RecordTable table;
  for (const FieldDef& def : layout.fields) table.AddField(def);
  table.Open();
  // A fixed seed gives the same records in every run.
  std::mt19937 rng(20261231);
  std::vector<Record> model;
  for (int i = 0; i < 3000; ++i) {
    model.push_back(randomRecord(layout, rng));
    table.Append();
    setPending(table, layout, model.back());
    table.Post();
  }
  expectRecords(table, layout, model, "appended");

  // Edits change the widths a record needs, both ways, and make some records empty.
  for (int i = 0; i < 2000; ++i) {
    const int row = int(rng() % model.size());
    // Every tenth edit writes a record of nulls only.
    Record r = i % 10 == 0 ? Record(layout.fields.size()) : randomRecord(layout, rng);
    table.MoveTo(row);
    table.Edit();
    setPending(table, layout, r);
    table.Post();
    model[size_t(row)] = r;
  }
  expectRecords(table, layout, model, "edited");

  // Edit() reads a stored record back whole: posting it unchanged keeps every value.
  for (int row = 0; row < table.RecordCount(); row += 7) {
    table.MoveTo(row);
    table.Edit();
    table.Post();
  }
  expectRecords(table, layout, model, "reposted");

  // The journal's stored form puts a record back exactly, elsewhere too.
  const QByteArray first = table.StoredRecord(0);
  const QByteArray last = table.StoredRecord(table.RecordCount() - 1);
  table.ReplaceStored(1, last);
  model[1] = model.back();
  table.InsertStored(0, last);
  model.insert(model.begin(), model.back());
  table.InsertStored(table.RecordCount(), first);
  // model[1] is the old record 0, the one that first was taken from: the insert at the front moved
  // it up. There are now 3000 + 2 = 3002 records.
  model.push_back(model[1]);
  expectRecords(table, layout, model, "stored forms");
  // A stored record cut short or lengthened is refused.
  EXPECT_ANY_THROW(table.InsertStored(0, last.left(last.size() - 1)));
  EXPECT_ANY_THROW(table.InsertStored(0, last + "x"));
  expectRecords(table, layout, model, "refused stored forms");

  // Sorting reads the numbers and texts of the packed records as the values.
  IndexDef index{"by", {{0, false}, {int(layout.fields.size()) - 1, true}}};
  table.SetIndex(index);
  for (int row = 1; row < table.RecordCount(); ++row) {
    // Values come from the model through the natural position, so a table that sorted by misread
    // values can't confirm itself.
    const Record& a = model[size_t(table.NaturalPosition(row - 1))];
    const Record& b = model[size_t(table.NaturalPosition(row))];
    auto key = [](const Value& v) {
      // Null turns into the number 0 whatever the field type; compare() reads it as an empty text
      // when the other side is a text.
      if (!v) return std::variant<int64_t, std::string>(int64_t(0));
      return *v;
    };
    auto compare = [&](size_t f) {
      auto x = key(a[f]), y = key(b[f]);
      if (std::holds_alternative<std::string>(x) || std::holds_alternative<std::string>(y)) {
        const std::string sx = std::holds_alternative<std::string>(x) ? std::get<1>(x) : "";
        const std::string sy = std::holds_alternative<std::string>(y) ? std::get<1>(y) : "";
        return sx < sy ? -1 : (sx > sy ? 1 : 0);
      }
      return std::get<0>(x) < std::get<0>(y) ? -1 : (std::get<0>(x) > std::get<0>(y) ? 1 : 0);
    };
    const int c0 = compare(0);
    ASSERT_LE(c0, 0) << row;
    if (c0 == 0) {
      // Only on a tie does the second key count, and being descending it may not rise from one row
      // to the next.
      ASSERT_GE(compare(layout.fields.size() - 1), 0) << row;
    }
  }
  table.ClearIndex();

  // Storage detached whole or in part comes back with every value.
  RecordTable::Detached tail = table.DetachFrom(1000);
  expectRecords(table, layout, std::vector<Record>(model.begin(), model.begin() + 1000),
                "detached tail");
  table.Attach(std::move(tail));
  expectRecords(table, layout, model, "attached tail");
  RecordTable::Detached all = table.DetachFrom(0);
  EXPECT_EQ(table.RecordCount(), 0);
  table.Attach(std::move(all));
  expectRecords(table, layout, model, "attached whole");
}

INSTANTIATE_TEST_SUITE_P(Layouts, RecordTableStorageTest, ::testing::ValuesIn(layouts()),
                         [](const auto& param) {
                           // Names of parameterized tests may hold only letters, digits and
                           // underscores, so "narrow texts" becomes "narrow_texts".
                           std::string name = param.param.name;
                           for (char& c : name)
                             if (c == ' ') c = '_';
                           return name;
                         });

}  // namespace
}  // namespace ordal
