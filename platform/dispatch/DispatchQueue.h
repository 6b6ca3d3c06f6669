#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace tempello::dispatch {

// How urgent a queue's work is; lower classes run at a lower thread priority.
enum class QoS { background, utility, standard, userInitiated, userInteractive };

// A serial queue: work items run one after another, in the order they were
// added, on the queue's own thread.
//
// Work handed to async() here, to asyncMain() or to asyncGlobal() must not
// throw: it reports its failures as values to whoever waits for them. An
// exception escaping it is a fault of the program, which then ends with a
// console line naming the queue and the exception. sync() is the exception:
// what its work throws is rethrown to the caller.
class DispatchQueue {
 public:
  explicit DispatchQueue(std::string label, QoS qos = QoS::standard);
  // Runs what is still queued, then ends the thread.
  ~DispatchQueue();
  DispatchQueue(const DispatchQueue&) = delete;
  DispatchQueue& operator=(const DispatchQueue&) = delete;

  const std::string& label() const { return label_; }
  QoS qos() const { return qos_; }

  void async(std::function<void()> work);
  // Runs the work on the queue and waits for it. Called from the queue itself it
  // runs the work at once instead of waiting for itself.
  void sync(const std::function<void()>& work);
  // Waits until everything queued so far has run.
  void drain();
  bool isCurrent() const;

 private:
  void run();

  std::string label_;
  QoS qos_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> pending_;
  bool stopping_ = false;
  std::thread thread_;
};

// The main queue: the Qt event loop of the application's main thread. Needs a
// QCoreApplication (or a subclass) to exist.
void asyncMain(std::function<void()> work);

// The global queues: a shared pool of worker threads.
void asyncGlobal(QoS qos, std::function<void()> work);

}  // namespace tempello::dispatch
