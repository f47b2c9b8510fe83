/*
 * Runs a TWork on its own QThread against a private copy of the model, passing progress to
 * Progress and the thread's end to Done through queued calls into this object's thread. thread_
 * being non-null is the running flag; stop_ is the atomic the work polls.
 */
#include "app/BackgroundRun.h"

#include <QThread>

TBackgroundRun::TBackgroundRun(QObject* parent) : QObject(parent) {}

TBackgroundRun::~TBackgroundRun() {
    if (thread_ != nullptr) {
        stop_ = true;  // never leave a run going against a window that goes away
        thread_->wait();
        delete thread_;
    }
}

void TBackgroundRun::StartWork(const TModel& model, TWork work) {
    stop_ = false;
    model_ = std::make_unique<TModel>(model);
    thread_ = QThread::create([this, work = std::move(work)] {
        int shown = -1;
        work(
            *model_,
            [this, &shown](double share) {
                // Throttled to whole percents: shares of 0.503 and 0.509 both give 50, so only the
                // first is emitted.
                const int percent = static_cast<int>(share * 100);
                if (percent == shown) return;
                shown = percent;
                QMetaObject::invokeMethod(
                    this, [this, share] { emit Progress(share); }, Qt::QueuedConnection);
            },
            &stop_);
    });
    // Queued, so Done runs in this object's thread; its wait makes sure the thread has fully ended
    // before it is deleted.
    connect(thread_, &QThread::finished, this, &TBackgroundRun::Done, Qt::QueuedConnection);
    thread_->start();
}

void TBackgroundRun::Done() {
    thread_->wait();
    delete thread_;
    thread_ = nullptr;
    model_.reset();
    emit Finished();
}
