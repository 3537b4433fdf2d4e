#pragma once

#include <QDialog>
#include <QPixmap>
#include <QPushButton>
#include <QString>

class QFrame;
class QLabel;
class QWidget;

namespace ordal {

// The base of every dialog: its heading as caption, a raised panel with a 32 x 32
// icon and a heading over a drop shadow, the buttons 确定 and 取消 (Esc), the checks CheckOk and
// CheckCancel, and Enter moving to the next field instead of pressing 确定.
//
// A derived dialog puts its controls into ContentArea() (give it a layout), replaces the
// heading and icon, may re-caption the buttons, and validates in CheckOk.
class DialogBase : public QDialog {
  Q_OBJECT
 public:
  explicit DialogBase(QWidget* parent = nullptr);

  // Also the caption, unless the dialog set one of its own.
  void SetHeading(const QString& heading);
  QString Heading() const;
  void SetIcon(const QPixmap& icon);  // shown at 32 x 32
  // The part of the raised panel below the heading, for the dialog's own controls.
  QWidget* ContentArea() const { return content_; }
  QFrame* RaisedPanel() const { return raised_; }
  // Unlike the other dialogs, one whose content is a table grows with the screen: it can be
  // maximised and is not held to its least size.
  void LetGrow();

  QPushButton* btnOk = nullptr;
  QPushButton* btnCancel = nullptr;

  // 确定: closes with Accepted when CheckOk allows it. 取消, Esc and the window's close
  // button: close with Rejected when CheckCancel allows it.
  void accept() override;
  void reject() override;

 protected:
  // May the dialog close with OK? Show the first failure, focus its control, return false.
  virtual bool CheckOk();
  // May the dialog close with Cancel?
  virtual bool CheckCancel();

  // A button of the dialog's own, beside 确定 and 取消: Enter never presses it.
  static QPushButton* NewButton(const QString& text, const char* name, QWidget* parent);

  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void putButtonsLast();

  QFrame* raised_ = nullptr;
  QFrame* shadow_ = nullptr;
  QLabel* icon_ = nullptr;
  QLabel* heading_ = nullptr;
  QWidget* content_ = nullptr;
  bool centred_ = false;
};

}  // namespace ordal
