// The separator choice both the import/export dialog and the return-export dialog show.

#include <QRadioButton>
#include <QTest>

#include "datafiles/port_file_info.h"
#include "widgets/separator_box.h"

using namespace ordal;

// Works the box through its public radio buttons and reads the outcome from Separator(); no dialog
// is needed around it.
class SeparatorBoxTest : public QObject {
  Q_OBJECT
 private slots:
  void eachButtonGivesItsSeparator() {
    SeparatorBox box;
    QCOMPARE(box.title(), QStringLiteral("文本文件分隔符"));
    QCOMPARE(box.Separator(), '\t');  // TAB until another is chosen
    const struct {
      QRadioButton* button;
      char separator;
      const char* name;
    } cases[] = {{box.rbComma, ',', "rbComma"},
                 {box.rbSemicolon, ';', "rbSemicolon"},
                 {box.rbVLine, '|', "rbVLine"},
                 {box.rbTab, '\t', "rbTab"}};
    for (const auto& c : cases) {
      c.button->click();
      QCOMPARE(box.Separator(), c.separator);
      QCOMPARE(c.button->objectName(), QLatin1String(c.name));
      // Still four after each click: choosing a separator neither adds nor drops a button.
      QCOMPARE(box.findChildren<QRadioButton*>().size(), 4);
    }
  }

  void aFileWithoutSeparatorChecksNone() {
    SeparatorBox box;
    // A choice other than the initial TAB is made first, so Withdraw has to undo a person's click
    // as well.
    box.rbSemicolon->click();
    box.Withdraw();
    QCOMPARE(box.Separator(), kNoSeparator);
    for (QRadioButton* b : box.findChildren<QRadioButton*>()) {
      QVERIFY(!b->isChecked());
      QVERIFY(!b->isEnabled());
    }
  }

  void aFixedSeparatorLeavesNoOtherChoice() {
    SeparatorBox box;
    box.Fix('|');
    QCOMPARE(box.Separator(), '|');
    for (QRadioButton* b : box.findChildren<QRadioButton*>()) QVERIFY(!b->isEnabled());
    QCOMPARE(box.findChildren<QRadioButton*>().size(), 4);
    // TAB was the choice when the box was made, so Fix has to move the check mark to '|' besides
    // disabling the buttons.
    QVERIFY(!box.rbTab->isChecked());
  }
};

QTEST_MAIN(SeparatorBoxTest)
#include "separator_box_test.moc"
