#pragma once

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "datafiles/column_map.h"
#include "datafiles/file_format.h"
#include "porting/text_line_writer.h"

namespace ordal {

class RecordTable;

// The lines of a table's rows (as TextLineWriter makes them) in blocks of rows, handed back in
// row order. With more than one thread the blocks are made on worker threads, a few ahead of
// the caller, while the caller writes those before them, and by the caller whenever the block
// it needs has not been taken yet; with one, each block is made when it is asked for. The
// table is only read, and must not change until this is gone.
class TextLineBlocks {
 public:
  struct Block {
    int first = 0;            // the block's first row
    int count = 0;            // its rows
    std::vector<char> bytes;  // the lines, in bytes[0, size); kept for the next block
    size_t size = 0;
    int refusedRow = -1;       // the first row whose line cannot be written, or -1
    std::exception_ptr error;  // why (ConversionError)
  };
  static constexpr int kBlockRows = 2048;
  static constexpr int kMaxThreads = 4;  // the caller's among them

  // `columns` must outlive this. `threads` counts the caller's.
  TextLineBlocks(const RecordTable& table, const FieldInfos& columns, char separator, int threads);
  ~TextLineBlocks();
  TextLineBlocks(const TextLineBlocks&) = delete;
  TextLineBlocks& operator=(const TextLineBlocks&) = delete;

  // The next block in row order, waiting for it; false after the last. What `block` held is
  // taken back for reuse.
  bool Next(Block& block);

 private:
  struct Slot {
    Block block;
    bool ready = false;
  };
  void work();
  void stopWorkers();
  // Claims the next block, makes it outside the lock and puts it in its slot.
  void makeClaimed(TextLineWriter& lines, std::unique_lock<std::mutex>& lock, Block& block);
  void make(TextLineWriter& lines, int index, Block& block) const;

  const RecordTable& table_;
  const FieldInfos& columns_;
  const char separator_;
  const int rows_;
  const int blocks_;
  TextLineWriter own_;  // the caller's
  // The blocks under way: block b in slot b % size, taken only once block b - size is handed
  // back, so that the blocks ahead of the caller stay few.
  std::vector<Slot> slots_;
  int next_ = 0;     // the block Next hands back next
  int claimed_ = 0;  // the blocks the workers have taken
  bool stop_ = false;
  std::mutex mutex_;
  std::condition_variable ready_, room_;
  std::vector<std::thread> workers_;
};

}  // namespace ordal
