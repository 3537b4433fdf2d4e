/*
 * Checks the reading of .xls files at three depths. Most tests describe a workbook in JSON, have
 * the fixture's generator write it, and read it back through ReadWorkbookSheet. The root entry
 * test patches bytes of such a file and goes through ReadXlsSheet, which takes the compound file
 * from memory. The crafted tests assemble a bare workbook stream from records and hand it to
 * ReadBiff8Sheet. The last test cuts and changes a generated file and uses both lower entries,
 * expecting either a sheet or an OrdalError.
 */
#include <QJsonArray>
#include <QJsonObject>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include "excel_fixture.h"
#include "porting/biff8_workbook.h"
#include "porting/excel_cell.h"
#include "porting/excel_sheet.h"
#include "porting/excel_workbook.h"
#include "porting/excel_xls_reader.h"
#include "text/damaged_data_error.h"
#include "text/ordal_error.h"

namespace ordal {
namespace {

using excel_test::ExcelTest;
using excel_test::ReadFileBytes;
using excel_test::WriteXlsWorkbook;
using Type = ExcelCell::Type;

// Builds one JSON object for the generator from a braced list of pairs. If a key is given twice,
// the later value stays.
QJsonObject obj(std::initializer_list<QPair<QString, QJsonValue>> pairs) {
  QJsonObject o;
  for (const auto& [k, v] : pairs) o.insert(k, v);
  return o;
}

// One cell as the generator is told to write it, with the type and text the reader should return.
// A plain JSON string or number is the simplest form; an object picks a certain record, format or
// cached result. The type is not checked when no cell is expected.
struct CellCase {
  const char* what;
  QJsonValue cell;
  Type type;
  std::optional<QString> text;  // nullopt: no cell at all
};

// The trace puts the case's name in front of a failure, which would otherwise show only this
// function's lines. The types are compared as ints so that googletest can print them.
void expectCell(const ExcelSheet& sheet, int row, int column, const CellCase& c) {
  SCOPED_TRACE(c.what);
  const ExcelCell* cell = sheet.Cell(row, column);
  if (!c.text) {
    EXPECT_EQ(cell, nullptr);
    return;
  }
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(int(cell->type), int(c.type));
  EXPECT_EQ(sheet.CellText(row, column), c.text);
}

// Writes a described workbook and reads it straight back. Repeated calls under the default name
// replace the same file, so a test that needs two files at once has to name them.
class XlsReaderTest : public ExcelTest {
 protected:
  ExcelSheet write(const QJsonObject& book, const QString& name = QStringLiteral("t.xls")) {
    const QString file = path(name);
    WriteXlsWorkbook(file, book);
    return ReadWorkbookSheet(file);
  }
};

// Every kind of cell record, each in its own row of column A.
TEST_F(XlsReaderTest, CellKinds) {
  const QString longChinese = QString(5000, QChar(0x4E2D));  // 10,000 bytes: two CONTINUEs
  // The Latin letters fit in one byte each, the last two characters need two. At 9,000 bytes the
  // text is longer than one record's 8,224, so the width can change where the next record takes
  // over.
  const QString latinThenChinese = QString(9000, QLatin1Char('a')) + QStringLiteral("中文");
  // Doubles near 6.2e18 lie 1,024 apart, so the 19-digit number ending in 6789 comes back ending
  // in 7024. Whether a number is a date depends on its format: 14, 22, 31 and 45 are dates or
  // times, 4 is not. In a custom code, letters that are quoted, escaped or inside brackets such as
  // [Red] do not count. An empty formula text gives no cell, while a formula whose text record is
  // missing gives a cell of type FormulaWithoutValue with empty text.
  const CellCase cases[] = {
      {"shared text", "张三", Type::Text, QStringLiteral("张三")},
      {"number", 1234.56, Type::Number, QStringLiteral("1234.56")},
      {"15 digits", 622202100112345.0, Type::Number, QStringLiteral("622202100112345")},
      // A double holds no more: the reader gives the number the cell holds, as Excel would.
      {"19 digits", obj({{"number", "6222021001123456789"}}), Type::Number,
       QStringLiteral("6222021001123457024")},
      {"rk integer", obj({{"rk", 42}}), Type::Number, QStringLiteral("42")},
      {"rk negative", obj({{"rk", -7}}), Type::Number, QStringLiteral("-7")},
      {"rk hundredths", obj({{"rk", 1234.56}}), Type::Number, QStringLiteral("1234.56")},
      {"rk double", obj({{"rk", 0.5}}), Type::Number, QStringLiteral("0.5")},
      {"label", obj({{"label", "内联文本"}}), Type::Text, QStringLiteral("内联文本")},
      {"true", obj({{"bool", true}}), Type::Boolean, QStringLiteral("TRUE")},
      {"false", obj({{"bool", false}}), Type::Boolean, QStringLiteral("FALSE")},
      {"error", obj({{"error", 0x07}}), Type::Error, QStringLiteral("#DIV/0!")},
      {"error n/a", obj({{"error", 0x2A}}), Type::Error, QStringLiteral("#N/A")},
      {"date 14", obj({{"date", 46387}, {"format", 14}}), Type::Date, QStringLiteral("46387")},
      {"date time 22", obj({{"date", 46387.5}, {"format", 22}}), Type::Date,
       QStringLiteral("46387.5")},
      {"time 45", obj({{"date", 0.25}, {"format", 45}}), Type::Date, QStringLiteral("0.25")},
      {"chinese date 31", obj({{"date", 46387}, {"format", 31}}), Type::Date,
       QStringLiteral("46387")},
      {"amount 4", obj({{"number", 46387}, {"format", 4}}), Type::Number, QStringLiteral("46387")},
      {"own date code", obj({{"date", 45351}, {"code", "yyyy\"年\"m\"月\"d\"日\""}}), Type::Date,
       QStringLiteral("45351")},
      {"own time code", obj({{"date", 0.5}, {"code", "[$-804]h:mm AM/PM"}}), Type::Date,
       QStringLiteral("0.5")},
      {"quoted d", obj({{"number", 5}, {"code", "0.00\"d\""}}), Type::Number, QStringLiteral("5")},
      {"colour", obj({{"number", -5}, {"code", "#,##0.00_);[Red](#,##0.00)"}}), Type::Number,
       QStringLiteral("-5")},
      {"escaped s", obj({{"number", 3}, {"code", "0\\s"}}), Type::Number, QStringLiteral("3")},
      {"formula number", obj({{"formula", 3000}}), Type::Number, QStringLiteral("3000")},
      {"formula date", obj({{"formula", 46388}, {"format", 14}}), Type::Date,
       QStringLiteral("46388")},
      {"formula text", obj({{"formula", "合计"}, {"cached", "string"}}), Type::Text,
       QStringLiteral("合计")},
      {"shared formula text", obj({{"formula", "共享"}, {"cached", "string"}, {"shared", true}}),
       Type::Text, QStringLiteral("共享")},
      {"formula bool", obj({{"formula", 1}, {"cached", "bool"}}), Type::Boolean,
       QStringLiteral("TRUE")},
      {"formula error", obj({{"formula", 0x17}, {"cached", "error"}}), Type::Error,
       QStringLiteral("#REF!")},
      {"formula empty text", obj({{"formula", ""}, {"cached", "empty"}}), Type::Text, std::nullopt},
      {"formula without its text", obj({{"formula", ""}, {"cached", "none"}}),
       Type::FormulaWithoutValue, QString()},
      {"formula to recalc", obj({{"formula", 12.5}, {"recalc", true}}), Type::Number,
       QStringLiteral("12.5")},
      {"long formula text", obj({{"formula", longChinese}, {"cached", "string"}}), Type::Text,
       longChinese},
      {"long shared text", longChinese, Type::Text, longChinese},
      {"width changes", latinThenChinese, Type::Text, latinThenChinese},
  };
  QJsonArray rows;
  for (const CellCase& c : cases) rows.append(QJsonArray{c.cell});
  const ExcelSheet sheet = write(QJsonObject{{"name", "工资"}, {"rows", rows}});
  EXPECT_EQ(sheet.Name, QStringLiteral("工资"));
  // Case i stands in row i + 1, because rows count from 1 and each case fills one row.
  for (int i = 0; i < int(std::size(cases)); ++i) expectCell(sheet, i + 1, 1, cases[i]);
  // The last case has a cell, so the last row equals the number of cases; a case without a cell
  // belongs further up.
  EXPECT_EQ(sheet.LastRow(), int(std::size(cases)));
}

// A run of RK cells in one record (MULRK) lands in consecutive columns.
TEST_F(XlsReaderTest, MulRk) {
  // Appended, not braced: a braced list of one array is that array's copy to some compilers.
  QJsonArray rows;
  // The null leaves column 1 empty, so the run starts at column 2 and a reader that ignores the
  // record's first column would be caught. The text after the run checks that the columns go on
  // correctly from 5.
  rows.append(
      QJsonArray{QJsonValue(), obj({{"rk", 1}}), obj({{"rk", 2.5}}), obj({{"rk", -300}}), "end"});
  const ExcelSheet sheet = write(QJsonObject{{"rows", rows}});
  EXPECT_EQ(sheet.CellText(1, 1), std::nullopt);
  EXPECT_EQ(sheet.CellText(1, 2), QStringLiteral("1"));
  EXPECT_EQ(sheet.CellText(1, 3), QStringLiteral("2.5"));
  EXPECT_EQ(sheet.CellText(1, 4), QStringLiteral("-300"));
  EXPECT_EQ(sheet.CellText(1, 5), QStringLiteral("end"));
}

// Shared strings cut into CONTINUE records everywhere: inside the characters (where the next
// record says their width anew), inside rich-text runs and phonetic data.
TEST_F(XlsReaderTest, SharedStringsAcrossContinueRecords) {
  // Each text is one letter longer than the one before, so cuts fall at ever new positions. Two in
  // three also end in Chinese: number 4 is 户名4-xxxx账号, number 3 is 户名3-xxx.
  QStringList texts;
  for (int i = 0; i < 40; ++i)
    texts << QStringLiteral("户名%1-").arg(i) + QString(i, QLatin1Char('x')) +
                 (i % 3 ? QStringLiteral("账号") : QString());
  QJsonArray rows;
  for (const QString& t : texts) rows.append(QJsonArray{t});
  for (const bool rich : {false, true}) {
    // The small limits force many cuts at different offsets, while 8224 is the most data a BIFF8
    // record may hold. Each limit runs with and without the rich data, whose extra bytes move the
    // cuts again.
    for (const int limit : {23, 40, 8224}) {
      SCOPED_TRACE(QStringLiteral("rich %1 limit %2").arg(rich).arg(limit).toStdString());
      const ExcelSheet sheet =
          write(QJsonObject{{"rows", rows}, {"rich", rich}, {"sst_record_limit", limit}});
      for (int i = 0; i < texts.size(); ++i) EXPECT_EQ(sheet.CellText(i + 1, 1), texts[i]);
    }
  }
}

TEST_F(XlsReaderTest, DateSystem1904) {
  // The first row pairs a date of 0 with a plain 0; the second holds the same date once as a
  // number and once as a formula's result.
  const QJsonArray rows{QJsonArray{obj({{"date", 0}, {"format", 14}}), 0},
                        QJsonArray{obj({{"date", 45000}, {"format", 14}}),
                                   obj({{"formula", 45000}, {"format", 14}})}};
  const ExcelSheet sheet = write(QJsonObject{{"rows", rows}, {"date1904", true}});
  // 1 January 1904 is day 1462 of the 1900 system; plain numbers stay as they are.
  EXPECT_EQ(sheet.CellText(1, 1), QStringLiteral("1462"));
  // Only cells with a date format are shifted, so the plain 0 stays 0. Both dates in row 2 become
  // 45000 + 1462 = 46462, the formula's cached result included.
  EXPECT_EQ(sheet.CellText(1, 2), QStringLiteral("0"));
  EXPECT_EQ(sheet.CellText(2, 1), QStringLiteral("46462"));
  EXPECT_EQ(sheet.CellText(2, 2), QStringLiteral("46462"));
  EXPECT_EQ(sheet.Cell(2, 2)->type, Type::Date);
}

// The first worksheet, past a chart sheet; a worksheet by its name, in any case.
TEST_F(XlsReaderTest, SheetChoice) {
  const QString file = path("sheets.xls");
  WriteXlsWorkbook(
      file,
      QJsonObject{{"sheets", QJsonArray{
                                 obj({{"name", "图表"}, {"kind", "chart"}}),
                                 obj({{"name", "第一"}, {"rows", QJsonArray{QJsonArray{"a"}}}}),
                                 obj({{"name", "Second"}, {"rows", QJsonArray{QJsonArray{"b"}}}}),
                             }}});
  // The chart sheet comes first in the workbook, so the default choice has to skip it.
  const ExcelSheet first = ReadWorkbookSheet(file);
  EXPECT_EQ(first.Name, QStringLiteral("第一"));
  EXPECT_EQ(first.CellText(1, 1), QStringLiteral("a"));
  // The sheet is found although the case differs, and its name comes back as the workbook spells
  // it, not as it was asked for.
  const ExcelSheet second = ReadWorkbookSheet(file, QStringLiteral("second"));
  EXPECT_EQ(second.Name, QStringLiteral("Second"));
  EXPECT_EQ(second.CellText(1, 1), QStringLiteral("b"));
  // A chart sheet asked for by name is refused, but the file is not damaged. DamagedDataError is
  // itself an OrdalError, so its handler has to stand first; the other way round the general
  // handler would take both and the difference would go unnoticed.
  try {
    ReadWorkbookSheet(file, QStringLiteral("图表"));
    ADD_FAILURE() << "a chart sheet was read";
  } catch (const DamagedDataError&) {
    ADD_FAILURE() << "reported as damaged";
  } catch (const OrdalError& e) {
    EXPECT_TRUE(e.message().contains(QStringLiteral("图表")));
  }
  // The older stream name holds a BIFF8 workbook too.
  const ExcelSheet book =
      write(QJsonObject{{"rows", QJsonArray{QJsonArray{"c"}}}, {"stream", "Book"}}, "book.xls");
  EXPECT_EQ(book.CellText(1, 1), QStringLiteral("c"));
}

// Workbooks that are whole but cannot be read say why, in their own words.
TEST_F(XlsReaderTest, ProtectedAndOldWorkbooks) {
  const QJsonArray rows{QJsonArray{"a"}};
  // The expected message is kept as a function, because its text depends on the file's path, which
  // is known only inside the loop.
  struct Case {
    const char* name;
    QJsonObject book;
    QString (*message)(const QString&);
  };
  // Version 0x0500 stands where a BIFF8 workbook has 0x0600. The stream name does not decide,
  // since the test above reads a BIFF8 workbook from a stream called Book.
  const Case cases[] = {
      {"protected.xls", QJsonObject{{"rows", rows}, {"protected", true}}, ProtectedWorkbookMessage},
      {"excel95.xls", QJsonObject{{"rows", rows}, {"version", 0x0500}, {"stream", "Book"}},
       OldWorkbookFormatMessage},
  };
  for (const Case& c : cases) {
    const QString file = path(QString::fromLatin1(c.name));
    WriteXlsWorkbook(file, c.book);
    try {
      ReadWorkbookSheet(file);
      ADD_FAILURE() << c.name;
    } catch (const OrdalError& e) {
      EXPECT_EQ(e.message(), c.message(file)) << c.name;
    }
  }
}

// Sibling links on the root entry of the compound file lead nowhere a reader looks: the
// workbook reads as without them, even where they point at its own stream's entry.
TEST_F(XlsReaderTest, RootEntrySiblingsAreIgnored) {
  const QString file = path("root.xls");
  WriteXlsWorkbook(file, QJsonObject{{"rows", QJsonArray{QJsonArray{"a"}}}});
  const QByteArray original = ReadFileBytes(file);
  // Reads four bytes, lowest first. The casts to quint8 matter because char may be signed, and a
  // byte of 0x80 or more would then spread its sign over the higher bits.
  const auto u32 = [&](qsizetype at) {
    return quint32(quint8(original[at])) | quint32(quint8(original[at + 1])) << 8 |
           quint32(quint8(original[at + 2])) << 16 | quint32(quint8(original[at + 3])) << 24;
  };
  // The generator's directory: the root, the workbook stream, two unused entries.
  const qsizetype root = 512 + qsizetype(u32(0x30)) * 512;
  // Asserts the layout the cases depend on: entry 1 is the workbook stream. If the generator
  // ordered its directory otherwise, the patches below would test something else.
  ASSERT_EQ(u32(root + 0x4C), 1u);  // the root's child
  struct Case {
    const char* what;
    int offset;
    quint32 entry;
  };
  // In a directory entry the left sibling stands at 0x44 and the right one at 0x48. Entry 0 is the
  // root itself, so the last case makes a link that leads back to where it started; a reader that
  // followed it could loop.
  const Case cases[] = {
      {"left sibling: the workbook", 0x44, 1},     {"right sibling: the workbook", 0x48, 1},
      {"left sibling: an unused entry", 0x44, 2},  {"right sibling: an unused entry", 0x48, 3},
      {"right sibling: the root itself", 0x48, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case patches a fresh copy, so links from earlier cases do not add up.
    QByteArray bytes = original;
    // Writes the entry number lowest byte first, the reverse of u32 above: 1 becomes 01 00 00 00.
    for (int i = 0; i < 4; ++i) bytes[root + c.offset + i] = char((c.entry >> (8 * i)) & 0xFF);
    const ExcelSheet sheet = ReadXlsSheet(bytes, file);
    EXPECT_EQ(sheet.CellText(1, 1), QStringLiteral("a"));
    EXPECT_EQ(sheet.LastRow(), 1);
  }
}

// ---- damaged and crafted streams ----

QByteArray record(uint16_t type, const QByteArray& data) {
  // A record is a two-byte type, a two-byte length and the data, both numbers lowest byte first:
  // record(0x000A, {}) gives 0A 00 00 00. The length has 16 bits, so the data must stay below
  // 65,536 bytes.
  QByteArray out;
  out.append(char(type & 0xFF)).append(char(type >> 8));
  out.append(char(data.size() & 0xFF)).append(char((data.size() >> 8) & 0xFF));
  return out + data;
}

// Lays out pairs of value and width in bytes, lowest byte first: {15, 2} becomes 0F 00. The width
// may be at most 4, since shifting a 32-bit value by 32 or more is undefined.
QByteArray le(std::initializer_list<std::pair<uint32_t, int>> fields) {
  QByteArray out;
  for (const auto& [value, bytes] : fields)
    for (int i = 0; i < bytes; ++i) out.append(char((value >> (8 * i)) & 0xFF));
  return out;
}

// Starts a part of the stream: kind 0x0005 opens the workbook globals and 0x0010 a worksheet.
// 0x0600 is the version that marks BIFF8.
QByteArray bofRecord(uint16_t kind) {
  return record(0x0809, le({{0x0600, 2}, {kind, 2}, {0x0DBB, 2}, {0x07CC, 2}, {0, 4}, {6, 4}}));
}

// A workbook stream: globals with the SST given, one sheet of the cell records given.
QByteArray stream(const QByteArray& sst, const QByteArray& cells, int sheetOffsetShift = 0) {
  const QByteArray name = le({{1, 1}, {0, 1}}) + "S";
  // The sheet's entry holds the position of its BOF, which is known only once the globals have
  // been measured. The lambda therefore runs twice, first with 0 to get the size, then with the
  // real position; this works because the position takes four bytes whatever its value.
  auto globals = [&](uint32_t offset) {
    return bofRecord(0x0005) + record(0x0085, le({{offset, 4}, {0, 1}, {0, 1}}) + name) + sst +
           record(0x000A, {});
  };
  // A shift of 0 points exactly at the sheet's BOF, the first byte after the globals. Other shifts
  // make the position wrong on purpose.
  const uint32_t offset = uint32_t(globals(0).size() + sheetOffsetShift);
  return globals(offset) + bofRecord(0x0010) + cells + record(0x000A, {});
}

// A shared string table with one string: the two counts, then a length of one character, flags of
// 0 for one byte per character, and the letter A.
QByteArray oneString() { return record(0x00FC, le({{1, 4}, {1, 4}, {1, 2}, {0, 1}}) + "A"); }

// A cell at row 0, column 0, counted from zero, that shows the shared string with this index. The
// reader reports it as row 1, column 1.
QByteArray labelSst(uint32_t index) {
  return record(0x00FD, le({{0, 2}, {0, 2}, {15, 2}, {index, 4}}));
}

TEST(XlsCraftedStreams, ReadOrRefusedAsDamaged) {
  const QString file = QStringLiteral("crafted.xls");
  // The sound stream is read first. The damaged ones are made from the same pieces, so their
  // refusal can be put down to the one thing changed in them.
  const QByteArray good = stream(oneString(), labelSst(0));
  ASSERT_EQ(ReadBiff8Sheet(good, file).CellText(1, 1), QStringLiteral("A"));
  // Two values starting at column 0 would end at column 1, but the record names 5 as its last
  // column.
  const QByteArray mulrk =
      record(0x00BD, le({{0, 2}, {0, 2}, {15, 2}, {2, 4}, {15, 2}, {6, 4}, {5, 2}}));
  struct Case {
    const char* what;
    QByteArray bytes;
  };
  // The closing EOF is four bytes: cutting two leaves half a record header, cutting four leaves a
  // sheet without an end. The table announcing 50 characters holds one, and flags of 1 ask for two
  // bytes per character where one is left. In the formula case the result's top two bytes are
  // FFFF, which marks a result that is not a number, and 9 is no known kind. 0x7FF80000 as the
  // upper half of a NUMBER makes it NaN.
  const Case damaged[] = {
      {"empty", {}},
      {"no BOF", record(0x000A, {})},
      {"globals without EOF", bofRecord(0x0005)},
      {"record longer than the stream", good.left(good.size() - 2)},
      {"shared string out of range", stream(oneString(), labelSst(1))},
      {"no shared strings at all", stream({}, labelSst(0))},
      {"sheet offset beyond the stream", stream(oneString(), labelSst(0), 100000)},
      {"sheet offset not at a BOF", stream(oneString(), labelSst(0), 2)},
      {"string longer than its record",
       stream(record(0x00FC, le({{1, 4}, {1, 4}, {50, 2}, {0, 1}}) + "A"), labelSst(0))},
      {"half a character",
       stream(record(0x00FC, le({{1, 4}, {1, 4}, {1, 2}, {1, 1}}) + "A"), labelSst(0))},
      {"phonetic data beyond the record",
       stream(record(0x00FC, le({{1, 4}, {1, 4}, {1, 2}, {4, 1}, {0x7FFFFFFF, 4}}) + "A"),
              labelSst(0))},
      {"MULRK whose last column disagrees", stream(oneString(), mulrk)},
      {"short NUMBER", stream(oneString(), record(0x0203, le({{0, 2}, {0, 2}, {15, 2}})))},
      {"unknown error code",
       stream(oneString(), record(0x0205, le({{0, 2}, {0, 2}, {15, 2}, {0x63, 1}, {1, 1}})))},
      {"unknown formula result",
       stream(
           oneString(),
           record(0x0006,
                  le({{0, 2}, {0, 2}, {15, 2}, {9, 4}, {0xFFFF0000, 4}, {0, 2}, {0, 4}, {0, 2}})))},
      {"sheet without EOF", good.left(good.size() - 4)},
      {"NaN in a NUMBER",
       stream(oneString(), record(0x0203, le({{0, 2}, {0, 2}, {15, 2}, {0, 4}, {0x7FF80000, 4}})))},
  };
  // All damage has to end in DamagedDataError with one and the same message. An exception of
  // another type is not caught here and fails the test. The file name serves the message only; no
  // such file is written.
  for (const Case& c : damaged) {
    try {
      ReadBiff8Sheet(c.bytes, file);
      ADD_FAILURE() << c.what << ": read";
    } catch (const DamagedDataError& e) {
      EXPECT_EQ(e.message(), DamagedWorkbookMessage(file)) << c.what;
    }
  }
  // A string table announcing four billion strings holds what it holds.
  const ExcelSheet boasting = ReadBiff8Sheet(
      stream(record(0x00FC, le({{~0u, 4}, {~0u, 4}, {1, 2}, {0, 1}}) + "A"), labelSst(0)), file);
  EXPECT_EQ(boasting.TextCount(), 1);
}

// Every cut of a real stream, and random changes to its bytes: read, or refused with the
// workbook's message; never a crash or a read past the data (the sanitizer build sees those).
TEST_F(XlsReaderTest, CutAndChangedStreamsNeverOverRead) {
  // The rows mix many record kinds: neighbouring rk cells, a formula with cached text, a date, a
  // boolean and a label. The 300 Chinese characters take 600 bytes, so with a limit of 64 the
  // string table is cut many times.
  QJsonArray rows;
  rows.append(QJsonArray{"户名", obj({{"rk", 5}}), obj({{"rk", 6}}), 1.5,
                         obj({{"formula", "x"}, {"cached", "string"}}),
                         obj({{"date", 45000}, {"format", 14}}), obj({{"bool", true}})});
  rows.append(QJsonArray{QString(300, QChar(0x5F20)), obj({{"label", "l"}})});
  const QString file = path("base.xls");
  WriteXlsWorkbook(file, QJsonObject{{"rows", rows}, {"sst_record_limit", 64}, {"rich", true}});
  const QByteArray compound = ReadFileBytes(file);
  // The generator puts the stream after the header, one FAT sector and the directory.
  const QByteArray whole = compound.mid(qsizetype(512) * 3);
  // Reading the unchanged stream first proves that the offset above is right; otherwise each later
  // attempt would merely be refused and the test would check nothing.
  const ExcelSheet base = ReadBiff8Sheet(whole, file);
  ASSERT_EQ(base.CellText(1, 1), QStringLiteral("户名"));
  // The cells are read as well as the sheet, so that a wrong text index would show up too. Only
  // OrdalError is an accepted refusal; other exceptions leave the lambda and fail the test.
  auto tryRead = [&](const QByteArray& bytes, bool compoundFile) {
    try {
      const ExcelSheet sheet =
          compoundFile ? ReadXlsSheet(bytes, file) : ReadBiff8Sheet(bytes, file);
      // A changed byte can turn a row number into a very large one, so no more than four rows are
      // visited. Eight columns go one past the seven that the first row fills.
      for (int r = 1; r <= std::min(sheet.LastRow(), 4); ++r)
        for (int c = 1; c <= 8; ++c) (void)sheet.CellText(r, c);
    } catch (const OrdalError& e) {
      EXPECT_FALSE(e.message().isEmpty());
    }
  };
  for (qsizetype cut = 0; cut < whole.size(); ++cut) tryRead(whole.left(cut), false);
  // The fixed seed makes a failure repeatable. An extra draw anywhere in the loop changes all
  // rounds after it.
  QRandomGenerator random(20240229);
  for (int round = 0; round < 3000; ++round) {
    QByteArray changed = whole;
    // The bound is drawn again on every pass, so a round changes at least one byte and at most
    // four.
    for (int k = 0; k < 1 + int(random.bounded(4)); ++k)
      changed[qsizetype(random.bounded(int(changed.size())))] = char(random.bounded(256));
    tryRead(changed, false);
    // One byte anywhere in the whole file is changed here, so the header, the sector table and the
    // directory are hit as well as the stream; hence the entry that takes the compound file.
    QByteArray changedFile = compound;
    changedFile[qsizetype(random.bounded(int(changedFile.size())))] = char(random.bounded(256));
    tryRead(changedFile, true);
  }
}

}  // namespace
}  // namespace ordal
