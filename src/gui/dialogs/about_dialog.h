#pragma once

#include <QDialog>

namespace ordal {

// The about box: product icon, version line, issuing bank and its web address.
class AboutDialog : public QDialog {
  Q_OBJECT
 public:
  explicit AboutDialog(QWidget* parent = nullptr);

  static QString WebAddress();

 protected:
  void showEvent(QShowEvent* event) override;
};

}  // namespace ordal
