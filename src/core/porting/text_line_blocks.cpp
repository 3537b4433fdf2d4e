#include "porting/text_line_blocks.h"

#include <algorithm>
#include <system_error>

#include "datafiles/column_map.h"
#include "records/record_table.h"

namespace ordal {

TextLineBlocks::TextLineBlocks(const RecordTable& table, const FieldInfos& columns, char separator,
                               int threads)
    : table_(table),
      columns_(columns),
      separator_(separator),
      rows_(table.RecordCount()),
      blocks_((rows_ + kBlockRows - 1) / kBlockRows),
      own_(table, columns, separator) {
  // More than a few threads measured no faster: the machine's other work holds them up.
  threads = std::min({threads, kMaxThreads, blocks_});
  if (threads <= 1) return;
  // Settles an order the table may still have to merge: from here on it is only read.
  (void)table.IsNullAt(0, 0);
  slots_.resize(size_t(2 * threads));
  try {
    // The caller makes blocks too, whenever the one it needs is not ready.
    workers_.reserve(size_t(threads - 1));
    for (int i = 1; i < threads; ++i) workers_.emplace_back([this] { work(); });
  } catch (const std::system_error&) {
    // No thread to be had: the caller makes every block, as on one core.
    stopWorkers();
    workers_.clear();
  }
}

TextLineBlocks::~TextLineBlocks() { stopWorkers(); }

void TextLineBlocks::stopWorkers() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  room_.notify_all();
  for (std::thread& worker : workers_) worker.join();
}

bool TextLineBlocks::Next(Block& block) {
  if (next_ >= blocks_) return false;
  if (workers_.empty()) {
    make(own_, next_++, block);
    return true;
  }
  {
    std::unique_lock<std::mutex> lock(mutex_);
    const int window = int(slots_.size());
    for (;;) {
      Slot& slot = slots_[size_t(next_) % slots_.size()];
      if (slot.ready) {
        std::swap(block, slot.block);
        slot.ready = false;
        ++next_;
        break;
      }
      if (claimed_ < blocks_ && claimed_ < next_ + window) {
        // A worker the machine holds up must not hold up the file: make a block here.
        makeClaimed(own_, lock, block);
        continue;
      }
      ready_.wait(lock);
    }
  }
  room_.notify_one();
  return true;
}

void TextLineBlocks::work() {
  TextLineWriter lines(table_, columns_, separator_);
  Block block;
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    const int window = int(slots_.size());
    room_.wait(lock, [&] { return stop_ || claimed_ >= blocks_ || claimed_ < next_ + window; });
    if (stop_ || claimed_ >= blocks_) return;
    makeClaimed(lines, lock, block);
    ready_.notify_one();
  }
}

void TextLineBlocks::makeClaimed(TextLineWriter& lines, std::unique_lock<std::mutex>& lock,
                                 Block& block) {
  const int index = claimed_++;
  lock.unlock();
  make(lines, index, block);
  lock.lock();
  Slot& slot = slots_[size_t(index) % slots_.size()];
  std::swap(slot.block, block);
  slot.ready = true;
}

void TextLineBlocks::make(TextLineWriter& lines, int index, Block& block) const {
  block.first = index * kBlockRows;
  block.count = std::min(kBlockRows, rows_ - block.first);
  block.refusedRow = -1;
  block.error = nullptr;
  size_t used = 0;
  int row = block.first;
  try {
    for (; row < block.first + block.count; ++row) {
      const size_t room = lines.Measure(row);
      if (block.bytes.size() - used < room)
        block.bytes.resize(std::max(2 * block.bytes.size(), used + room));
      used = size_t(lines.Put(block.bytes.data() + used) - block.bytes.data());
    }
  } catch (...) {
    // Told where the caller reaches the row: a worker's error must not end the program.
    block.refusedRow = row;
    block.error = std::current_exception();
  }
  block.size = used;
}

}  // namespace ordal
