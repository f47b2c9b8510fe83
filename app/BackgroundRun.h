#pragma once

#include <QObject>
#include <atomic>
#include <functional>
#include <memory>

#include "rundata/Model.h"

class QThread;

// A long job (a composite, a side-by-side) on a thread of its own, reporting its progress and its
// end to the main thread.
class TBackgroundRun : public QObject {
    Q_OBJECT
  public:
    // What runs on the thread, on the job's own copy of the model: `progress` takes the share done
    // (0..1), `stop` asks it to end early.
    using TWork =
        std::function<void(const TModel& model, const std::function<void(double)>& progress,
                           const std::atomic<bool>* stop)>;

    explicit TBackgroundRun(QObject* parent = nullptr);
    ~TBackgroundRun() override;  // stops a job still running and waits for it

    // Copies the model (the window goes on with its own) and starts the work on the copy, which
    // is kept until the job ends; returns at once.
    void StartWork(const TModel& model, TWork work);
    bool Running() const { return thread_ != nullptr; }
    // Ends after the current picture and removes what was written: an earlier file of that name
    // stays as it was. Finished follows as after any run.
    void Cancel() { stop_ = true; }

  signals:
    void Progress(double share);  // at most once a percent
    void Finished();

  private:
    void Done();
    QThread* thread_ = nullptr;
    std::unique_ptr<TModel> model_;
    std::atomic<bool> stop_{false};
};
