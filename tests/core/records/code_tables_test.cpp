/*
 * Checks code tables at three levels. CodeTables built from text in memory shows the lookup rules,
 * where listing and HasCode take codes exactly while CodeText ignores case and may go on into
 * sub-tables. The free functions HasCode, CodeText and FillCodeBox share one set per process,
 * loaded on first use and kept until it is reset or loaded from another path, so tests must reset
 * it around a change of directory. The last group reads the shipped Param.ini and checks its
 * contents against what the records and dialogs need.
 */
#include "records/code_tables.h"

#include <QFile>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "config/app_paths.h"

namespace ordal {
namespace {

GbkString G(const char* utf8) { return ToGbk(QString::fromUtf8(utf8)); }
QString U(const char* utf8) { return QString::fromUtf8(utf8); }

// Built to expose the lookup rules: P01 and p01 differ in case alone, A1 stands in two sub-tables
// under different names, and section names mix upper and lower case. OTHER_A looks like a
// sub-table of OTHER but must not be searched as one.
CodeTables Sample() {
  return CodeTables(
      ParseParamIni(G("[CICOPTYP]\n"
                      "01=身份证\n"
                      "P01=居民身份证\n"
                      "p01=小写的\n"
                      "[CivCtCod]\n"
                      "A=甲类\n"
                      "B=乙类\n"
                      "C=丙类\n"
                      "[CIVCTCOD_A]\n"
                      "A1=甲一\n"
                      "[civctcod_b]\n"
                      "A1=乙里的甲一\n"
                      "B1=乙一\n"
                      "[CIVCTCOD_C]\n"
                      "C=丙类\n"
                      "[OTHER]\n"
                      "A=x\n"
                      "[OTHER_A]\n"
                      "Z=only in a sub-table\n")));
}

TEST(CodeTables, ItemsAreCodeSeparatorName) {
  const CodeTables t = Sample();
  // The items keep the order of the lines, and codes differing in case stay separate. Section
  // names, in contrast, match in either case.
  EXPECT_EQ(t.Items("CICOPTYP"),
            QStringList({U("01 : 身份证"), U("P01 : 居民身份证"), U("p01 : 小写的")}));
  EXPECT_EQ(t.Items("cicoptyp").size(), 3);
  EXPECT_TRUE(t.Items("MISSING").isEmpty());
}

TEST(CodeTables, HasCodeComparesExactly) {
  const CodeTables t = Sample();
  EXPECT_TRUE(t.HasCode("CICOPTYP", "P01"));
  EXPECT_TRUE(t.HasCode("cicoptyp", "01"));
  // Codes are compared as text, not as numbers, so "1" does not find "01".
  EXPECT_FALSE(t.HasCode("CICOPTYP", "1"));
  EXPECT_FALSE(t.HasCode("CIVCTCOD", "a"));
  EXPECT_FALSE(t.HasCode("MISSING", "A"));
  EXPECT_TRUE(t.HasCode("CIVCTCOD_B", "B1"));
  EXPECT_FALSE(t.HasCode("CIVCTCOD", "B1"));  // no sub-table search
}

TEST(CodeTables, CodeTextIgnoresCaseAndSearchesOccupationSubTables) {
  const CodeTables t = Sample();
  struct Case {
    const char* section;
    const char* code;
    const char* name;
  } cases[] = {
      {"CICOPTYP", "P01", "居民身份证"},
      {"CICOPTYP", "p01", "居民身份证"},  // the first line of either case
      {"CICOPTYP", "X", ""},
      {"MISSING", "P01", ""},
      {"CIVCTCOD", "B", "乙类"},
      {"CIVCTCOD", "A1", "甲一"},  // the first category that lists it
      {"civctcod", "b1", "乙一"},
      {"CIVCTCOD", "C", "丙类"},
      {"CIVCTCOD", "Q", ""},
      {"OTHER", "Z", ""},  // only CIVCTCOD has sub-tables
  };
  // For "b1" the main section has no match and CIVCTCOD_A lists just A1, so the search goes on to
  // the second category's sub-table and returns its B1.
  for (const Case& c : cases) {
    EXPECT_EQ(FromGbk(t.CodeText(c.section, c.code)), U(c.name)) << c.section << " " << c.code;
  }
}

class CodeTableCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    AppPaths::SetConfigDirOverride(dir_.path());
    // Comes after the override, so tables cached by an earlier test are dropped and the next
    // lookup reads from this test's directory.
    ResetCodeTables();
  }
  void TearDown() override {
    // Tables read from the temporary file must not stay cached for whatever test runs next in the
    // process.
    ResetCodeTables();
    AppPaths::SetConfigDirOverride(QString());
  }
  // Returns void because ASSERT macros require it. The file is closed when f goes out of scope, so
  // the bytes are written before the caller's next lookup.
  void WriteParamIni(const QByteArray& bytes) {
    QFile f(dir_.filePath(QStringLiteral("Param.ini")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
  }
  QTemporaryDir dir_;
};

TEST_F(CodeTableCacheTest, ReadsParamIniOnceForTheRun) {
  WriteParamIni(G("[CICOPTYP]\r\n01=身份证\r\n"));
  EXPECT_EQ(FillCodeBox("CICOPTYP"), QStringList({U("01 : 身份证")}));
  WriteParamIni(G("[CICOPTYP]\r\n02=护照\r\n"));
  EXPECT_TRUE(HasCode("CICOPTYP", "01"));  // not reloaded
  EXPECT_FALSE(HasCode("CICOPTYP", "02"));
  ResetCodeTables();
  EXPECT_EQ(FromGbk(CodeText("CICOPTYP", "02")), U("护照"));
}

TEST_F(CodeTableCacheTest, MissingFileGivesEmptyTablesForTheRun) {
  // Starts with an old item selected, to show that filling from a missing section clears the list
  // and sets the selection to -1.
  PickList list{{U("stale")}, 0};
  FillCodeBox("SYCNRCOD", list);
  EXPECT_TRUE(list.items.isEmpty());
  EXPECT_EQ(list.selected, -1);
  EXPECT_FALSE(HasCode("SYCNRCOD", "CHN"));
  EXPECT_TRUE(CodeText("SYCNRCOD", "CHN").isEmpty());
  WriteParamIni("[SYCNRCOD]\nCHN=x\n");
  // The failed load is remembered too: a file that appears later is not read until the tables are
  // reset.
  EXPECT_FALSE(HasCode("SYCNRCOD", "CHN"));
}

TEST_F(CodeTableCacheTest, LoadsFromAGivenPath) {
  const QString other = dir_.filePath(QStringLiteral("other.ini"));
  QFile f(other);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("[T]\nk=v\n");
  // QFile buffers its writes, so without closing first the loader could find the file still empty.
  f.close();
  LoadCodeTablesFrom(other);
  EXPECT_EQ(CodeText("t", "K"), QByteArray("v"));
}

// The installation's own tables.
class ShippedParamIniTest : public ::testing::Test {
 protected:
  // Parses the file once for the whole group. gtest creates a new fixture object for each test, so
  // the tables are held in a static member and deleted after the last test.
  static void SetUpTestSuite() {
    tables_ =
        new CodeTables(CodeTables::FromFile(QStringLiteral(ORDAL_SOURCE_DIR "/data/Param.ini")));
  }
  static void TearDownTestSuite() { delete tables_; }
  static const CodeTables* tables_;
};
const CodeTables* ShippedParamIniTest::tables_ = nullptr;

TEST_F(ShippedParamIniTest, HoldsEveryTableTheProgramReads) {
  for (const char* s : {"SYCNRCOD", "CICOPTYP", "CIVCTCOD", "SYFTCCOD", "OTCFLAG", "M3CRSNID",
                        "PRVCHN", "KOVRABBKTYP", "KOVRAERRCODE"}) {
    const CodeSection* section = tables_->Section(s);
    ASSERT_NE(section, nullptr) << s;
    EXPECT_FALSE(section->lines.isEmpty()) << s;
  }
}

TEST_F(ShippedParamIniTest, CountriesAreTheIsoCodesWithChineseNames) {
  for (const char* s : {"SYCNRCOD", "SYFTCCOD"}) {
    const CodeSection* section = tables_->Section(s);
    ASSERT_NE(section, nullptr);
    QSet<QByteArray> codes;
    for (const CodeLine& line : section->lines) {
      EXPECT_EQ(line.code.size(), 3) << line.code.constData();
      EXPECT_FALSE(line.name.isEmpty());
      codes.insert(line.code);
    }
    // The set drops repeated codes and the line count does not; both being 249 means that no code
    // is listed twice.
    EXPECT_EQ(codes.size(), 249) << s;
    EXPECT_EQ(section->lines.size(), 249) << s;
  }
  struct Case {
    const char* code;
    const char* name;
  } cases[] = {{"CHN", "中国"},     {"USA", "美国"},     {"HKG", "中国香港"},
               {"MAC", "中国澳门"}, {"TWN", "中国台湾"}, {"DEU", "德国"}};
  for (const Case& c : cases) {
    EXPECT_EQ(FromGbk(tables_->CodeText("SYCNRCOD", c.code)), U(c.name)) << c.code;
    EXPECT_EQ(FromGbk(tables_->CodeText("SYFTCCOD", c.code)), U(c.name)) << c.code;
  }
}

TEST_F(ShippedParamIniTest, CodesFitTheirRecordFields) {
  struct Width {
    const char* section;
    // Counted in stored bytes, as in the record's field. The province allowance is wide because
    // that field also takes typed text outside China.
    int bytes;
  } widths[] = {{"CICOPTYP", 3}, {"OTCFLAG", 1},     {"M3CRSNID", 1},    {"CIVCTCOD", 4},
                {"PRVCHN", 50},  {"KOVRABBKTYP", 2}, {"KOVRAERRCODE", 7}};
  for (const Width& w : widths) {
    for (const CodeLine& line : tables_->Section(w.section)->lines) {
      EXPECT_LE(line.code.size(), w.bytes) << w.section << " " << line.code.constData();
    }
  }
  for (const CodeLine& category : tables_->Section("CIVCTCOD")->lines) {
    // Each category needs a section of its own, even one without finer codes: category 7 needs
    // CIVCTCOD_7.
    const CodeSection* sub = tables_->Section("CIVCTCOD_" + category.code);
    ASSERT_NE(sub, nullptr) << category.code.constData();
    for (const CodeLine& line : sub->lines) EXPECT_LE(line.code.size(), 4);
  }
  // The error status is the first character of the name: a Latin letter other than the
  // "O" that stands for an unknown code.
  for (const CodeLine& line : tables_->Section("KOVRAERRCODE")->lines) {
    ASSERT_FALSE(line.name.isEmpty());
    // The first byte of the GBK name. A name starting with a Chinese character has a lead byte
    // outside A to Z and fails the range test.
    const char letter = line.name[0];
    EXPECT_TRUE(letter >= 'A' && letter <= 'Z' && letter != 'O') << line.code.constData();
  }
}

TEST_F(ShippedParamIniTest, EntriesTheDialogsAndFormatsRelyOn) {
  struct Case {
    const char* section;
    const char* code;
    const char* name;
  } cases[] = {
      {"CICOPTYP", "P01", "居民身份证"},
      {"CICOPTYP", "P03", "户口簿"},
      {"OTCFLAG", "Y", "是"},
      {"OTCFLAG", "N", "否"},
      {"PRVCHN", "110000", "北京市"},
      {"PRVCHN", "440000", "广东省"},
      {"PRVCHN", "820000", "澳门特别行政区"},
      {"CIVCTCOD", "2", "专业技术人员"},
      {"CIVCTCOD", "2-08", "教学人员"},
      {"CIVCTCOD", "6-29", "建筑施工人员"},
      {"KOVRABBKTYP", "05", "交通银行"},
  };
  // The codes 2-08 and 6-29 test the shipped sub-tables through the main section, as CodeText is
  // asked for CIVCTCOD and not for CIVCTCOD_2 or CIVCTCOD_6.
  for (const Case& c : cases) {
    EXPECT_EQ(FromGbk(tables_->CodeText(c.section, c.code)), U(c.name))
        << c.section << " " << c.code;
  }
  EXPECT_EQ(tables_->Section("PRVCHN")->lines.size(), 34);
  EXPECT_EQ(tables_->Section("M3CRSNID")->lines.size(), 2);
  // A code that a category lists only as itself, and a category's own code that its
  // sub-table does not list.
  EXPECT_EQ(tables_->Items("CIVCTCOD_7"), QStringList({U("7 : 军人")}));
  EXPECT_FALSE(tables_->HasCode("CIVCTCOD_2", "2"));
  // A code the answers are tested with as unknown.
  EXPECT_TRUE(tables_->CodeText("KOVRAERRCODE", "E123456").isEmpty());
}

}  // namespace
}  // namespace ordal
