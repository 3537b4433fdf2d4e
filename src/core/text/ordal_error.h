#pragma once

#include <QString>

#include <exception>
#include <stdexcept>

namespace ordal {

// The one exception type of the core. Its text is the system's own message, shown to the
// person as it stands (file operators hand it to Fail).
class OrdalError : public std::runtime_error {
 public:
  explicit OrdalError(const QString& message)
      : std::runtime_error(message.toStdString()), message_(message) {}
  const QString& message() const noexcept { return message_; }

 private:
  QString message_;
};

// What the person is told of an error that carries no text of its own: "未知错误.".
QString UnknownErrorText();
// The text an error shows: its own message (of an OrdalError, else its what()), the
// unknown-error text when it has none.
QString ErrorTextOf(const std::exception& error);

}  // namespace ordal
