#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>

// A queue between two threads that holds at most `capacity` items: Push waits while it is full,
// Pop while it is empty. Close wakes both sides for good (the end): Push then refuses, Pop gives
// what is left and then nothing; Abandon (a failure) also drops what is left. One queue, one use.
//
// A queue may also be bounded by bytes, as `bytes` weighs its items: then it holds at most
// `byteLimit` of them, save that one item always goes into an empty queue, however large. Pictures
// are queued so, a few of them when small and one when as large as an 8K camera's.
//
// The hand-over between a producer and a consumer thread: the camera composite's reader, drawing
// and encoder, and the encoding thread of the exports (TEncodeQueue).
template <typename T>
class TBoundedQueue {
  public:
    explicit TBoundedQueue(std::size_t capacity) : capacity_(capacity < 1 ? 1 : capacity) {}
    TBoundedQueue(std::size_t capacity, std::size_t byteLimit,
                  std::function<std::size_t(const T&)> bytes)
        : capacity_(capacity < 1 ? 1 : capacity), byteLimit_(byteLimit), bytes_(std::move(bytes)) {}

    bool Push(T item) {
        const std::size_t weight = bytes_ ? bytes_(item) : 0;
        std::unique_lock lock(mutex_);
        notFull_.wait(lock, [&] {
            return closed_ || (items_.size() < capacity_ &&
                               (items_.empty() || !bytes_ || queuedBytes_ + weight <= byteLimit_));
        });
        if (closed_) return false;
        items_.push_back({std::move(item), weight});
        queuedBytes_ += weight;
        if (items_.size() > highWater_) highWater_ = items_.size();
        if (queuedBytes_ > byteHighWater_) byteHighWater_ = queuedBytes_;
        notEmpty_.notify_one();
        return true;
    }

    std::optional<T> Pop() {
        std::unique_lock lock(mutex_);
        notEmpty_.wait(lock, [&] { return closed_ || !items_.empty(); });
        if (items_.empty()) return std::nullopt;
        T item = std::move(items_.front().Item);
        queuedBytes_ -= items_.front().Bytes;
        items_.pop_front();
        notFull_.notify_one();
        return item;
    }

    // No more items will come; what is queued may still be taken.
    void Close() {
        std::lock_guard lock(mutex_);
        closed_ = true;
        notFull_.notify_all();
        notEmpty_.notify_all();
    }
    // Closes and drops what is queued (a failure: nobody will take it).
    void Abandon() {
        std::lock_guard lock(mutex_);
        closed_ = true;
        items_.clear();
        queuedBytes_ = 0;
        notFull_.notify_all();
        notEmpty_.notify_all();
    }

    std::size_t Capacity() const { return capacity_; }
    std::size_t HighWater() const {
        std::lock_guard lock(mutex_);
        return highWater_;
    }
    // The most bytes queued at once (0 for a queue that does not weigh its items).
    std::size_t ByteHighWater() const {
        std::lock_guard lock(mutex_);
        return byteHighWater_;
    }

  private:
    struct TEntry {
        T Item;
        std::size_t Bytes;
    };
    const std::size_t capacity_;
    const std::size_t byteLimit_ = 0;
    const std::function<std::size_t(const T&)> bytes_;
    mutable std::mutex mutex_;
    std::condition_variable notFull_, notEmpty_;
    std::deque<TEntry> items_;
    std::size_t queuedBytes_ = 0;
    std::size_t highWater_ = 0, byteHighWater_ = 0;
    bool closed_ = false;
};
