#pragma once

#include <QImage>
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

#include "export/BoundedQueue.h"

// The encoding thread: items handed over by the thread before it (frames from the drawing thread,
// or pictures from the conversion thread) wait in a bounded queue (TBoundedQueue) and are handled
// one after the other on a thread of their own, so the next frame is drawn while the encoder
// works on the last. The queue keeps the order of the items; when it is full the thread that
// hands them over waits, so memory stays at a few frames whatever the speeds.
//
// The encode function returns 0, or a negative error code (FFmpeg's) that ends the encoding: the
// items still waiting are dropped, and the code is answered by the next Push or by Finish, so an
// error is never lost. Push and Finish are called from one thread at a time: the one that hands
// the items over, and Finish once that one has ended.
template <typename TItem>
class TEncodingThread {
  public:
    using TEncode = std::function<int(const TItem& item)>;
    static constexpr std::size_t DefaultCapacity = 3;

    explicit TEncodingThread(std::size_t capacity = DefaultCapacity)
        : capacity_(std::max<std::size_t>(1, capacity)),
          items_(std::make_unique<TBoundedQueue<TItem>>(capacity_)) {}
    // Drops what waits and stops the thread (Finish is the orderly end).
    ~TEncodingThread() { Stop(true); }
    TEncodingThread(const TEncodingThread&) = delete;
    TEncodingThread& operator=(const TEncodingThread&) = delete;

    // Starts the thread; every later item goes to `encode` on it.
    void Start(TEncode encode) {
        Stop(true);
        encode_ = std::move(encode);
        items_ = std::make_unique<TBoundedQueue<TItem>>(capacity_);
        error_ = 0;
        encoded_ = 0;
        worker_ = std::thread([this] { Run(); });
    }
    bool Running() const { return worker_.joinable(); }
    // Queues an item (a QImage is a shared copy: the caller may draw on at once, its bitmap
    // detaches). Answers the error of an earlier item instead of queuing, or 0.
    int Push(TItem item) {
        if (const int error = error_; error != 0) return error;
        // Refused only when the thread gave up on an error, which it set first.
        if (!items_->Push(std::move(item))) return error_;
        return 0;
    }
    // Waits until every queued item is encoded and ends the thread. Answers the first error, or 0
    // (also when the thread is not running).
    int Finish() {
        if (!Running()) return 0;  // an error is answered once, by the run it belongs to
        Stop(false);
        return error_;
    }
    // Drops the items still waiting and ends the thread (a video given up).
    void Abandon() { Stop(true); }
    // Items encoded so far (read by the owner; written by the thread).
    std::size_t Encoded() const { return encoded_; }

  private:
    void Run() {
        while (std::optional<TItem> item = items_->Pop()) {
            const int r = encode_(*item);
            item.reset();  // released before the next one is taken
            if (r < 0) {
                error_ = r;
                items_->Abandon();  // nothing after a failed item is written; a waiting Push wakes
                return;
            }
            ++encoded_;
        }
    }
    void Stop(bool drop) {
        if (!worker_.joinable()) return;
        if (drop)
            items_->Abandon();
        else
            items_->Close();
        worker_.join();
    }

    const std::size_t capacity_;
    TEncode encode_;
    std::unique_ptr<TBoundedQueue<TItem>> items_;  // a new one for each Start
    std::thread worker_;
    std::atomic<int> error_ = 0;
    std::atomic<std::size_t> encoded_ = 0;
};

// The media writer's: the drawn frames themselves.
using TEncodeQueue = TEncodingThread<QImage>;
