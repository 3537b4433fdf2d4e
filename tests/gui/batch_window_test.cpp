// The batch account-opening data window: the grid's display rules, keying through the record
// dialog, saving and reopening, the sort question, delete and clear.

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

#include "config/app_paths.h"
#include "config/settings.h"
#include "datafiles/standard_format.h"
#include "dialogs/batch_opening_record_dialog.h"
#include "documents/batch_opening_window.h"
#include "documents/payroll_window.h"
#include "records/code_tables.h"
#include "records/id_card.h"
#include "records/layouts.h"
#include "records/pick_list.h"
#include "scripted_prompter.h"
#include "shell/document_registry.h"
#include "shell/main_window.h"
#include "text/gbk.h"
#include "widgets/record_grid.h"

using namespace ordal;

namespace {

// The values that vary between keyed records; key() fixes the rest. A test hands a Person to key()
// inside a withDialog() callback, so the record passes through the dialog, whereas addRecord()
// writes to the table directly. The name is decoded as UTF-8 and the other two as Latin-1, so
// those two must stay plain ASCII.
struct Person {
  const char* name;  // UTF-8
  const char* idCard;
  const char* amount;
};

// Matches on the code that CodeOfItem() takes from the item text, so a test names codes and does
// not depend on list positions or translated names. The first match wins. QFAIL returns from this
// helper alone: the test is marked failed, but key() carries on with the next field.
void pick(QComboBox* box, const QString& code) {
  for (int i = 0; i < box->count(); ++i) {
    if (CodeOfItem(box->itemText(i)) == code) {
      box->setCurrentIndex(i);
      return;
    }
  }
  QFAIL(qPrintable(QStringLiteral("%1 has no item %2").arg(box->objectName(), code)));
}

// What a person keys for one record that every check accepts.
void key(BatchOpeningRecordDialog& d, const Person& p) {
  d.editxCltNam->setText(QString::fromUtf8(p.name));
  pick(d.cbxCnrCod, QStringLiteral("CHN"));
  pick(d.cbxCtfTyp, QStringLiteral("P01"));
  d.editxCtfIdc->setText(QString::fromLatin1(p.idCard));
  pick(d.cbxCltGnd, QStringLiteral("M"));
  d.editxTrxAmt->setText(QString::fromLatin1(p.amount));
  d.editxCltMbl->setText(QStringLiteral("13800000000"));
  // The category comes before the code, and the two must match: 2-02 is a code of category 2,
  // looked up in CIVCTCOD_2 by the grid test. Change them together.
  pick(d.cbVctCat, QStringLiteral("2"));
  pick(d.cbxVctCod, QStringLiteral("2-02"));
  d.EditValDat->SetDigits(QStringLiteral("20400101"));
  pick(d.cbxOtcFlg, QStringLiteral("N"));
}

// Runs `act` while the dialog it opens is keyed by `keying` and then closed with 关闭.
template <typename Act>
bool withDialog(const std::function<void(BatchOpeningRecordDialog&)>& keying, Act act) {
  bool seen = false;
  // The timer has to be started before act() runs, because act() does not return until the modal
  // dialog has closed. The zero delay makes the callback run inside the dialog's own event loop,
  // when activeModalWidget() can find it.
  QTimer::singleShot(0, [&] {
    auto* d = qobject_cast<BatchOpeningRecordDialog*>(QApplication::activeModalWidget());
    if (d == nullptr) return;
    seen = true;
    keying(*d);
    // This click also ends a run that stored something. DoAdd() is expected to return true after
    // two OK clicks followed by this one, and false when OK was not clicked, so closing this way
    // does not undo stored records.
    d->btnCancel->click();
  });
  const bool result = act();
  // True needs both: the expected dialog was found and act() reported success. Returning the
  // result of act() alone would let a callback that keyed nothing go unnoticed.
  return seen && result;
}

// Records put straight into the table, as a file would hold them.
void addRecord(RecordTable& t, const QList<std::pair<const char*, QByteArray>>& values) {
  // Append opens the new record and Post completes it, so the field values must be set between the
  // two. Values are bytes in the table's own encoding, which column() decodes as GBK; the callers
  // here pass ASCII. Fields that are not listed stay unset, which the grid test uses for its empty
  // birth date.
  t.Append();
  for (const auto& [field, value] : values) t.SetAsText(t.FieldIndex(field), value);
  t.Post();
}

// Walks the rows in the order the table presents them at the moment, without moving the current
// row. After DoSort() it therefore gives the sorted order, and on a table without an index the
// stored one.
QStringList column(RecordTable& t, const char* field) {
  QStringList values;
  for (int row = 0; row < t.RecordCount(); ++row)
    values.append(FromGbk(t.TextAt(row, t.FieldIndex(field))));
  return values;
}

// Asks the grid's model, not the table, so the result is the text a clerk sees: the code M comes
// back as 男. The field index of the table serves directly as the model's column number.
QString shown(BatchOpeningWindow& w, int row, const char* field) {
  RecordTableModel* model = w.Grid()->Model();
  return model->data(model->index(row, w.Table().FieldIndex(field))).toString();
}

// A file that cannot be opened gives the same empty array as an empty file, so callers compare
// against expected content.
QByteArray fileBytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Three records in the stored order C, A, B; amounts 3, 1 and 2. Complete, so that the
// check before a save finds nothing: three people with identity cards of their own.
void addThree(BatchOpeningWindow& w) {
  int sequence = 1;
  // Spelling out the pair type in the first element fixes the type for the two plain brace lists
  // after it.
  for (const auto& [name, amount] : {std::pair{"C", "3"}, {"A", "1"}, {"B", "2"}}) {
    // The sequence is padded to three digits, so 1, 3 and 5 become 001, 003 and 005 after the
    // fourteen fixed digits. That makes seventeen, and the computed check character completes the
    // eighteen. The odd sequence has to agree with the M stored in XCLTGND below.
    const QString first17 = QStringLiteral("11010519800101%1").arg(sequence, 3, 10, QChar(u'0'));
    const QByteArray number = (first17 + IdCardCheckCharacter(first17)).toLatin1();
    sequence += 2;  // odd: men
    addRecord(w.Table(), {{"XCLTNAM", name},
                          {"XTRXAMT", amount},
                          {"XCNRCOD", "CHN"},
                          {"XCTFTYP", "P01"},
                          {"XCTFIDC", number},
                          {"XCLTGND", "M"},
                          {"XCLTMBL", "13800138000"},
                          {"XVCTCOD", "2-01"},
                          {"XISUDAT", "20200101"},
                          {"XVALDAT", "20991231"},
                          {"XOTCFLG", "N"}});
  }
  // The records went into the table behind the window's back, so the modified state is set by
  // hand. Tests that watch for a later change reset it to false first.
  w.SetModified(true);
}

}  // namespace

// Qt Test runs initTestCase() once, then init() before each test slot. The configuration folder,
// the folder for saved files and the prompter are shared by the whole run, so each test saves
// under file names of its own.
class BatchWindowTest : public QObject {
  Q_OBJECT

 private slots:
  // Gives the run a private configuration folder holding copies of the two ini files. The override
  // is set before the two resets, so that what is read afterwards comes from this folder;
  // cleanupTestCase() undoes it in the same order.
  void initTestCase() {
    QVERIFY(config_.isValid());
    for (const char* name : {"ordal.ini", "Param.ini"}) {
      QVERIFY(QFile::copy(QStringLiteral(ORDAL_SOURCE_DIR "/data/") + QLatin1String(name),
                          config_.filePath(QLatin1String(name))));
    }
    AppPaths::SetConfigDirOverride(config_.path());
    Settings::Reset();
    ResetCodeTables();
    SetPrompter(&prompter_);
  }
  void cleanupTestCase() {
    SetPrompter(nullptr);
    AppPaths::SetConfigDirOverride(QString());
    Settings::Reset();
    ResetCodeTables();
  }
  void init() {
    // Assigning a fresh value drops queued answers and recorded messages while the object keeps
    // its address. The pointer given to SetPrompter() in initTestCase() therefore stays valid.
    prompter_ = ScriptedPrompter();
    // The replacement dialog is set on the class, not on one window, so the one installed by
    // sortQuestion() would otherwise outlive that test.
    DocumentWindow::ReplaceIndexDialog({});
  }

  // The first record holds codes that can be named, the second the exceptions: an unknown country,
  // a province outside CHN and a date that is too short.
  void gridShowsCodesAsNames() {
    BatchOpeningWindow w;
    addRecord(w.Table(), {{"XCNRCOD", "CHN"},
                          {"XCTFTYP", "P01"},
                          {"XCLTGND", "M"},
                          {"XTRXAMT", "1234567.5"},
                          {"XVCTCOD", "2-02"},
                          {"XISUDAT", "20250131"},
                          {"XVALDAT", "0"},
                          {"XOTCFLG", "Y"},
                          {"XFTCCNR", "USA"},
                          {"XADRCNR", "CHN"},
                          {"XADRPVC", "110000"},
                          {"XNIDRSN", "A"}});
    addRecord(w.Table(), {{"XCNRCOD", "ZZZ"},
                          {"XCLTGND", "F"},
                          {"XVCTCOD", "7"},
                          {"XOTCFLG", "N"},
                          {"XADRCNR", "USA"},
                          {"XADRPVC", "110000"},
                          {"XBTHDAT", "123"}});
    // Each entry gives row, field and expected text. Dates have three outcomes: a stored 0 shows
    // as 0000-00-00, a field never set stays empty, and 123, which is not eight digits long, is
    // shown unchanged. The province depends on a second field: 110000 is 北京市 while XADRCNR is CHN,
    // but stays a number beside USA.
    const QList<std::tuple<int, const char*, QString>> cells = {
        {0, "XCNRCOD", QStringLiteral("中国")},
        {0, "XCTFTYP", QStringLiteral("居民身份证")},
        {0, "XCLTGND", QStringLiteral("男")},
        {0, "XTRXAMT", QStringLiteral("1,234,567.50")},
        {0, "XVCTCOD", FromGbk(CodeText("CIVCTCOD_2", "2-02"))},
        {0, "XISUDAT", QStringLiteral("2025-01-31")},
        {0, "XVALDAT", QStringLiteral("0000-00-00")},
        {0, "XBTHDAT", QString()},
        {0, "XOTCFLG", QStringLiteral("是")},
        {0, "XFTCCNR", QStringLiteral("美国")},
        {0, "XADRCNR", QStringLiteral("中国")},
        {0, "XADRPVC", QStringLiteral("北京市")},
        {0, "XNIDRSN", FromGbk(CodeText("M3CRSNID", "A"))},
        {1, "XCNRCOD", QString()},  // unknown code: an empty cell
        {1, "XCLTGND", QStringLiteral("女")},
        {1, "XVCTCOD", QStringLiteral("军人")},
        {1, "XOTCFLG", QStringLiteral("否")},
        {1, "XADRPVC", QStringLiteral("110000")},  // not under CHN: as typed
        {1, "XBTHDAT", QStringLiteral("123")},
    };
    // The expected text for 2-02 comes from the code table itself. If that lookup gave nothing, an
    // empty cell would match it and the comparison below would prove nothing.
    QVERIFY(!FromGbk(CodeText("CIVCTCOD_2", "2-02")).isEmpty());
    for (const auto& [row, field, text] : cells) {
      // The field name is passed as the failure message, since the line number is the same for
      // each pass of the loop.
      QVERIFY2(shown(w, row, field) == text, field);
    }
    RecordTableModel* model = w.Grid()->Model();
    QCOMPARE(model->columnCount(), 23);
    QCOMPARE(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("证件国别*"));
    QCOMPARE(model->headerData(22, Qt::Horizontal).toString(),
             QStringLiteral("未取得纳税人识别号的原因"));
  }

  void titlesCountBatchWindowsOnly() {
    std::unique_ptr<BatchOpeningWindow> first(NewBatchLaiPanWindow());
    const QString prefix = QStringLiteral("新建批量开户数据 ");
    QVERIFY(first->Title().startsWith(prefix));
    // The starting number is read from the title instead of being taken as 1, so the test does not
    // depend on windows made earlier in the run. toInt() gives 0 for text that is no number, which
    // the next check catches.
    const int number = first->Title().mid(prefix.size()).toInt();
    QVERIFY(number >= 1);
    std::unique_ptr<PayrollWindow> payroll(NewLaiPanWindow(0));
    std::unique_ptr<PayrollWindow> withholding(NewLaiPanWindow(1));
    std::unique_ptr<BatchOpeningWindow> second(NewBatchLaiPanWindow());
    // The two payroll windows made in between must not advance the count: if the first title ends
    // in 4, this one ends in 5.
    QCOMPARE(second->Title(), prefix + QString::number(number + 1));
    QVERIFY(second->IsNewFile());
    QCOMPARE(second->GetKindText(), QStringLiteral("批量开户数据文件"));
    QCOMPARE(second->GetSummaryText(), QStringLiteral("总笔数: 0  合计金额: 0.00"));
  }

  // Two people keyed, saved, reopened, one changed and saved again.
  void keyedSavedAndReopened() {
    // The name is queued without its extension, so the later check of FileName() shows that saving
    // appends .btk.
    const QString typed = files_.filePath(QStringLiteral("keyed"));
    const QString path = typed + QStringLiteral(".btk");
    BatchOpeningWindow w;
    const QList<Person> people = {{"张三", "110105194912310011", "100.5"},
                                  {"李四", "110105198001010032", "20"}};
    QVERIFY(withDialog(
        [&](BatchOpeningRecordDialog& d) {
          for (const Person& p : people) {
            key(d, p);
            // OK stores the record and leaves the dialog open for the next person, which is how
            // one DoAdd() yields two records.
            d.btnOk->click();
          }
        },
        [&] { return w.DoAdd(); }));
    QVERIFY(prompter_.ShownTexts().isEmpty());
    QCOMPARE(w.GetRecordCount(), 2);
    // Raw currency values count ten-thousandths: 100.5 + 20 = 120.5, which is 1205000.
    QCOMPARE(w.TotalAmount(), Currency::FromRaw(1205000));
    QVERIFY(w.IsModified());
    QCOMPARE(w.GetSummaryText(), QStringLiteral("总笔数: 2  合计金额: 120.50"));

    prompter_.QueueFile(typed);
    QVERIFY(w.DoSave());
    QCOMPARE(prompter_.AskedFilters(),
             QStringList(QStringLiteral("批量开户数据文件(*.btk)|*.btk")));
    QVERIFY(prompter_.ShownTexts().isEmpty());  // not sorted: no question
    QCOMPARE(w.FileName(), path);
    QCOMPARE(w.Title(), QStringLiteral("批量开户数据 ") + path);
    QVERIFY(!w.IsNewFile());
    QVERIFY(!w.IsModified());

    // No agreement, the standard key, no header values.
    RecordTable raw;
    // Reads the saved file without a window, so that header fields can be inspected. The table
    // needs its layout before Read(), and the reader holds just a pointer to it, so it is declared
    // first and outlives the reader.
    DefineBatchLaiPanTable(raw);
    StandardFormat check;
    check.PrimaryTable = &raw;
    check.FileName = path;
    check.FileKind = kBatchData;
    check.Read();
    QCOMPARE(check.Status, kStatusOk);
    QVERIFY(check.AgreementNo.isEmpty());
    QVERIFY(check.AgreementKey.isEmpty());
    QCOMPARE(check.RecordKey, Settings::StandardKey());
    QVERIFY(check.HeaderValues().IsEmpty());
    QCOMPARE(check.FileVersion, StandardFormat::ProgramFileVersion());

    BatchOpeningWindow reopened;
    QVERIFY(reopened.DoOpen(path));
    QCOMPARE(reopened.Title(), QStringLiteral("批量开户数据 ") + path);
    QCOMPARE(reopened.TotalAmount(), w.TotalAmount());
    QCOMPARE(reopened.Table().RecordCount(), 2);
    QCOMPARE(reopened.Table().CurrentRow(), 0);
    // Compares the stored text of both records field by field, so a field that is lost or altered
    // on the way through the file shows up even if no other check names it.
    for (int field = 0; field < w.Table().FieldCount(); ++field) {
      for (int row = 0; row < 2; ++row) {
        QCOMPARE(reopened.Table().TextAt(row, field), w.Table().TextAt(row, field));
      }
    }
    QCOMPARE(column(reopened.Table(), "XCLTNAM"), QStringList({"张三", "李四"}));
    QCOMPARE(shown(reopened, 0, "XCLTGND"), QStringLiteral("男"));
    QCOMPARE(shown(reopened, 0, "XVALDAT"), QStringLiteral("2040-01-01"));

    // Modify the first record's amount: the total follows, the save asks for no name.
    QVERIFY(withDialog(
        [](BatchOpeningRecordDialog& d) {
          d.editxTrxAmt->setText(QStringLiteral("0.5"));
          d.btnOk->click();
        },
        [&] { return reopened.DoModify(); }));
    // 120.5 less the old 100.5 plus the new 0.5 gives 20.5, or 205000 raw.
    QCOMPARE(reopened.TotalAmount(), Currency::FromRaw(205000));
    QVERIFY(reopened.IsModified());
    QVERIFY(reopened.DoSave());
    // Still the one request from the first save: a window opened from a file saves back under its
    // own name.
    QVERIFY(prompter_.AskedFilters().size() == 1);
    BatchOpeningWindow third;
    QVERIFY(third.DoOpen(path));
    QCOMPARE(third.TotalAmount(), Currency::FromRaw(205000));
    QCOMPARE(third.Table().CurrencyAt(0, third.Table().FieldIndex("XTRXAMT")),
             Currency::FromRaw(5000));
  }

  void addCancelledChangesNothing() {
    BatchOpeningWindow w;
    QVERIFY(!withDialog(
        [](BatchOpeningRecordDialog& d) {
          key(d, {"王五", "110105198001010032", "9"});
        },
        [&] { return w.DoAdd(); }));
    QCOMPARE(w.GetRecordCount(), 0);
    QCOMPARE(w.TotalAmount(), Currency());
    QVERIFY(!w.IsModified());
    QVERIFY(!w.DoModify());  // nothing to modify: no dialog

    // A change not stored leaves the record, the total and the state as they were.
    addThree(w);
    // With the flag cleared, the IsModified() check below can tell whether the abandoned edit
    // marked the window as changed.
    w.SetModified(false);
    w.Table().MoveTo(1);
    QVERIFY(!withDialog(
        [](BatchOpeningRecordDialog& d) {
          d.editxTrxAmt->setText(QStringLiteral("50"));
          d.editxCltNam->setText(QStringLiteral("Z"));
        },
        [&] { return w.DoModify(); }));
    // FromUnits counts whole currency units: 3 + 1 + 2 = 6, with the keyed 50 left out.
    QCOMPARE(w.TotalAmount(), Currency::FromUnits(6));
    QVERIFY(!w.IsModified());
    QCOMPARE(column(w.Table(), "XCLTNAM"), QStringList({"C", "A", "B"}));
    QCOMPARE(w.Table().CurrencyAt(1, w.Table().FieldIndex("XTRXAMT")), Currency::FromUnits(1));
    QCOMPARE(w.Table().CurrentRow(), 1);
  }

  // The last column tells whether the sort index survives the save. No drops it and returns the
  // table to its stored order; Yes and Cancel leave the window sorted. The empty list in the
  // cancel row is not compared, because that case ends before a file is reopened.
  void sortQuestion_data() {
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("saved");
    QTest::addColumn<QStringList>("inFile");
    QTest::addColumn<bool>("sortedAfter");
    QTest::newRow("yes: sorted") << int(MsgResult::Yes) << true << QStringList({"A", "B", "C"})
                                 << true;
    QTest::newRow("no: stored order")
        << int(MsgResult::No) << true << QStringList({"C", "A", "B"}) << false;
    QTest::newRow("cancel") << int(MsgResult::Cancel) << false << QStringList() << true;
  }
  void sortQuestion() {
    QFETCH(int, answer);
    QFETCH(bool, saved);
    QFETCH(QStringList, inFile);
    QFETCH(bool, sortedAfter);
    // The answer is part of the name, so the rows do not meet each other's files and the existence
    // check stays meaningful.
    const QString path = files_.filePath(QStringLiteral("sorted%1.btk").arg(answer));
    BatchOpeningWindow w;
    addThree(w);
    DocumentWindow::ReplaceIndexDialog([](RecordTable&, IndexInfo& info) {
      info = IndexInfo{"XCLTNAM", false, {}, false};
      return true;
    });
    QVERIFY(w.DoSort());
    QCOMPARE(column(w.Table(), "XCLTNAM"), QStringList({"A", "B", "C"}));

    prompter_.QueueAnswer(MsgResult(answer));
    // Queued for the three answers alike. On Cancel it must stay unused, which the check of
    // AskedFilters() confirms.
    prompter_.QueueFile(path);
    QCOMPARE(w.DoSave(), saved);
    QCOMPARE(prompter_.ShownMessages().size(), size_t(1));
    const ScriptedPrompter::Shown& question = prompter_.ShownMessages().front();
    QCOMPARE(question.text, QStringLiteral("是否按排序后的顺序保存？"));
    QCOMPARE(question.kind, MsgKind::Question);
    QCOMPARE(question.buttons, MsgButtons::YesNoCancel);
    QCOMPARE(w.Table().CurrentIndex().has_value(), sortedAfter);
    QCOMPARE(w.IsModified(), !saved);
    QCOMPARE(w.IsNewFile(), !saved);
    QCOMPARE(QFile::exists(path), saved);
    if (!saved) {
      QVERIFY(prompter_.AskedFilters().isEmpty());  // asked before the file name
      return;
    }
    // The remembered sort choice goes together with the index: after No both are gone, after Yes
    // both remain.
    QCOMPARE(w.SortInfo.FirstField.isEmpty(), !sortedAfter);
    BatchOpeningWindow reopened;
    QVERIFY(reopened.DoOpen(path));
    QCOMPARE(column(reopened.Table(), "XCLTNAM"), inFile);
    QCOMPARE(reopened.TotalAmount(), Currency::FromUnits(6));
  }

  // A cancelled file chooser keeps the window new and modified.
  void saveChooserCancelled() {
    BatchOpeningWindow w;
    addThree(w);
    prompter_.QueueFile(std::nullopt);
    QVERIFY(!w.DoSave());
    QVERIFY(w.IsNewFile());
    QVERIFY(w.IsModified());
  }

  void unchangedFilesAreWrittenOnlyWhenOlder() {
    // Version 2: nothing written (the file is gone and stays gone).
    const QString current = files_.filePath(QStringLiteral("current.btk"));
    {
      BatchOpeningWindow w;
      addThree(w);
      prompter_.QueueFile(current);
      QVERIFY(w.DoSave());
    }
    BatchOpeningWindow opened;
    QVERIFY(opened.DoOpen(current));
    QCOMPARE(opened.LoadedVersion(), 2);
    QVERIFY(QFile::remove(current));
    // DoSave() reports success although it writes nothing. With the file removed first, a write
    // would show up as a new file.
    QVERIFY(opened.DoSave());
    QVERIFY(!QFile::exists(current));

    // The older XML format counts as version 0: written again in the current one, once.
    const QString older = files_.filePath(QStringLiteral("older.btk"));
    QVERIFY(QFile::copy(QStringLiteral(ORDAL_TEST_DATA_DIR "/xml/batch.btk"), older));
    // QFile::copy carries the permissions over, so a read-only source would give a copy that the
    // save below could not replace.
    QVERIFY(QFile::setPermissions(older, QFile::ReadOwner | QFile::WriteOwner));
    BatchOpeningWindow xml;
    QVERIFY(xml.DoOpen(older));
    QCOMPARE(xml.LoadedVersion(), 0);
    QCOMPARE(xml.GetRecordCount(), 2);
    const QStringList numbers = column(xml.Table(), "XCTFIDC");
    QVERIFY(fileBytes(older).startsWith("<?xml"));
    QVERIFY(xml.DoSave());
    QVERIFY(prompter_.AskedFilters().size() == 1);  // only the first save of `current` asked
    const QByteArray written = fileBytes(older);
    QCOMPARE(written.left(4), QByteArray("\xF6\xBA\xAB\x6F", 4));
    BatchOpeningWindow again;
    QVERIFY(again.DoOpen(older));
    QCOMPARE(again.LoadedVersion(), 2);
    QCOMPARE(column(again.Table(), "XCTFIDC"), numbers);
    QCOMPARE(again.TotalAmount(), xml.TotalAmount());
    // Same probe as above, on the window that did the conversion. It was not reopened, so the save
    // itself must have made it count as current.
    QVERIFY(QFile::remove(older));
    QVERIFY(xml.DoSave());
    QVERIFY(!QFile::exists(older));
  }

  void deleteAndClear() {
    BatchOpeningWindow w;
    QVERIFY(!w.DoDelete());
    QVERIFY(!w.DoClear());
    QVERIFY(prompter_.ShownMessages().empty());  // an empty table asks nothing

    addThree(w);
    w.SetModified(false);
    w.Table().MoveTo(1);  // A, 1.00
    prompter_.QueueAnswer(MsgResult::No);
    QVERIFY(!w.DoDelete());
    QCOMPARE(w.GetRecordCount(), 3);
    QVERIFY(!w.IsModified());
    // The question names the record it deletes.
    QCOMPARE(prompter_.ShownTexts(), QStringList(QStringLiteral("确定要删除“A”这一条数据吗？")));
    QCOMPARE(prompter_.ShownMessages().back().buttons, MsgButtons::YesNo);

    prompter_.QueueAnswer(MsgResult::Yes);
    QVERIFY(w.DoDelete());
    QCOMPARE(column(w.Table(), "XCLTNAM"), QStringList({"C", "B"}));
    QCOMPARE(w.TotalAmount(), Currency::FromUnits(5));
    QVERIFY(w.IsModified());

    w.SetModified(false);
    // Drops the delete questions, so that the next comparison sees the clear question alone.
    prompter_.Clear();
    prompter_.QueueAnswer(MsgResult::No);
    QVERIFY(!w.DoClear());
    QCOMPARE(w.GetRecordCount(), 2);
    QCOMPARE(prompter_.ShownTexts(), QStringList(QStringLiteral("确定要清除所有的数据吗？")));
    prompter_.QueueAnswer(MsgResult::Yes);
    QVERIFY(w.DoClear());
    QCOMPARE(w.GetRecordCount(), 0);
    QCOMPARE(w.TotalAmount(), Currency());
    QVERIFY(w.IsModified());
    QVERIFY(!w.HasData());
  }

  void openRefusesOtherFiles() {
    const QString good = files_.filePath(QStringLiteral("good.btk"));
    {
      BatchOpeningWindow w;
      addThree(w);
      prompter_.QueueFile(good);
      QVERIFY(w.DoSave());
    }
    const QString renamed = files_.filePath(QStringLiteral("good.agf"));
    // The content is a valid batch file and just the extension differs, so the refusal rests on
    // the name. The upper-case copy further down shows that letter case does not matter.
    QVERIFY(QFile::copy(good, renamed));
    BatchOpeningWindow wrong;
    QVERIFY(!wrong.DoOpen(renamed));
    QVERIFY(wrong.FileName().isEmpty());
    QVERIFY(prompter_.ShownMessages().empty());

    const QString upper = files_.filePath(QStringLiteral("GOOD2.BTK"));
    QVERIFY(QFile::copy(good, upper));
    BatchOpeningWindow w;
    QVERIFY(w.DoOpen(upper));
    QCOMPARE(w.TotalAmount(), Currency::FromUnits(6));

    const QString damaged = files_.filePath(QStringLiteral("damaged.btk"));
    QFile out(damaged);
    QVERIFY(out.open(QIODevice::WriteOnly));
    // Cuts the last 30 bytes, leaving a file that starts correctly but ends too soon. It is closed
    // before DoOpen() so that the bytes have reached the disk, and the failed open must leave
    // neither records nor a total behind.
    out.write(fileBytes(good).chopped(30));
    out.close();
    BatchOpeningWindow broken;
    QVERIFY(!broken.DoOpen(damaged));
    QCOMPARE(broken.GetRecordCount(), 0);
    QCOMPARE(broken.TotalAmount(), Currency());
  }

  void inTheMainWindow() {
    const QString path = files_.filePath(QStringLiteral("main.btk"));
    {
      BatchOpeningWindow w;
      addThree(w);
      prompter_.QueueFile(path);
      QVERIFY(w.DoSave());
    }
    // The registry is shared by the process: it is emptied before registering and again at the
    // end, so nothing carries over in either direction.
    DocumentRegistry::Clear();
    RegisterDocumentWindows();
    MainWindow main;
    main.show();
    main.miNewBatch->trigger();
    auto* fresh = qobject_cast<BatchOpeningWindow*>(main.ActiveChild());
    QVERIFY(fresh != nullptr);
    QVERIFY(fresh->Title().startsWith(QStringLiteral("新建批量开户数据 ")));
    QVERIFY(main.actSave->isEnabled());
    QVERIFY(main.actAdd->isEnabled());
    // The new window has no records, so there is nothing to modify. The same action is enabled
    // below, once the saved file with three records is in front.
    QVERIFY(!main.actModify->isEnabled());

    main.OpenDocument(path, kKindUndecided);
    auto* opened = qobject_cast<BatchOpeningWindow*>(main.ActiveChild());
    QVERIFY(opened != nullptr && opened != fresh);
    QCOMPARE(main.StatusText(0), QStringLiteral("批量开户数据文件"));
    QCOMPARE(main.StatusText(2), QStringLiteral("总笔数: 3  合计金额: 6.00"));
    QVERIFY(main.actModify->isEnabled());
    // The answer is queued first because trigger() runs the whole deletion, question included,
    // before it returns. The current row after opening is the first, C with 3, which leaves 2
    // records and 3.00.
    prompter_.QueueAnswer(MsgResult::Yes);
    main.actDelete->trigger();
    QCOMPARE(main.StatusText(1), QStringLiteral("有改动"));
    QCOMPARE(main.StatusText(2), QStringLiteral("总笔数: 2  合计金额: 3.00"));
    // A modified window asks about saving when it closes. Clearing the flag lets closeAll() finish
    // without another answer.
    opened->SetModified(false);
    main.closeAll();
    DocumentRegistry::Clear();
  }

 private:
  // Both folders are deleted together with the test object. This one holds the ini copies, the
  // next the data files that the tests save.
  QTemporaryDir config_;
  QTemporaryDir files_;
  ScriptedPrompter prompter_;
};

QTEST_MAIN(BatchWindowTest)
#include "batch_window_test.moc"
