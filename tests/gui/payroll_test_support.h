#pragma once

// Shared pieces of the payroll window tests: a configuration folder with agreements, a
// script for the next modal dialog, records keyed in as a clerk keys them, and the records of
// a table.

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

#include "config/app_paths.h"
#include "config/settings.h"
#include "dialogs/payroll_record_dialog.h"
#include "documents/payroll_window.h"
#include "records/record_table.h"
#include "registry/agreement_registry.h"
#include "text/gbk.h"

namespace ordal::testing {

// A configuration folder of its own with the shipped settings and an empty registry.
class ConfigFolder {
 public:
  ConfigFolder() {
    AppPaths::SetConfigDirOverride(dir_.path());
    Settings::Reset();
    QFile::copy(QStringLiteral(ORDAL_SOURCE_DIR "/data/ordal.ini"),
                dir_.filePath(QStringLiteral("ordal.ini")));
    GetCnvList().Loaded = false;
  }
  ~ConfigFolder() {
    GetCnvList().Clear();
    GetCnvList().Loaded = false;
    AppPaths::SetConfigDirOverride(QString());
    Settings::Reset();
  }
  QString Path(const QString& name) const { return dir_.filePath(name); }

 private:
  QTemporaryDir dir_;
};

inline void AddAgreement(uint8_t kind, const QString& number, const QString& description,
                         const QByteArray& key) {
  AgreementRegistry& list = GetCnvList();
  AgreementItem& item = list.Add();
  item.Kind = kind;
  item.Description = ToGbk(description);
  item.SetCurrent(ToGbk(number), key);
  list.Save();
}

inline void ReplaceKey(const QString& number, const QByteArray& key) {
  AgreementRegistry& list = GetCnvList();
  list.FindByNumber(ToGbk(number))->SetCurrent(ToGbk(number), key);
  list.Save();
}

// Runs the script on the next modal dialog of type D once it is shown; `ran` tells whether
// it did. The script must close the dialog. Setting the returned flag to false disarms it.
template <class D>
std::shared_ptr<bool> OnDialog(std::function<void(D*)> script, bool* ran = nullptr) {
  auto armed = std::make_shared<bool>(true);
  auto tries = std::make_shared<int>(0);
  auto poll = std::make_shared<std::function<void()>>();
  *poll = [script, ran, tries, poll, armed]() {
    if (!*armed) {
      *poll = nullptr;  // ends the self-reference
      return;
    }
    if (auto* dialog = qobject_cast<D*>(QApplication::activeModalWidget())) {
      if (ran != nullptr) *ran = true;
      *armed = false;
      script(dialog);
      *poll = nullptr;
      return;
    }
    if (++*tries < 500)
      QTimer::singleShot(10, *poll);
    else
      *poll = nullptr;
  };
  QTimer::singleShot(0, *poll);
  return armed;
}

// Types the text key by key; a Chinese character comes as the input method commits it.
inline void Keys(QWidget* widget, const QString& text) {
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c.unicode() < 128) {
      QTest::keyClick(widget, c.toLatin1());
      continue;
    }
    QString character(c);
    if (c.isHighSurrogate() && i + 1 < text.size()) character += text[++i];
    QInputMethodEvent commit;
    commit.setCommitString(character);
    QApplication::sendEvent(widget, &commit);
  }
}

// Replaces the box's text as typing does.
inline void Type(QLineEdit* edit, const QString& text) {
  edit->selectAll();
  if (text.isEmpty())
    QTest::keyClick(edit, Qt::Key_Delete);
  else
    Keys(edit, text);
}

// The focus leaves the box.
inline void Leave(QWidget* widget) {
  QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
  QApplication::sendEvent(widget, &out);
}

// Keys the records (name, account, amount each) into the window's 添加 dialog, one after the
// other, and closes it.
inline void KeyRecords(PayrollWindow& w, const QList<QStringList>& rows) {
  OnDialog<PayrollRecordDialog>([rows](PayrollRecordDialog* d) {
    for (const QStringList& row : rows) {
      Type(d->editxEacNam, row[0]);
      Type(d->editxEacNbr, row[1]);
      Leave(d->editxEacNbr);
      Type(d->editxTrxAmt, row[2]);
      d->btnOk->click();
    }
    d->btnCancel->click();
  });
  QVERIFY(w.DoAdd());
}

// name|account|amount of every record in the table's current order.
inline QStringList Rows(RecordTable& table) {
  QStringList rows;
  const int name = table.FieldIndex("xEacNam");
  const int account = table.FieldIndex("xEacNbr");
  const int amount = table.FieldIndex("xTrxAmt");
  for (int r = 0; r < table.RecordCount(); ++r) {
    rows.append(FromGbk(table.TextAt(r, name)) + '|' + FromGbk(table.TextAt(r, account)) + '|' +
                QString::fromLatin1(table.CurrencyAt(r, amount).ToText()));
  }
  return rows;
}

inline Currency SumOf(RecordTable& table) {
  Currency sum;
  const int amount = table.FieldIndex("xTrxAmt");
  for (int r = 0; r < table.RecordCount(); ++r) sum += table.CurrencyAt(r, amount);
  return sum;
}

}  // namespace ordal::testing
