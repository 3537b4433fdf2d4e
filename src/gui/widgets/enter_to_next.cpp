#include "widgets/enter_to_next.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWidget>

namespace ordal {

EnterToNext::EnterToNext(QWidget* root) : QObject(root), root_(root) {
  qApp->installEventFilter(this);
}

void EnterToNext::Install(QWidget* root) {
  if (root->findChild<EnterToNext*>(QString(), Qt::FindDirectChildrenOnly) == nullptr) {
    new EnterToNext(root);
  }
}

QWidget* EnterToNext::FieldOf(QWidget* w) {
  if (w == nullptr) return nullptr;
  QWidget* parent = w->parentWidget();
  if (qobject_cast<QLineEdit*>(w) != nullptr) {
    // The line edit inside a combo or spin box stands for its owner.
    if (qobject_cast<QComboBox*>(parent) != nullptr ||
        qobject_cast<QAbstractSpinBox*>(parent) != nullptr) {
      return parent;
    }
    return w;
  }
  if (qobject_cast<QComboBox*>(w) != nullptr || qobject_cast<QAbstractSpinBox*>(w) != nullptr) {
    return w;
  }
  return nullptr;
}

bool EnterToNext::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return false;
  auto* key = static_cast<QKeyEvent*>(event);
  if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) return false;
  if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return false;
  auto* w = qobject_cast<QWidget*>(watched);
  QWidget* field = FieldOf(w);
  if (field == nullptr || (field != root_ && !root_->isAncestorOf(field))) return false;
  if (auto* combo = qobject_cast<QComboBox*>(field);
      combo != nullptr && combo->view() != nullptr && combo->view()->isVisible()) {
    return false;  // Enter picks the item of an open drop-down list
  }
  // A Tab press walks the window's tab chain exactly as the keyboard would, wrapping round.
  QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
  QApplication::sendEvent(w, &tab);
  return true;
}

}  // namespace ordal
