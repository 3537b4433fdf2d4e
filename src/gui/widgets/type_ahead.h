#pragma once

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <memory>
#include <vector>

class QKeyEvent;
class QWidget;
class QWindow;

namespace ordal {

// Keys typed while a command's dialog opens belong to that dialog. Until the dialog has the
// focus they reach the window it blocks, where Qt drops them (from the window system) or
// hands them to that window's focus box (queued ones). This holds every such key and gives
// them, in order, to the dialog's focus box once the dialog has the focus; keys for the
// dialog itself wait behind them. Installed once for the application.
class TypeAhead : public QObject, public QAbstractNativeEventFilter {
  Q_OBJECT
 public:
  explicit TypeAhead(QObject* parent = nullptr);
  ~TypeAhead() override;

  // True when keys aimed at `widget` cannot reach it because of the modal dialog `modal`.
  static bool BlockedBy(const QWidget* modal, const QWidget* widget);

  int HeldKeys() const { return static_cast<int>(held_.size() + nativeHeld_.size()); }

  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct HeldKey {
    std::unique_ptr<QKeyEvent> event;
    QPointer<QWidget> receiver;  // where it was aimed
  };

  void hold(QKeyEvent* event, QWidget* receiver);
  void deliverHeld();
  // The window-system keys (X11) that Qt would drop: sent back to this program once a window
  // that may have them has the focus.
  bool holdNative(void* message);
  void sendNativeHeld();
  // Keys Qt has queued but not yet given out: a dialog that opens first blocks them.
  void markSeenNative(const QKeyEvent& key);
  void takeUnseenNative();

  std::vector<HeldKey> held_;
  QList<QByteArray> nativeHeld_;
  QList<QByteArray> unseen_;
  static constexpr qsizetype kMaxUnseen = 256;
  int nativeInFlight_ = 0;
  QTimer retry_;
  bool delivering_ = false;
};

}  // namespace ordal
