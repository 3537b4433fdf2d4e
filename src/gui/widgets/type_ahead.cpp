#include "widgets/type_ahead.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <cstring>
#include <utility>

#if defined(ORDAL_HAVE_XCB) && QT_CONFIG(xcb)
#define ORDAL_X11_KEYS 1
#include <xcb/xcb.h>
#endif

namespace ordal {

namespace {

bool IsKey(const QEvent* event) {
  return event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease;
}

// The box a key typed now goes to, or null while the active dialog has no focus yet.
QWidget* KeyTarget() {
  QWidget* modal = QApplication::activeModalWidget();
  if (modal != nullptr && QApplication::activeWindow() != modal->window()) return nullptr;
  QWidget* focus = QApplication::focusWidget();
  if (focus == nullptr) return modal != nullptr ? modal : QApplication::activeWindow();
  return focus;
}

}  // namespace

TypeAhead::TypeAhead(QObject* parent) : QObject(parent) {
  qApp->installEventFilter(this);
  connect(qApp, &QApplication::focusChanged, this, [this] {
    if (!held_.empty())
      QMetaObject::invokeMethod(this, &TypeAhead::deliverHeld, Qt::QueuedConnection);
  });
  // A dialog may close before it ever had the focus: the keys then go where the focus is.
  retry_.setInterval(50);
  connect(&retry_, &QTimer::timeout, this, [this] {
    deliverHeld();
    sendNativeHeld();
    if (HeldKeys() == 0) retry_.stop();
  });
#if defined(ORDAL_X11_KEYS)
  if (QGuiApplication::platformName() == QLatin1String("xcb")) {
    QAbstractEventDispatcher::instance()->installNativeEventFilter(this);
    connect(qApp, &QGuiApplication::focusWindowChanged, this, &TypeAhead::sendNativeHeld);
  }
#endif
}

TypeAhead::~TypeAhead() {
  if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance())
    dispatcher->removeNativeEventFilter(this);
}

bool TypeAhead::BlockedBy(const QWidget* modal, const QWidget* widget) {
  if (modal == nullptr || widget == nullptr) return false;
  const QWidget* window = widget->window();
  if (window == modal || modal->isAncestorOf(window)) return false;
  if (QApplication::activePopupWidget() != nullptr) return false;  // a popup takes its keys
  if (modal->windowModality() == Qt::WindowModal) {
    // Only the windows it stands on are blocked.
    for (const QWidget* p = modal->parentWidget(); p != nullptr; p = p->parentWidget())
      if (p->window() == window) return true;
    return false;
  }
  return true;
}

bool TypeAhead::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::WindowBlocked) {
    takeUnseenNative();
    return false;
  }
  // The override Qt sends before trying a shortcut stands for its key press (when the
  // shortcut runs, the press itself never comes).
  if ((event->spontaneous() && IsKey(event)) || event->type() == QEvent::ShortcutOverride)
    markSeenNative(*static_cast<QKeyEvent*>(event));
  if (delivering_ || !IsKey(event) || !watched->isWidgetType()) return false;
  auto* widget = static_cast<QWidget*>(watched);
  auto* key = static_cast<QKeyEvent*>(event);
  QWidget* modal = QApplication::activeModalWidget();
  if (modal != nullptr && BlockedBy(modal, widget)) {
    hold(key, widget);
    return true;
  }
  // Behind held keys, in their order.
  if (!held_.empty()) {
    hold(key, widget);
    deliverHeld();
    return true;
  }
  return false;
}

void TypeAhead::hold(QKeyEvent* event, QWidget* receiver) {
  held_.push_back({std::unique_ptr<QKeyEvent>(static_cast<QKeyEvent*>(event->clone())),
                   QPointer<QWidget>(receiver)});
  if (!retry_.isActive()) retry_.start();
}

void TypeAhead::deliverHeld() {
  if (delivering_) return;
  delivering_ = true;
  while (!held_.empty()) {
    QWidget* target = KeyTarget();
    if (target == nullptr) {
      if (QApplication::activeModalWidget() != nullptr) break;  // the dialog has no focus yet
      target = held_.front().receiver;  // no window is active: where it was aimed
    }
    HeldKey next = std::move(held_.front());
    held_.erase(held_.begin());
    if (target != nullptr) QCoreApplication::sendEvent(target, next.event.get());
  }
  delivering_ = false;
}

bool TypeAhead::nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) {
  Q_UNUSED(result);
  if (eventType != "xcb_generic_event_t") return false;
  return holdNative(message);
}

#if defined(ORDAL_X11_KEYS)

bool TypeAhead::holdNative(void* message) {
  auto* event = static_cast<xcb_generic_event_t*>(message);
  const uint8_t type = event->response_type & 0x7f;
  if (type != XCB_KEY_PRESS && type != XCB_KEY_RELEASE) return false;
  const bool sentBack = (event->response_type & 0x80) != 0;
  if (sentBack && nativeInFlight_ > 0) {
    --nativeInFlight_;
    return false;
  }
  if (nativeHeld_.isEmpty() && nativeInFlight_ == 0) {
    // Qt gives a key to the window it regards as focused and drops it when a dialog
    // blocks that window, which is the case until the dialog has the focus.
    QWindow* focus = QGuiApplication::focusWindow();
    QWidget* modal = QApplication::activeModalWidget();
    if (focus == nullptr || modal == nullptr || !BlockedBy(modal, QWidget::find(focus->winId()))) {
      // Qt queues it; a dialog that opens before its turn blocks it all the same.
      unseen_.append(QByteArray(static_cast<const char*>(message), sizeof(xcb_key_press_event_t)));
      if (unseen_.size() > kMaxUnseen) unseen_.removeFirst();
      return false;
    }
  }
  nativeHeld_.append(QByteArray(static_cast<const char*>(message), sizeof(xcb_key_press_event_t)));
  if (nativeInFlight_ > 0) sendNativeHeld();  // after those already on the way
  if (!retry_.isActive()) retry_.start();
  return true;
}

void TypeAhead::sendNativeHeld() {
  if (nativeHeld_.isEmpty()) return;
  QWindow* focus = QGuiApplication::focusWindow();
  QWidget* modal = QApplication::activeModalWidget();
  if (focus == nullptr) return;
  QWidget* focused = QWidget::find(focus->winId());
  if (modal != nullptr && BlockedBy(modal, focused)) return;  // not yet
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  if (x11 == nullptr || x11->connection() == nullptr) return;
  xcb_connection_t* connection = x11->connection();
  const auto window = static_cast<xcb_window_t>(focus->winId());
  for (const QByteArray& held : std::exchange(nativeHeld_, {})) {
    xcb_key_press_event_t key;
    std::memcpy(&key, held.constData(), sizeof key);
    key.event = window;
    key.child = XCB_NONE;
    // No event mask: the server gives it to the client that made the window, this one.
    xcb_send_event(connection, 0, window, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char*>(&key));
    ++nativeInFlight_;
  }
  xcb_flush(connection);
}

namespace {

bool SameKey(const QByteArray& raw, const QKeyEvent& key, bool anyTime) {
  xcb_key_press_event_t native;
  std::memcpy(&native, raw.constData(), sizeof native);
  const bool press = (native.response_type & 0x7f) == XCB_KEY_PRESS;
  return press == (key.type() != QEvent::KeyRelease) && native.detail == key.nativeScanCode() &&
         (anyTime || key.timestamp() == 0 || native.time == key.timestamp());
}

}  // namespace

void TypeAhead::markSeenNative(const QKeyEvent& key) {
  if (key.nativeScanCode() == 0) return;  // not from the window system
  for (qsizetype i = 0; i < unseen_.size(); ++i) {
    if (SameKey(unseen_[i], key, false)) {
      unseen_.remove(0, i + 1);  // those before it went elsewhere (an input method, a popup)
      break;
    }
  }
  // Qt delivered it after all (the dialog closed before its turn): never a second time.
  for (qsizetype i = 0; i < nativeHeld_.size(); ++i) {
    if (key.timestamp() != 0 && SameKey(nativeHeld_[i], key, false)) {
      nativeHeld_.removeAt(i);
      break;
    }
  }
}

void TypeAhead::takeUnseenNative() {
  if (unseen_.isEmpty()) return;
  nativeHeld_ = std::exchange(unseen_, {}) + nativeHeld_;
  if (!retry_.isActive()) retry_.start();
}

#else

bool TypeAhead::holdNative(void*) { return false; }
void TypeAhead::sendNativeHeld() {}
void TypeAhead::markSeenNative(const QKeyEvent&) {}
void TypeAhead::takeUnseenNative() {}

#endif

}  // namespace ordal
