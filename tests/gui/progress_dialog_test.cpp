/*
 * Drives a ProgressDialog through its real event loop and checks what it shows while work runs,
 * when it is cancelled and after it fails. Apart from the look of a fresh dialog, the tests pass
 * Run() a lambda as the work, note the dialog's state in local variables from inside it, and
 * compare them once Run() has returned. Success and cancelling close the dialog by themselves,
 * while a failure keeps it open until its button is clicked. That click therefore has to be
 * scheduled before the failing work returns, or Run() would go on waiting.
 */
#include <QApplication>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include "text/ordal_error.h"
#include "widgets/progress_dialog.h"

using namespace ordal;

namespace {

// Keeps the dialog's event loop turning, as a worker does between records, until the flag
// is raised or five seconds pass.
bool workUntilCancelled(ProgressDialog& dlg) {
  QElapsedTimer clock;
  clock.start();
  while (!dlg.Cancelled() && clock.elapsed() < 5000) {
    dlg.ProcessMessages();
    // A short sleep keeps the loop from taking a whole processor while it waits.
    QTest::qSleep(1);
  }
  // Returns false whether it was cancelled or ran out of time, so callers must look at Cancelled()
  // to tell the two apart.
  return false;
}

// A work that runs `body` and, once it has returned and the dialog waits for 关闭, runs
// `inspect` and presses 关闭.
Progress::Work failing(ProgressDialog& dlg, const std::function<bool()>& body,
                       const std::function<void()>& inspect) {
  // The dialog is captured by reference and has to outlive the work; body and inspect are copied,
  // but what they capture by reference must live as long.
  return [&dlg, body, inspect] {
    // Queued before the body runs, so it is in place even when the body throws. It fires at the
    // next turn of the event loop; a body that turned the loop itself would have inspect run while
    // the work still goes on.
    QTimer::singleShot(0, &dlg, [&dlg, inspect] {
      inspect();
      dlg.btnCancel->click();
    });
    return body();
  };
}

}  // namespace

class ProgressDialogTest : public QObject {
  Q_OBJECT
 private slots:
  void looksAsTheFormSays() {
    ProgressDialog dlg;
    QCOMPARE(dlg.windowTitle(), QStringLiteral("进度"));
    QCOMPARE(dlg.StatusBox()->title(), QStringLiteral("状态"));
    QVERIFY(dlg.StatusLabel()->alignment() & Qt::AlignRight);
    // The dialog has not been shown, so isVisible() would be false for any child; isHidden() tells
    // that this button was hidden on purpose.
    QVERIFY(dlg.btnOk->isHidden());
    QVERIFY(!dlg.btnOk->isEnabled());
    QCOMPARE(dlg.btnCancel->text(), QStringLiteral("取消"));
    QVERIFY(!(dlg.windowFlags() & Qt::WindowCloseButtonHint));
  }

  void countTextFollowsTotalAndSteps() {
    ProgressDialog dlg;
    QString atStart, afterTwo, atEnd;
    // Start values no correct run can give, so a read that never happened fails the comparison.
    int value = -1, maximum = -1;
    const bool ok = dlg.Run([&] {
      atStart = dlg.StatusLabel()->text();
      dlg.SetTotal(3);
      dlg.Step();
      dlg.Step();
      // The label may follow the steps with a delay, so the test waits for the text. The wait's
      // result is dropped because the comparison after Run() reports a miss.
      const QString two = QStringLiteral("已处理 2 笔 / 总共 3 笔");
      (void)QTest::qWaitFor([&] { return dlg.StatusLabel()->text() == two; }, 5000);
      afterTwo = dlg.StatusLabel()->text();
      value = dlg.Bar()->value();
      maximum = dlg.Bar()->maximum();
      dlg.Step();
      // Read without waiting: the count of the last step has to be in the label at once, as the
      // dialog closes right after the work.
      atEnd = dlg.StatusLabel()->text();
      return true;
    });
    QVERIFY(ok);
    QCOMPARE(atStart, QStringLiteral("分析中..."));
    QCOMPARE(afterTwo, QStringLiteral("已处理 2 笔 / 总共 3 笔"));
    QCOMPARE(value, 2);
    QCOMPARE(maximum, 3);
    QCOMPARE(atEnd, QStringLiteral("已处理 3 笔 / 总共 3 笔"));
  }

  void workStartsOnceVisibleAndSuccessCloses() {
    ProgressDialog dlg;
    // Both flags start at the opposite of what is expected, so they pass only if the work really
    // ran.
    bool visibleDuringWork = false;
    bool doneDuringWork = true;
    QVERIFY(dlg.Run([&] {
      // windowHandle() is null until the native window exists, so it is tested before isExposed()
      // is called on it.
      visibleDuringWork =
          dlg.isVisible() && dlg.windowHandle() != nullptr && dlg.windowHandle()->isExposed();
      doneDuringWork = dlg.WorkDone();
      dlg.SetTitle(QStringLiteral("从文件读取"));
      return true;
    }));
    QVERIFY(visibleDuringWork);
    QVERIFY(!doneDuringWork);
    QVERIFY(!dlg.isVisible());
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
  }

  void cancelOnlyRaisesTheFlagWhileWorking() {
    ProgressDialog dlg;
    bool openAfterCancel = false;
    QTimer::singleShot(50, &dlg, [&] { dlg.btnCancel->click(); });
    const bool ok = dlg.Run([&] {
      const bool r = workUntilCancelled(dlg);
      // Read after the loop has seen the flag but before the work returns: the click must leave
      // the dialog open until the work itself ends.
      openAfterCancel = dlg.isVisible();
      return r;
    });
    QVERIFY(!ok);
    QVERIFY(dlg.Cancelled());
    QVERIFY(openAfterCancel);
    QVERIFY(!dlg.isVisible());  // closed by itself, no 关闭 needed
  }

  void escapeCancelsToo() {
    ProgressDialog dlg;
    QTimer::singleShot(50, &dlg, [&] { QTest::keyClick(&dlg, Qt::Key_Escape); });
    QVERIFY(!dlg.Run([&] { return workUntilCancelled(dlg); }));
    QVERIFY(dlg.Cancelled());
    QVERIFY(!dlg.isVisible());
  }

  // Enter typed while the work runs (for another window, or by a scanner) never presses
  // 取消; a dialog of work the person did not start takes no focus.
  void enterNeverCancels() {
    ProgressDialog dlg;
    QCOMPARE(dlg.btnCancel->focusPolicy(), Qt::NoFocus);
    QVERIFY(!dlg.btnCancel->autoDefault() && !dlg.btnCancel->isDefault());
    // Thirty rounds of 5 ms take at least 150 ms, so the keys sent by the 20 ms timer arrive
    // during the work. Reaching 30 shows that they did not cut it short.
    int steps = 0;
    QTimer::singleShot(20, &dlg, [&] {
      QTest::keyClick(&dlg, Qt::Key_Return);
      QTest::keyClick(&dlg, Qt::Key_Enter, Qt::KeypadModifier);
      if (QWidget* focused = dlg.focusWidget()) QTest::keyClick(focused, Qt::Key_Return);
    });
    QVERIFY(dlg.Run([&] {
      for (; steps < 30; ++steps) {
        dlg.ProcessMessages();
        QTest::qWait(5);
      }
      return true;
    }));
    QVERIFY(!dlg.Cancelled());
    QCOMPARE(steps, 30);
    QVERIFY(!dlg.testAttribute(Qt::WA_ShowWithoutActivating));
    {
      // The attribute is expected only while this scope object lives. The work returns what it
      // sees, so Run() itself gives the answer, and the run after the block checks that it is
      // gone.
      const ProgressDialog::WithoutFocusScope quiet;
      QVERIFY(dlg.Run([&] { return dlg.testAttribute(Qt::WA_ShowWithoutActivating); }));
    }
    QVERIFY(dlg.Run([&] { return !dlg.testAttribute(Qt::WA_ShowWithoutActivating); }));
  }

  // A clerk who clicks into the dialog (its box, or 取消 pressed and let go beside it) has
  // still not put the focus on 取消: Enter and Space cancel nothing. Esc, typed there by him,
  // does.
  void enterNeverCancelsAfterAClickIntoTheDialog() {
    ProgressDialog dlg;
    // Both start as true, so the test fails if the timer below never gets to set them.
    bool cancelledByKeys = true;
    bool focusOnCancel = true;
    QTimer::singleShot(30, &dlg, [&] {
      // QApplication has a focus widget only while one of its windows is active, and the clicks
      // below should be able to move the focus.
      QApplication::setActiveWindow(&dlg);
      QTest::mouseClick(dlg.findChild<QGroupBox*>(), Qt::LeftButton);
      QTest::mousePress(dlg.btnCancel, Qt::LeftButton);
      // The release lies 20 pixels left of the button, so the press does not count as a click.
      QTest::mouseRelease(dlg.btnCancel, Qt::LeftButton, Qt::NoModifier,
                          QPoint(-20, dlg.btnCancel->height() / 2));
      QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : &dlg;
      focusOnCancel = QApplication::focusWidget() == dlg.btnCancel;
      QTest::keyClick(target, Qt::Key_Return);
      QTest::keyClick(target, Qt::Key_Enter, Qt::KeypadModifier);
      QTest::keyClick(target, Qt::Key_Space);
      // Gives a key press that acts with a delay time to show itself before the flag is read.
      QTest::qWait(20);
      cancelledByKeys = dlg.Cancelled();
      // Also ends the work, which otherwise runs until its time limit.
      QTest::keyClick(target, Qt::Key_Escape);
    });
    QVERIFY(!dlg.Run([&] { return workUntilCancelled(dlg); }));
    QVERIFY(!focusOnCancel);
    QVERIFY(!cancelledByKeys);
    QVERIFY(dlg.Cancelled());
    QVERIFY(!dlg.isVisible());
  }

  void closeButtonDoesNothingWhileWorking() {
    ProgressDialog dlg;
    bool stillOpen = false;
    QVERIFY(dlg.Run([&] {
      dlg.close();
      dlg.ProcessMessages();
      stillOpen = dlg.isVisible() && !dlg.Cancelled();
      return true;
    }));
    QVERIFY(stillOpen);
  }

  void shortFailureKeepsTheBarAndOffersClose() {
    ProgressDialog dlg;
    bool checked = false;
    // A failed QVERIFY leaves only this lambda, and the click on the button still follows. The
    // flag set at its end is what proves to the test that all checks were passed.
    const auto inspect = [&] {
      QVERIFY(dlg.isVisible());
      QVERIFY(dlg.WorkDone());
      QCOMPARE(dlg.btnCancel->text(), QStringLiteral("关闭"));
      QCOMPARE(dlg.StatusLabel()->text(), QStringLiteral("文件格式错误."));
      QVERIFY(!dlg.StatusLabel()->wordWrap());
      QVERIFY(dlg.Bar()->isVisible());
      checked = true;
    };
    QVERIFY(!dlg.Run(failing(
        dlg,
        [&] {
          dlg.SetTotal(10);
          dlg.Step();  // a pending count refresh must not overwrite the failure text
          dlg.SetStatus(QStringLiteral("文件格式错误."));
          return false;
        },
        inspect)));
    QVERIFY(checked);
    // Leaves time for a late count refresh, then compares the text again after the dialog has
    // closed.
    QTest::qWait(100);
    QCOMPARE(dlg.StatusLabel()->text(), QStringLiteral("文件格式错误."));
    QVERIFY(!dlg.isVisible());
  }

  void aFailureBeforeAnyCountLeavesTheBarEmptyAndStill() {
    ProgressDialog dlg;
    // A QProgressBar whose minimum and maximum are both 0 shows a moving busy indicator; the two
    // flags check for that range during the work and for a real one, standing at its minimum,
    // after it.
    bool busyWhileWorking = false;
    bool stillAfter = false;
    QVERIFY(!dlg.Run(failing(
        dlg,
        [&] {
          // No total yet: the bar may show that something is going on.
          busyWhileWorking = dlg.Bar()->minimum() == 0 && dlg.Bar()->maximum() == 0;
          dlg.SetStatus(QStringLiteral("不是合法文件."));
          return false;
        },
        [&] {
          // Once the work has ended, a moving bar would say it still runs.
          stillAfter = dlg.Bar()->maximum() > dlg.Bar()->minimum() &&
                       dlg.Bar()->value() == dlg.Bar()->minimum();
        })));
    QVERIFY(busyWhileWorking);
    QVERIFY(stillAfter);
  }

  void longFailureWrapsInsideTheBoxAndHidesTheBar() {
    ProgressDialog dlg;
    // The 7 characters of the prefix and 60 more make 67 without a space, so wrapping can't depend
    // on word gaps.
    const QString text = QStringLiteral("读取文件失败：") + QString(60, QChar(0x6587));
    bool checked = false;
    const auto inspect = [&] {
      QVERIFY(dlg.StatusLabel()->wordWrap());
      QVERIFY(!dlg.Bar()->isVisible());
      QVERIFY(dlg.StatusLabel()->alignment() & Qt::AlignLeft);
      QVERIFY(dlg.StatusLabel()->width() <= dlg.StatusBox()->width());
      // Taller than one line of its font, which shows that the text really took several lines and
      // not just that wrapping is switched on.
      QVERIFY(dlg.StatusLabel()->height() > dlg.StatusLabel()->fontMetrics().height());
      QCOMPARE(dlg.btnCancel->text(), QStringLiteral("关闭"));
      checked = true;
    };
    QVERIFY(!dlg.Run(failing(
        dlg,
        [&] {
          dlg.SetStatus(text);
          return false;
        },
        inspect)));
    QVERIFY(checked);
  }

  void anEscapingErrorIsShownAsTheFailure() {
    ProgressDialog dlg;
    QString shown;
    // The lambda only throws, so its return type has to be spelled out to fit
    // std::function<bool()>. The error leaves through the work into Run(), which must return false
    // and show its text.
    QVERIFY(!dlg.Run(failing(
        dlg, []() -> bool { throw OrdalError(QStringLiteral("文件已损坏.")); },
        [&] { shown = dlg.StatusLabel()->text(); })));
    QCOMPARE(shown, QStringLiteral("文件已损坏."));
  }

  void theDialogIsReusedAfterAFailure() {
    ProgressDialog dlg;
    // Long enough to bring up the wrapped layout without the bar, which the second run must undo.
    const QString text = QString(80, QChar(0x6587));
    QVERIFY(!dlg.Run(failing(
        dlg,
        [&] {
          dlg.SetStatus(text);
          return false;
        },
        [] {})));
    QString button;
    bool barShown = false;
    bool wraps = true;
    // The values are read at the very start of the second run, so they show what Run() resets and
    // not what later steps change.
    QVERIFY(dlg.Run([&] {
      button = dlg.btnCancel->text();
      barShown = dlg.Bar()->isVisible();
      wraps = dlg.StatusLabel()->wordWrap();
      return true;
    }));
    QCOMPARE(button, QStringLiteral("取消"));
    QVERIFY(barShown);
    QVERIFY(!wraps);
    QVERIFY(!dlg.Cancelled());
  }

  void installedDialogServesTheWindows() {
    InstallProgressDialog();
    // Used through the Progress interface from here on, as code that doesn't know the dialog
    // would; the cast only confirms which implementation was installed.
    Progress& p = FileProgress();
    QVERIFY(dynamic_cast<ProgressDialog*>(&p) != nullptr);
    QVERIFY(p.Run([&] {
      p.SetTotal(1);
      p.Step();
      return true;
    }));
  }
};

QTEST_MAIN(ProgressDialogTest)
#include "progress_dialog_test.moc"
