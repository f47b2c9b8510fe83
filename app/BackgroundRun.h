#pragma once

#include <QObject>
#include <atomic>
#include <functional>

class QThread;

// A long job (a composite, a side-by-side) on a thread of its own, reporting its progress and its
// end to the main thread.
class TBackgroundRun : public QObject {
    Q_OBJECT
  public:
    // What runs on the thread: `progress` takes the share done (0..1), `stop` asks it to end early.
    using TWork = std::function<void(const std::function<void(double)>& progress,
                                     const std::atomic<bool>* stop)>;

    explicit TBackgroundRun(QObject* parent = nullptr);
    ~TBackgroundRun() override;  // stops a job still running and waits for it

    // Starts the work; returns at once.
    void StartWork(TWork work);
    bool Running() const { return thread_ != nullptr; }
    // Ends after the current picture and removes what was written: an earlier file of that name
    // stays as it was. Finished follows as after any run.
    void Cancel() { stop_ = true; }

  signals:
    void Progress(double share);  // at most once a percent
    void Finished();

  protected:
    // Called on the main thread when the job has ended, before Finished.
    virtual void Ended() {}

  private:
    void Done();
    QThread* thread_ = nullptr;
    std::atomic<bool> stop_{false};
};
