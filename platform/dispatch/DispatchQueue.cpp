#include "platform/dispatch/DispatchQueue.h"

#include "platform/base/Log.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThreadPool>
#include <future>

#include <pthread.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace tempello::dispatch {

namespace {

// Linux keeps a nice value per thread. Raising priority needs privileges, so
// urgent classes keep the default and only the lower ones step back.
void applyPriority(QoS qos) {
  int nice = 0;
  switch (qos) {
    case QoS::background: nice = 10; break;
    case QoS::utility: nice = 5; break;
    default: return;
  }
  setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), nice);
}

int poolPriority(QoS qos) { return static_cast<int>(qos); }

// Queued work that throws has nobody to tell: the program ends, saying why.
void runGuarded(const std::string& queue, const std::function<void()>& work) {
  try {
    work();
  } catch (const std::exception& error) {
    fatal("tempello: unexpected failure on " + queue + ": " + error.what());
  } catch (...) {
    fatal("tempello: unexpected failure on " + queue);
  }
}

}  // namespace

DispatchQueue::DispatchQueue(std::string label, QoS qos)
    : label_(std::move(label)), qos_(qos), thread_([this] { run(); }) {}

DispatchQueue::~DispatchQueue() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_one();
  thread_.join();
}

void DispatchQueue::async(std::function<void()> work) {
  {
    std::lock_guard lock(mutex_);
    pending_.push_back(std::move(work));
  }
  wake_.notify_one();
}

void DispatchQueue::sync(const std::function<void()>& work) {
  if (isCurrent()) {
    work();
    return;
  }
  std::promise<void> done;
  async([&] {
    try {
      work();
      done.set_value();
    } catch (...) {
      done.set_exception(std::current_exception());
    }
  });
  done.get_future().get();
}

void DispatchQueue::drain() {
  sync([] {});
}

bool DispatchQueue::isCurrent() const { return std::this_thread::get_id() == thread_.get_id(); }

void DispatchQueue::run() {
  pthread_setname_np(pthread_self(), label_.substr(0, 15).c_str());
  applyPriority(qos_);
  for (;;) {
    std::function<void()> work;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !pending_.empty(); });
      if (pending_.empty()) return;
      work = std::move(pending_.front());
      pending_.pop_front();
    }
    runGuarded(label_, work);
  }
}

void asyncMain(std::function<void()> work) {
  QMetaObject::invokeMethod(
      QCoreApplication::instance(), [work = std::move(work)] { runGuarded("the main queue", work); },
      Qt::QueuedConnection);
}

void asyncGlobal(QoS qos, std::function<void()> work) {
  QThreadPool::globalInstance()->start([work = std::move(work)] { runGuarded("a global queue", work); },
                                       poolPriority(qos));
}

}  // namespace tempello::dispatch
