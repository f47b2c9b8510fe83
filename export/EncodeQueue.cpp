#include "export/EncodeQueue.h"

#include <algorithm>

TEncodeQueue::TEncodeQueue(std::size_t capacity)
    : capacity_(std::max<std::size_t>(1, capacity)),
      frames_(std::make_unique<TBoundedQueue<QImage>>(capacity_)) {}

TEncodeQueue::~TEncodeQueue() { Stop(true); }

void TEncodeQueue::Start(TEncode encode) {
    Stop(true);
    encode_ = std::move(encode);
    frames_ = std::make_unique<TBoundedQueue<QImage>>(capacity_);
    error_ = 0;
    encoded_ = 0;
    worker_ = std::thread([this] { Run(); });
}

int TEncodeQueue::Push(QImage frame) {
    if (const int error = error_; error != 0) return error;
    // Refused only when the thread gave up on an error, which it set first.
    if (!frames_->Push(std::move(frame))) return error_;
    return 0;
}

int TEncodeQueue::Finish() {
    if (!Running()) return 0;  // an error is answered once, by the run it belongs to
    Stop(false);
    return error_;
}

std::size_t TEncodeQueue::Encoded() const { return encoded_; }

void TEncodeQueue::Stop(bool drop) {
    if (!worker_.joinable()) return;
    if (drop)
        frames_->Abandon();
    else
        frames_->Close();
    worker_.join();
}

void TEncodeQueue::Run() {
    while (std::optional<QImage> frame = frames_->Pop()) {
        const int r = encode_(*frame);
        frame.reset();  // the bitmap is released before the next one is taken
        if (r < 0) {
            error_ = r;
            frames_->Abandon();  // nothing after a failed frame is written; a waiting Push wakes
            return;
        }
        ++encoded_;
    }
}
