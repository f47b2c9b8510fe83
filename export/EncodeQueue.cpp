#include "export/EncodeQueue.h"

#include <algorithm>

TEncodeQueue::TEncodeQueue(std::size_t capacity) : capacity_(std::max<std::size_t>(1, capacity)) {}

TEncodeQueue::~TEncodeQueue() { Stop(true); }

void TEncodeQueue::Start(TEncode encode) {
    Stop(true);
    std::lock_guard lock(mutex_);
    encode_ = std::move(encode);
    frames_.clear();
    closing_ = false;
    error_ = 0;
    encoded_ = 0;
    worker_ = std::thread([this] { Run(); });
}

int TEncodeQueue::Push(QImage frame) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return error_ != 0 || frames_.size() < capacity_; });
    if (error_ != 0) return error_;
    frames_.push_back(std::move(frame));
    changed_.notify_all();
    return 0;
}

int TEncodeQueue::Finish() {
    if (!Running()) return 0;  // an error is answered once, by the run it belongs to
    Stop(false);
    std::lock_guard lock(mutex_);
    return error_;
}

std::size_t TEncodeQueue::Encoded() const {
    std::lock_guard lock(mutex_);
    return encoded_;
}

void TEncodeQueue::Stop(bool drop) {
    if (!worker_.joinable()) return;
    {
        std::lock_guard lock(mutex_);
        if (drop) frames_.clear();
        closing_ = true;
    }
    changed_.notify_all();
    worker_.join();
}

void TEncodeQueue::Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [&] { return closing_ || !frames_.empty(); });
        if (frames_.empty()) return;  // closing, and all is done
        QImage frame = std::move(frames_.front());
        frames_.pop_front();
        lock.unlock();
        const int r = encode_(frame);
        frame = QImage();  // the bitmap is released outside the lock
        lock.lock();
        if (r < 0) {
            error_ = r;
            frames_.clear();  // nothing after a failed frame is written
            changed_.notify_all();
            // Keep waiting for Finish: the owner learns of the error at its next call.
            changed_.wait(lock, [&] { return closing_; });
            return;
        }
        ++encoded_;
        changed_.notify_all();
    }
}
