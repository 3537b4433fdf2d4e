#pragma once

#include <QByteArray>
#include <QList>

namespace ordal {

// Deployment settings from ordal.ini: the configuration folder's copy, else the shipped one.
// The keys are settings, not code: the standard key must equal the bank's, and the registry
// key must equal the one existing Config.dat files were written with.
class Settings {
 public:
  // [Cipher] StandardKey: the key of files without an agreement key.
  static QByteArray StandardKey();
  // [Cipher] RegistryKey: the key of Config.dat.
  static QByteArray RegistryKey();
  // [Checks] RejectedEmails: placeholder addresses the e-mail check refuses.
  static QList<QByteArray> RejectedEmails();
  // Forgets what was read (tests that switch folders).
  static void Reset();
};

}  // namespace ordal
