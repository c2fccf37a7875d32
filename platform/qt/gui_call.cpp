// Calls from worker threads into the GUI thread.
#include "platform/qt/gui_call.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

namespace lyr::qt {

void WindowLife::abandon() {
  abandoned = true;
  { std::lock_guard lock(mutex); }
  wake.notify_all();
}

bool IsGuiThread() {
  return QCoreApplication::instance() &&
         QThread::currentThread() == QCoreApplication::instance()->thread();
}

bool OnGui(const std::shared_ptr<WindowLife>& life, const std::function<void()>& call) {
  if (IsGuiThread()) {
    if (life->destroyed) return false;
    call();
    return true;
  }
  if (life->abandoned || !QCoreApplication::instance()) return false;
  struct Job {
    std::function<void()> call;
    bool done = false;  // guarded by life->mutex
    bool ran = false;
  };
  auto job = std::make_shared<Job>();
  job->call = call;
  // Queued, not blocking-queued: the worker waits on the window's condition below, which an
  // abandonment ends at once, so a GUI thread that joins this worker can never deadlock with it.
  // Once abandoned the job skips the call, which may refer to the worker's stack.
  QMetaObject::invokeMethod(
      QCoreApplication::instance(),
      [job, life] {
        const bool run = !life->abandoned && !life->destroyed;
        if (run) job->call();
        {
          std::lock_guard lock(life->mutex);
          job->done = true;
          job->ran = run;
        }
        life->wake.notify_all();
      },
      Qt::QueuedConnection);
  std::unique_lock lock(life->mutex);
  life->wake.wait(lock, [&] { return job->done || life->abandoned.load(); });
  return job->done && job->ran;
}

}  // namespace lyr::qt
