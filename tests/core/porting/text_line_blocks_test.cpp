// The blocks of a text export's lines are the same bytes, and the same refused row, whether
// one thread makes them or several do.
#include "porting/text_line_blocks.h"

#include <gtest/gtest.h>

#include <random>

#include "datafiles/column_map.h"
#include "datafiles/file_format.h"
#include "records/layouts.h"
#include "records/record_table.h"
#include "text/conversion_error.h"
#include "text/gbk.h"
#include "text/ordal_error.h"

namespace ordal {
namespace {

void fillPayroll(RecordTable& table, int count) {
  DefineLaiPanTable(table);
  // A fixed seed gives the same rows in every run, so a failure can be repeated.
  std::mt19937 rng(3);
  const QByteArray names[] = {ToGbk(QStringLiteral("张三")), ToGbk(QStringLiteral("李四五")),
                              "Wang", QByteArray()};
  for (int i = 0; i < count; ++i) {
    table.Append();
    // An empty name is not written at all, so about a quarter of the rows keep a name field that
    // was never set.
    if (const QByteArray& name = names[rng() % 4]; !name.isEmpty()) table.SetAsText(0, name);
    table.SetAsText(1, QByteArray::number(qulonglong(rng())));
    table.SetAsText(2, QByteArray::number(int(rng() % 200000) - 100000) + ".5");
    if (rng() % 2) table.SetAsText(3, "R" + QByteArray::number(i));
    table.Post();
  }
}

struct Made {
  QByteArray bytes;
  QList<int> firsts;
  int refusedRow = -1;
  QString refusal;
};

// Every block in the order handed back, up to the first refused row.
Made makeAll(const RecordTable& table, const FieldInfos& columns, int threads) {
  Made made;
  TextLineBlocks blocks(table, columns, '\t', threads);
  TextLineBlocks::Block block;
  while (blocks.Next(block)) {
    made.firsts.append(block.first);
    // Only the first block.size bytes count. They are copied at once, because the same block is
    // handed to Next again.
    made.bytes.append(block.bytes.data(), qsizetype(block.size));
    if (block.refusedRow >= 0) {
      made.refusedRow = block.refusedRow;
      try {
        // The refusal arrives as a stored exception and is thrown again here to read its message.
        // An exception of another type is not caught and fails the test.
        std::rethrow_exception(block.error);
      } catch (const ConversionError& e) {
        made.refusal = e.message();
      }
      break;
    }
  }
  return made;
}

TEST(TextLineBlocks, SameBytesAndRefusalWhateverTheThreads) {
  // Nine full blocks and 77 rows more make ten blocks, the last one short.
  constexpr int kRows = 9 * TextLineBlocks::kBlockRows + 77;
  RecordTable table;
  fillPayroll(table, kRows);
  // The accounts are random, so the order by account differs from the order of appending, and the
  // blocks have to follow the index.
  table.SetIndex(IndexDef{"ByAccount", {IndexKey{1, false}}});
  FieldInfos columns;
  BuildColumnMap(table, kPayrollData, false, columns);

  QByteArray simple;
  TextLineWriter lines(table, columns, '\t');
  for (int row = 0; row < kRows; ++row) lines.AppendLine(row, simple);

  QList<int> firsts;
  for (int b = 0; b < 10; ++b) firsts.append(b * TextLineBlocks::kBlockRows);
  for (const int threads : {1, 2, 3, 4, 8}) {
    SCOPED_TRACE(threads);
    const Made made = makeAll(table, columns, threads);
    EXPECT_EQ(made.firsts, firsts);
    EXPECT_EQ(made.refusedRow, -1);
    EXPECT_TRUE(made.bytes == simple);
  }

  // Refused values in two blocks: the first in row order is told, and the lines before it
  // are complete.
  for (const int refused : {5 * TextLineBlocks::kBlockRows + 3, 8 * TextLineBlocks::kBlockRows}) {
    table.MoveTo(refused);
    table.Edit();
    // The line break goes into column 3, while the index is on column 1, so the edit moves no row.
    table.SetAsText(3, "R\n");
    table.Post();
  }
  const int first = 5 * TextLineBlocks::kBlockRows + 3;
  QByteArray before;
  TextLineWriter again(table, columns, '\t');
  for (int row = 0; row < first; ++row) again.AppendLine(row, before);
  for (const int threads : {1, 2, 4}) {
    SCOPED_TRACE(threads);
    const Made made = makeAll(table, columns, threads);
    EXPECT_EQ(made.refusedRow, first);
    EXPECT_EQ(made.refusal,
              QStringLiteral("第 %1 条记录的“参考号”中有换行符，无法写入Text文件.").arg(first + 1));
    // The block with the refused row still gives its three lines before that row. The message
    // counts rows from 1, hence first + 1 above.
    EXPECT_TRUE(made.bytes == before);
  }
}

}  // namespace
}  // namespace ordal
