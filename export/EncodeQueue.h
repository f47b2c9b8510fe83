#pragma once

#include <QImage>
#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <thread>

#include "export/BoundedQueue.h"

// The encoding thread: frames handed over by the drawing thread wait in a bounded queue
// (TBoundedQueue) and are
// encoded one after the other on a thread of their own, so the next frame is drawn while the
// encoder works on the last. The queue keeps the order of the frames; when it is full the drawing
// thread waits, so memory stays at a few frames whatever the speeds.
//
// The encode function returns 0, or a negative error code (FFmpeg's) that ends the encoding: the
// frames still waiting are dropped, and the code is answered by the next Push or by Finish, so an
// error is never lost. Push and Finish are called from one thread (the one that owns the queue).
class TEncodeQueue {
  public:
    using TEncode = std::function<int(const QImage& frame)>;
    static constexpr std::size_t DefaultCapacity = 3;

    explicit TEncodeQueue(std::size_t capacity = DefaultCapacity);
    // Drops what waits and stops the thread (Finish is the orderly end).
    ~TEncodeQueue();
    TEncodeQueue(const TEncodeQueue&) = delete;
    TEncodeQueue& operator=(const TEncodeQueue&) = delete;

    // Starts the thread; every later frame goes to `encode` on it.
    void Start(TEncode encode);
    bool Running() const { return worker_.joinable(); }
    // Queues a frame (a shared copy: the caller may draw on at once, its bitmap detaches). Answers
    // the error of an earlier frame instead of queuing, or 0.
    int Push(QImage frame);
    // Waits until every queued frame is encoded and ends the thread. Answers the first error, or 0
    // (also when the thread is not running).
    int Finish();
    // Drops the frames still waiting and ends the thread (a video given up).
    void Abandon() { Stop(true); }
    // Frames encoded so far (read by the owner; written by the thread).
    std::size_t Encoded() const;

  private:
    void Run();
    void Stop(bool drop);

    const std::size_t capacity_;
    TEncode encode_;
    std::unique_ptr<TBoundedQueue<QImage>> frames_;  // a new one for each Start
    std::thread worker_;
    std::atomic<int> error_ = 0;
    std::atomic<std::size_t> encoded_ = 0;
};
