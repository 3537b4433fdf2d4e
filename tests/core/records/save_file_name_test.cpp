/*
 * Checks which file name ApplySaveExtension returns for a save dialog's filter string, chosen
 * entry and typed name. The filter alternates labels and patterns between bars, and entries count
 * from 1.
 */
#include "records/save_file_name.h"

#include <gtest/gtest.h>

namespace ordal {
namespace {

TEST(ApplySaveExtension, KeepsAFilterExtensionElseAppendsTheChosenOne) {
  const char* agf = "代发数据文件(*.agf)|*.agf";
  const char* two = "Excel文件(*.xlsx)|*.xlsx|Excel文件(*.xls)|*.xls";
  struct Case {
    const char* filter;
    int entry;
    const char* name;
    const char* result;
  } cases[] = {
      {agf, 1, "a.agf", "a.agf"},
      {agf, 1, "may", "may.agf"},
      {agf, 1, "may.txt", "may.txt.agf"},
      {agf, 1, "/home/u/A.AGF", "/home/u/A.AGF"},
      {agf, 1, "/home/u/x.agf.bak", "/home/u/x.agf.bak.agf"},
      {agf, 1, "/home/u.v/list", "/home/u.v/list.agf"},
      {agf, 1, "C:\\u.v\\list", "C:\\u.v\\list.agf"},
      {agf, 1, "a.ag", "a.ag.agf"},  // a prefix of an extension is not the extension
      {"批量开户数据文件(*.btk)|*.btk", 1, "list", "list.btk"},
      {two, 1, "book", "book.xlsx"},
      {two, 2, "book", "book.xls"},
      {two, 1, "book.xls", "book.xls"},
      {two, 2, "book.XLSX", "book.XLSX"},
      {two, 2, "book.csv", "book.csv.xls"},
      {two, 3, "book", "book"},  // no such entry
      {"所有文件|*.agf;*.agk", 1, "a.agk", "a.agk"},
      {"所有文件|*.agf;*.agk", 1, "a", "a.agf"},
      {"所有文件|*.*", 1, "a", "a"},
      {"所有文件|*", 1, "a", "a"},
  };
  // An extension of any entry in the filter is kept, whatever its case, so "book.xls" stays even
  // with the xlsx entry chosen. Otherwise the first pattern of the chosen entry is appended,
  // unless it is a wildcard. A dot in a folder name does not count as an extension.
  for (const Case& c : cases) {
    EXPECT_EQ(ApplySaveExtension(QString::fromUtf8(c.filter), c.entry, QString::fromUtf8(c.name)),
              QString::fromUtf8(c.result))
        << c.filter << " / " << c.entry << " / " << c.name;
  }
}

}  // namespace
}  // namespace ordal
