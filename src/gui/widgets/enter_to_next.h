#pragma once

#include <QObject>

class QWidget;

namespace ordal {

// Enter in an edit box, combo box or spin box of `root` moves the focus to the next control in
// tab order (wrapping round inside the window) and is swallowed, so it never presses the
// dialog's default button. Lives as long as `root`.
class EnterToNext : public QObject {
  Q_OBJECT
 public:
  static void Install(QWidget* root);

  // The control Enter applies to when it goes to `w` (the combo or spin box owning an inner
  // line edit), or nullptr when Enter keeps its usual meaning there.
  static QWidget* FieldOf(QWidget* w);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  explicit EnterToNext(QWidget* root);
  QWidget* root_;
};

}  // namespace ordal
