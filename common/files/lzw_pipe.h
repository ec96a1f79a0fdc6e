// Blocks of a stream handed from the thread that produces them to a thread that reads
// them as they come: a sink on one side, a source on the other, and a few blocks of
// memory between them however long the stream is.
#pragma once
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "common/files/lzw.h"

namespace karv {

class BlockPipe : public ByteSink, public ByteSource {
 public:
  explicit BlockPipe(size_t blocks = 4, size_t blockSize = lzw::kIoBlock);
  // The writer's side: waits while every block is full. Bytes written after the reader
  // has left go nowhere.
  int Write(const uint8_t* data, size_t size) override;
  // No more bytes: the reader then reads every byte written, and is given status
  // after them (0: the stream ended where it should).
  void Close(int status = status::Ok);
  // The reader's side: waits for a block or for the end.
  int Read(uint8_t* data, size_t size, size_t& got) override;
  // The reader reads no more: a writer waiting for room goes on.
  void Leave();
  // Whether the reader has left.
  bool left();

 private:
  struct Block {
    std::vector<uint8_t> bytes;
    size_t size = 0;
  };
  void PushLocked(std::unique_lock<std::mutex>& lock);

  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Block> ring_;
  size_t head_ = 0, count_ = 0;  // full blocks: ring_[head_] and count_ - 1 after it
  size_t readAt_ = 0;            // bytes of ring_[head_] already read
  Block filling_;                // the writer's block, not yet handed over
  int waiting_ = 0;  // threads waiting on changed_: no wake-up costs a call when none is
  bool closed_ = false, left_ = false;
  int closeStatus_ = status::Ok;
};

// A function run in a thread of its own, with every signal blocked there, so that a
// signal's handler (which removes the files being written) runs in the thread that
// writes them. Joined by Join or with the object. Where no thread can be had
// (started() false) the function is never run.
class HelperThread {
 public:
  explicit HelperThread(std::function<void()> work);
  ~HelperThread() { Join(); }
  HelperThread(const HelperThread&) = delete;
  HelperThread& operator=(const HelperThread&) = delete;
  bool started() const { return started_; }  // also once joined
  void Join() {
    if (thread_.joinable()) thread_.join();
  }

 private:
  std::thread thread_;
  bool started_ = false;
};

// A source read a few blocks ahead of its reader by a thread of its own, so that the
// reads of the file overlap the work on what was read. onBlock, when given, is told
// each block as it is read (in that thread), once, in order. The source's failure
// reaches the reader where it happened, after the bytes read before it. Where no
// thread can be had, blocks are read when asked for.
class ReadAheadSource : public ByteSource {
 public:
  using OnBlock = std::function<void(const uint8_t* data, size_t size)>;
  explicit ReadAheadSource(ByteSource& in, OnBlock onBlock = {});
  ~ReadAheadSource() override;
  ReadAheadSource(const ReadAheadSource&) = delete;
  ReadAheadSource& operator=(const ReadAheadSource&) = delete;
  int Read(uint8_t* data, size_t size, size_t& got) override;

 private:
  int ReadOne(uint8_t* data, size_t size, size_t& got);  // from in_, told to onBlock_
  void Run();
  ByteSource& in_;
  OnBlock onBlock_;
  BlockPipe pipe_;
  HelperThread thread_;  // last: it starts once everything it uses is there
};

}  // namespace karv
