#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>

// A queue between two threads that holds at most `capacity` items: Push waits while it is full,
// Pop while it is empty. Close wakes both sides for good (the end): Push then refuses, Pop gives
// what is left and then nothing; Abandon (a failure) also drops what is left. One queue, one use.
//
// The hand-over between a producer and a consumer thread: the camera composite's reader, drawing
// and encoder, and the encoding thread of the exports (TEncodeQueue).
template <typename T>
class TBoundedQueue {
  public:
    explicit TBoundedQueue(std::size_t capacity) : capacity_(capacity < 1 ? 1 : capacity) {}

    bool Push(T item) {
        std::unique_lock lock(mutex_);
        notFull_.wait(lock, [&] { return closed_ || items_.size() < capacity_; });
        if (closed_) return false;
        items_.push_back(std::move(item));
        if (items_.size() > highWater_) highWater_ = items_.size();
        notEmpty_.notify_one();
        return true;
    }

    std::optional<T> Pop() {
        std::unique_lock lock(mutex_);
        notEmpty_.wait(lock, [&] { return closed_ || !items_.empty(); });
        if (items_.empty()) return std::nullopt;
        T item = std::move(items_.front());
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
        notFull_.notify_all();
        notEmpty_.notify_all();
    }

    std::size_t Capacity() const { return capacity_; }
    std::size_t HighWater() const {
        std::lock_guard lock(mutex_);
        return highWater_;
    }

  private:
    const std::size_t capacity_;
    mutable std::mutex mutex_;
    std::condition_variable notFull_, notEmpty_;
    std::deque<T> items_;
    std::size_t highWater_ = 0;
    bool closed_ = false;
};
