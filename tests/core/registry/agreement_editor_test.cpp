/*
 * Drives an AgreementEditor over a small registry and checks both what it shows and what it
 * stores. Add, Replace and Delete change the editor's own rows, returning a refusal when an entry
 * is not acceptable; the registry and its file follow when ApplyChanges runs. The tests therefore
 * look at rows and marks first, then apply, then load a second registry from disk. Rows are
 * addressed by kind and index, and the fixture's agreements occupy index 0 of their kinds, so a
 * newly added row is found at index 1.
 */
#include <gtest/gtest.h>

#include "registry/agreement_editor.h"
#include "registry/agreement_registry.h"
#include "registry/agreement_row.h"
#include "registry_fixture.h"
#include "text/ordal_error.h"

namespace ordal {
namespace {

using testing::RegistryTest;

// Fills both key boxes with the same text, so the mismatch check cannot fire. Cases about
// differing keys spell out the four fields instead.
AgreementEntry Entry(const QString& number, const QString& description, const QString& key) {
  return {number, description, key, key};
}

class AgreementEditorTest : public RegistryTest {
 protected:
  // A registry on disk with payroll ABC (key kabc) and withholding W1 (key kw1).
  void SetUp() override {
    RegistryTest::SetUp();
    AgreementItem& payroll = registry.Add();
    payroll.Kind = kAgreementPayroll;
    payroll.Description = "payroll";
    payroll.SetCurrent("ABC", "kabc");
    AgreementItem& withholding = registry.Add();
    withholding.Kind = kAgreementWithholding;
    withholding.Description = "withholding";
    withholding.SetCurrent("W1", "kw1");
    registry.Save();
    registry.Load();
  }

  // Loads into a separate object, so the assertions see what reached the file and not what is
  // still in the memory of `registry`.
  AgreementRegistry Reread() {
    AgreementRegistry list;
    list.Load();
    return list;
  }

  AgreementRegistry registry;
};

TEST_F(AgreementEditorTest, OpensWithTheRowsOfEachKind) {
  AgreementEditor editor(registry);
  ASSERT_EQ(editor.Rows(1).size(), 1);
  // The third field is the key's mask, one star per character: kabc gives four, and "k 1" further
  // down gives three. The plain key stays in the fourth field.
  EXPECT_EQ(editor.Rows(1)[0].Row, (AgreementRow{"ABC", "payroll", "****", "kabc"}));
  ASSERT_EQ(editor.Rows(2).size(), 1);
  EXPECT_EQ(editor.Rows(2)[0].Row.Number, "W1");
  EXPECT_FALSE(editor.IsChanged());
}

// The first case breaks three rules at once and must report the number, which fixes the order of
// the checks. Five Chinese characters are too long for a key while four pass below, so the limit
// of 8 counts GBK bytes, two for each. The last case clashes with W1 although it is added to kind
// 1: numbers are unique across both kinds, after trimming and regardless of letter case.
TEST_F(AgreementEditorTest, EntryChecksInTheirOrder) {
  struct Case {
    AgreementEntry entry;
    const char* message;
    EntryField field;
  } cases[] = {
      {{" \t", "", "a", "b"}, "请输入协议号！", EntryField::Number},
      {{"N", "  ", "a", "b"}, "请输入协议说明！", EntryField::Description},
      {{"N", "d", "a", "b"}, "两次输入的密钥不一致！", EntryField::Key},
      {{"N", "d", " k", "k"}, "两次输入的密钥不一致！", EntryField::Key},
      {Entry("N", "d", "123456789"), "协议密钥不能超过8个字符！", EntryField::Key},
      {Entry("N", "d", QStringLiteral("密钥密钥密")), "协议密钥不能超过8个字符！", EntryField::Key},
      {Entry("N", QString(101, QLatin1Char('x')), "k"), "协议说明不能超过100个字符！",
       EntryField::Description},
      {Entry("N\nX", "d", "k"), "协议号不能含有控制字符！", EntryField::Number},
      {Entry("N", "d\r\nTtlAmt=1", "k"), "协议说明不能含有控制字符！", EntryField::Description},
      {Entry("abc", "d", "k"), "协议号已经存在！", EntryField::Number},
      {Entry(" w1 ", "d", "k"), "协议号已经存在！", EntryField::Number},
  };
  for (const Case& c : cases) {
    // A new editor for each case keeps one entry from influencing the next.
    AgreementEditor editor(registry);
    const auto refusal = editor.Add(1, c.entry);
    ASSERT_TRUE(refusal.has_value()) << c.message;
    EXPECT_EQ(refusal->Message, QString::fromUtf8(c.message));
    EXPECT_EQ(refusal->Field, c.field) << c.message;
    EXPECT_FALSE(editor.IsChanged());
    EXPECT_EQ(editor.Rows(1).size(), 1);
  }
  // The limits themselves pass.
  AgreementEditor editor(registry);
  // Unlike the key, the description is counted in characters: these 100 take 200 bytes in GBK and
  // still pass.
  EXPECT_FALSE(editor.Add(1, Entry("N", QString(100, QChar(0x4E2D)), "12345678")).has_value());
  EXPECT_FALSE(editor.Add(2, Entry("M", "d", QStringLiteral("密钥密钥"))).has_value());
  EXPECT_FALSE(editor.Add(2, Entry("E", "d", "")).has_value());  // a key may be empty
}

// Trimming removes outer blanks and keeps inner ones, so " k 1 " becomes "k 1". The new agreement
// lands behind the two existing ones, at Items(2).
TEST_F(AgreementEditorTest, AddedRowIsTrimmedAndSavedAsANewAgreement) {
  AgreementEditor editor(registry);
  ASSERT_FALSE(editor.Add(2, Entry("  NEW1 ", QStringLiteral(" 代扣 "), " k 1 ")).has_value());
  EXPECT_TRUE(editor.IsChanged());
  EXPECT_EQ(editor.Rows(2)[1].Row,
            (AgreementRow{"NEW1", ToGbk(QStringLiteral("代扣")), "***", "k 1"}));
  EXPECT_EQ(editor.Rows(2)[1].Mark, RowMark::New);
  EXPECT_FALSE(registry.HasNumber("NEW1"));  // nothing reaches the registry before applying
  editor.ApplyChanges();
  AgreementRegistry disk = Reread();
  ASSERT_EQ(disk.Count(), 3);
  EXPECT_EQ(disk.Items(2).Kind, kAgreementWithholding);
  EXPECT_EQ(disk.Items(2).Description, ToGbk(QStringLiteral("代扣")));
  EXPECT_EQ(disk.KeyOf("NEW1"), "k 1");
}

// The registry has never seen FIRST, so replacing it must leave no history behind. The row stays
// New, and applying creates one agreement with a single number.
TEST_F(AgreementEditorTest, AddThenReplaceBeforeSavingStoresOnlyTheFinalNumber) {
  AgreementEditor editor(registry);
  ASSERT_FALSE(editor.Add(1, Entry("FIRST", "d", "k")).has_value());
  ASSERT_FALSE(editor.Replace(1, 1, Entry("FINAL", "d2", "k2")).has_value());
  EXPECT_EQ(editor.Rows(1)[1].Mark, RowMark::New);
  editor.ApplyChanges();
  AgreementRegistry disk = Reread();
  ASSERT_EQ(disk.Count(), 3);
  EXPECT_EQ(disk.Items(2).Numbers.size(), 1);
  EXPECT_EQ(disk.Items(2).CurrentNumber(), "FINAL");
  EXPECT_EQ(disk.Items(2).Description, "d2");
  EXPECT_FALSE(disk.HasNumber("FIRST"));
}

// With the number unchanged, the new key joins the keys of the same number record: Numbers stays
// at one entry, KeyOf gives knew, and HasKey still finds kabc.
TEST_F(AgreementEditorTest, ReplacingTheKeyKeepsTheOldKeyKnown) {
  AgreementEditor editor(registry);
  ASSERT_FALSE(editor.Replace(1, 0, Entry("ABC", "payroll", "knew")).has_value());
  EXPECT_EQ(editor.Rows(1)[0].Mark, RowMark::Replaced);
  editor.ApplyChanges();
  AgreementRegistry disk = Reread();
  EXPECT_EQ(disk.Count(), 2);
  EXPECT_EQ(disk.KeyOf("ABC"), "knew");
  EXPECT_TRUE(disk.HasKey("ABC", "kabc"));
  EXPECT_EQ(disk.Items(0).Numbers.size(), 1);
}

TEST_F(AgreementEditorTest, ReplacingTheNumberTwiceRecordsTheRegistryNumberOnce) {
  AgreementEditor editor(registry);
  ASSERT_FALSE(editor.Replace(1, 0, Entry("MID", "payroll", "kabc")).has_value());
  ASSERT_FALSE(editor.Replace(1, 0, Entry("END", "payroll", "kabc")).has_value());
  // The row remembers the number the registry knows, not the one shown before the last edit. That
  // is how applying finds the agreement, and why ABC enters its history while MID does not.
  EXPECT_EQ(editor.Rows(1)[0].RegistryNumber, "ABC");
  editor.ApplyChanges();
  AgreementRegistry disk = Reread();
  ASSERT_EQ(disk.Count(), 2);
  EXPECT_EQ(disk.Items(0).CurrentNumber(), "END");
  EXPECT_TRUE(disk.HasNumber("ABC"));
  EXPECT_FALSE(disk.HasNumber("MID"));
  EXPECT_TRUE(disk.HasKey("END", "kabc"));
}

// The row shows XYZ, which the registry does not hold. Deletion has to go by the remembered ABC,
// or the agreement would survive.
TEST_F(AgreementEditorTest, DeletingAReplacedRowDeletesTheRegistryAgreement) {
  AgreementEditor editor(registry);
  ASSERT_FALSE(editor.Replace(1, 0, Entry("XYZ", "payroll", "kabc")).has_value());
  editor.Delete(1, 0);
  EXPECT_TRUE(editor.IsChanged());
  editor.ApplyChanges();
  AgreementRegistry disk = Reread();
  ASSERT_EQ(disk.Count(), 1);
  EXPECT_FALSE(disk.HasNumber("ABC"));
  EXPECT_FALSE(disk.HasNumber("XYZ"));
  EXPECT_TRUE(disk.HasNumber("W1"));
}

// The duplicate check ignores case and here also meets the row's own number, so abc clashes with
// ABC. Leaving the number exactly as it is does pass, as the next test shows.
TEST_F(AgreementEditorTest, ChangingOnlyTheLetterCaseIsRefused) {
  AgreementEditor editor(registry);
  const auto refusal = editor.Replace(1, 0, Entry("abc", "payroll", "kabc"));
  ASSERT_TRUE(refusal.has_value());
  EXPECT_EQ(refusal->Message, QStringLiteral("协议号已经存在！"));
  EXPECT_EQ(editor.Rows(1)[0].Row.Number, "ABC");
  EXPECT_FALSE(editor.IsChanged());
}

TEST_F(AgreementEditorTest, ReplacingWithTheSameValuesChangesNothing) {
  AgreementEditor editor(registry);
  // The boxes are compared after trimming.
  EXPECT_FALSE(editor.Replace(1, 0, Entry(" ABC ", "payroll ", " kabc")).has_value());
  EXPECT_FALSE(editor.IsChanged());
  EXPECT_EQ(editor.Rows(1)[0].Mark, RowMark::Unchanged);
}

// The two boxes are compared before trimming. Trimmed first, " kk" and "kk" would be equal and the
// second entry would be accepted.
TEST_F(AgreementEditorTest, KeyBlanksAreTrimmedOnlyWhenBothBoxesAgree) {
  AgreementEditor editor(registry);
  ASSERT_FALSE(editor.Add(1, {"K1", "d", " kk ", " kk "}).has_value());
  EXPECT_EQ(editor.Rows(1)[1].Row.Key, "kk");
  const auto refusal = editor.Add(1, {"K2", "d", " kk", "kk"});
  ASSERT_TRUE(refusal.has_value());
  EXPECT_EQ(refusal->Message, QStringLiteral("两次输入的密钥不一致！"));
}

TEST_F(AgreementEditorTest, DeletingANewRowDoesNotCountAsAChange) {
  AgreementEditor fresh(registry);
  ASSERT_FALSE(fresh.Add(1, Entry("TEMP", "d", "k")).has_value());
  fresh.Delete(1, 1);
  EXPECT_EQ(fresh.Rows(1).size(), 1);
  // Deleting the row it made leaves nothing to delete in the registry.
  fresh.ApplyChanges();
  const AgreementRegistry disk = Reread();
  EXPECT_EQ(disk.Count(), 2);
  EXPECT_FALSE(disk.HasNumber("TEMP"));
}

TEST_F(AgreementEditorTest, DeleteRemovesTheAgreementWithItsHistory) {
  // W1 becomes a past number of the agreement and W2 its current one, so deleting the single row
  // has to remove both.
  registry.Items(1).SetCurrent("W2", "kw2");
  registry.Save();
  AgreementEditor editor(registry);
  editor.Delete(2, 0);
  EXPECT_TRUE(editor.IsChanged());
  EXPECT_TRUE(editor.Rows(2).isEmpty());
  editor.ApplyChanges();
  AgreementRegistry disk = Reread();
  EXPECT_EQ(disk.Count(), 1);
  EXPECT_FALSE(disk.HasNumber("W1"));
  EXPECT_FALSE(disk.HasNumber("W2"));
}

// Applying row by row through a lookup of numbers would go wrong here: once the first agreement is
// called DEF, a search for the second one's old number DEF could find the first. Descriptions and
// keys are checked along with the numbers to show that each agreement kept its own.
TEST_F(AgreementEditorTest, NumbersSwappedBetweenRowsStayWithTheirAgreements) {
  AgreementItem& second = registry.Add();
  second.Kind = kAgreementPayroll;
  second.Description = "second";
  second.SetCurrent("DEF", "kdef");
  AgreementEditor editor(registry);
  // ABC -> TMP, DEF -> ABC, TMP -> DEF: the two agreements exchange their numbers.
  ASSERT_FALSE(editor.Replace(1, 0, Entry("TMP", "payroll", "kabc")).has_value());
  // ABC is accepted although the registry still holds it, because the duplicate check goes by the
  // editor's current rows, where TMP has taken its place.
  ASSERT_FALSE(editor.Replace(1, 1, Entry("ABC", "second", "kdef")).has_value());
  ASSERT_FALSE(editor.Replace(1, 0, Entry("DEF", "payroll", "kabc")).has_value());
  editor.ApplyChanges();
  AgreementRegistry disk = Reread();
  ASSERT_EQ(disk.Count(), 3);
  EXPECT_EQ(disk.Items(0).Description, "payroll");
  EXPECT_EQ(disk.Items(0).CurrentNumber(), "DEF");
  EXPECT_EQ(disk.Items(0).CurrentKey(), "kabc");
  EXPECT_EQ(disk.Items(2).Description, "second");
  EXPECT_EQ(disk.Items(2).CurrentNumber(), "ABC");
  EXPECT_EQ(disk.Items(2).CurrentKey(), "kdef");
  EXPECT_FALSE(disk.HasNumber("TMP"));
}

TEST_F(AgreementEditorTest, FailedSaveKeepsTheChangeInTheRegistry) {
  AgreementEditor editor(registry);
  ASSERT_FALSE(editor.Add(1, Entry("NEW", "d", "k")).has_value());
  // A folder that is not empty stands where the backup belongs, so the save fails after the
  // registry in memory has already taken the change.
  ASSERT_TRUE(QDir(dir_.path()).mkpath("Config.dat.bak/inside"));
  const QByteArray before = ReadAll(ConfigDat());
  EXPECT_THROW(editor.ApplyChanges(), OrdalError);
  EXPECT_TRUE(registry.HasNumber("NEW"));
  EXPECT_EQ(ReadAll(ConfigDat()), before);
  EXPECT_EQ(editor.Rows(1)[1].Mark, RowMark::Unchanged);  // a retry does not add it twice
}

TEST(AgreementEditorText, DeleteQuestionHasItsTwoLines) {
  EXPECT_EQ(AgreementEditor::DeleteQuestion(),
            QStringLiteral("删除协议号可能会导致使用该协议号生成的文件无法打开，如果要修改协议号，"
                           "请使用“替换”按钮。\n确定要删除该协议号吗？"));
}

}  // namespace
}  // namespace ordal
