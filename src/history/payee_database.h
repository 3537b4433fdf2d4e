#pragma once

#include <QString>

#include "checks/payee_history.h"

namespace ordal {

// The payee history (收款人名录) in an SQLite file: one row per payee of every saved batch,
// with its agreement number and period. It never holds an agreement key. The file is the
// owner's alone. A damaged or locked file throws OrdalError with a message for the clerk;
// what uses the history then goes on without it.
class PayeeDatabase : public PayeeHistory {
 public:
  // The file in the configuration folder.
  static QString DefaultPath();

  explicit PayeeDatabase(const QString& path = DefaultPath());
  ~PayeeDatabase() override;
  PayeeDatabase(const PayeeDatabase&) = delete;
  PayeeDatabase& operator=(const PayeeDatabase&) = delete;

  std::vector<PayeeSighting> Sightings(const GbkString& agreement,
                                       const std::vector<GbkString>& accounts,
                                       const std::vector<GbkString>& names,
                                       const QString& ownFile) override;
  void Add(const PayeeBatch& batch) override;

  // The number of payee entries kept.
  qint64 EntryCount();
  // Forgets every batch: the file is removed, and made anew on the next use.
  void Clear();

  const QString& Path() const { return path_; }

 private:
  void open();
  void close();

  QString path_;
  QString connection_;
  bool open_ = false;
};

}  // namespace ordal
