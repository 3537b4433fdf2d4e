// Qt's own dialogs speak Chinese once the translations of Qt are installed.

#include <QAction>
#include <QDate>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLibraryInfo>
#include <QLocale>
#include <QPrintPreviewDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>

#include "shell/qt_translations.h"

using namespace ordal;

namespace {

// Installs Qt's translations through InstallQtTranslations and checks that dates and stock dialogs
// then read Chinese. HasChinese is the loose test for places where the exact wording belongs to
// Qt: one character from U+4E00 to U+9FFF is enough, so mixed text passes and an empty string
// fails. Translators and the default locale belong to the whole process, so what one slot installs
// or sets can reach the next.
bool HasChinese(const QString& text) {
  for (QChar c : text)
    if (c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF) return true;
  return false;
}

}  // namespace

class QtTranslationsTest : public QObject {
  Q_OBJECT

 private slots:
  void noFileNoTranslator() {
    QTemporaryDir empty;
    QCOMPARE(InstallQtTranslations({empty.path(), QString()}), nullptr);
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancel"));
  }

  // Month names and the file dialog's file types follow the locale, not the translations.
  void datesReadChineseWithoutTranslations() {
    // The C locale has English month names, so Chinese below shows that the call changed the
    // default locale although its folder holds no translation.
    QLocale::setDefault(QLocale::c());
    QTemporaryDir empty;
    InstallQtTranslations({empty.path()});
    QVERIFY2(HasChinese(QLocale().monthName(12)), qPrintable(QLocale().monthName(12)));
    QVERIFY2(HasChinese(QLocale().toString(QDate(2024, 12, 31), QLocale::LongFormat)),
             qPrintable(QLocale().toString(QDate(2024, 12, 31), QLocale::LongFormat)));
  }

  void dialogsReadChinese() {
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (!QFile::exists(folder + QStringLiteral("/qtbase_zh_CN.qm")))
      QSKIP("Qt's Chinese translations are not installed (qt6-translations-l10n)");
    QTemporaryDir empty;
    // The first folder that holds them is taken.
    QTranslator* translator = InstallQtTranslations({empty.path(), folder});
    QVERIFY(translator != nullptr);
    QCOMPARE(translator->language(), QStringLiteral("zh_CN"));

    QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel |
                             QDialogButtonBox::Save);
    QCOMPARE(buttons.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("取消"));
    QVERIFY(HasChinese(buttons.button(QDialogButtonBox::Save)->text()));

    QFileDialog files;
    // A native dialog has no Qt child widgets, and findChild would then find no label.
    files.setOption(QFileDialog::DontUseNativeDialog);
    auto* nameLabel = files.findChild<QLabel*>(QStringLiteral("fileNameLabel"));
    QVERIFY(nameLabel != nullptr);
    QVERIFY2(HasChinese(nameLabel->text()), qPrintable(nameLabel->text()));

    QPrintPreviewDialog preview;
    int chinese = 0;
    for (QAction* a : preview.findChildren<QAction*>())
      if (HasChinese(a->text())) ++chinese;
    // A floor instead of an exact count leaves room for actions without Chinese text.
    QVERIFY2(chinese >= 10, qPrintable(QString::number(chinese)));

    // Left installed, the translator would go on translating for later slots.
    QCoreApplication::removeTranslator(translator);
    delete translator;
  }
};

QTEST_MAIN(QtTranslationsTest)
#include "qt_translations_test.moc"
