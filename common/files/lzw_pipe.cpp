/*
 * Passes a byte stream between two threads through a ring of blocks, and builds a read-ahead
 * source on top of it. The writer fills a private block without the lock and takes the mutex only
 * to swap a full one into the ring. The reader copies out of the oldest block and frees it once it
 * is used up. One condition variable serves both directions, so each wait rechecks its own
 * condition.
 */
#include "common/files/lzw_pipe.h"

#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <cstring>
#include <system_error>
#include <utility>

namespace karv {

// At least one block, since ring positions are taken modulo the ring's size.
BlockPipe::BlockPipe(size_t blocks, size_t blockSize) : ring_(std::max<size_t>(blocks, 1)) {
  for (Block& b : ring_) b.bytes.resize(blockSize);
  filling_.bytes.resize(blockSize);
}

// Pre: filling_ holds bytes. Waits for a free block, then swaps filling_ into the ring.
void BlockPipe::PushLocked(std::unique_lock<std::mutex>& lock) {
  if (count_ == ring_.size() && !left_) {
    ++waiting_;
    changed_.wait(lock, [this] { return count_ < ring_.size() || left_; });
    --waiting_;
  }
  if (left_) {
    filling_.size = 0;
    return;
  }
  // With 4 blocks, head_ 3 and count_ 2, the free slot is (3 + 2) % 4 = 1. Swapping hands the
  // writer an already read buffer of equal size, so nothing is copied or allocated.
  std::swap(ring_[(head_ + count_) % ring_.size()], filling_);
  filling_.size = 0;
  ++count_;
  if (waiting_) changed_.notify_all();
}

int BlockPipe::Write(const uint8_t* data, size_t size) {
  while (size > 0) {
    const size_t room = filling_.bytes.size() - filling_.size;
    const size_t n = std::min(room, size);
    std::memcpy(filling_.bytes.data() + filling_.size, data, n);
    filling_.size += n;
    data += n;
    size -= n;
    if (filling_.size == filling_.bytes.size()) {
      std::unique_lock lock(mutex_);
      PushLocked(lock);
    }
  }
  return status::Ok;
}

void BlockPipe::Close(int st) {
  std::unique_lock lock(mutex_);
  if (closed_) return;
  // The partly filled last block goes in before closed_ is set: PushLocked may release the lock
  // while waiting, and a reader seeing closed_ with an empty ring would stop too early.
  if (filling_.size > 0) PushLocked(lock);
  closed_ = true;
  closeStatus_ = st;
  changed_.notify_all();
}

int BlockPipe::Read(uint8_t* data, size_t size, size_t& got) {
  got = 0;
  std::unique_lock lock(mutex_);
  if (count_ == 0 && !closed_) {
    ++waiting_;
    changed_.wait(lock, [this] { return count_ > 0 || closed_; });
    --waiting_;
  }
  if (count_ == 0) return closeStatus_;
  Block& b = ring_[head_];
  // Never crosses a block's end: 100 bytes read with size 60 come as 60, then 40.
  got = std::min(size, b.size - readAt_);
  std::memcpy(data, b.bytes.data() + readAt_, got);
  readAt_ += got;
  if (readAt_ == b.size) {
    readAt_ = 0;
    head_ = (head_ + 1) % ring_.size();
    --count_;
    if (waiting_) changed_.notify_all();
  }
  return status::Ok;
}

void BlockPipe::Leave() {
  std::lock_guard lock(mutex_);
  left_ = true;
  changed_.notify_all();
}

bool BlockPipe::left() {
  std::lock_guard lock(mutex_);
  return left_;
}

ReadAheadSource::ReadAheadSource(ByteSource& in, OnBlock onBlock)
    : in_(in), onBlock_(std::move(onBlock)), thread_([this] { Run(); }) {}

ReadAheadSource::~ReadAheadSource() {
  pipe_.Leave();  // a reader that stops early: the thread stops at its next block
  thread_.Join();
}

int ReadAheadSource::ReadOne(uint8_t* data, size_t size, size_t& got) {
  const int st = in_.Read(data, size, got);
  if (st == status::Ok && got > 0 && onBlock_) onBlock_(data, got);
  return st;
}

void ReadAheadSource::Run() {
  std::vector<uint8_t> block(lzw::kIoBlock);
  while (!pipe_.left()) {
    size_t got = 0;
    const int st = ReadOne(block.data(), block.size(), got);
    // An Ok read of no bytes is the end of the source, so st closes the pipe either way.
    if (st != status::Ok || got == 0) {
      pipe_.Close(st);
      return;
    }
    pipe_.Write(block.data(), got);
  }
}

int ReadAheadSource::Read(uint8_t* data, size_t size, size_t& got) {
  return thread_.started() ? pipe_.Read(data, size, got) : ReadOne(data, size, got);
}

HelperThread::HelperThread(std::function<void()> work) {
  sigset_t all, before;
  sigfillset(&all);
  // Blocked before the thread exists, leaving no moment in which it could take a signal.
  pthread_sigmask(SIG_SETMASK, &all, &before);
  try {
    thread_ = std::thread(std::move(work));  // the new thread starts with this mask
    started_ = true;
  } catch (const std::system_error&) {
    // No thread to be had: started() says so, and the caller does without.
  }
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

}  // namespace karv
