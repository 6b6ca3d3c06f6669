#include "app/camera/LatestVideoThumbnail.h"

#include "platform/base/Log.h"
#include "platform/dispatch/DispatchQueue.h"

#include <atomic>
#include <mutex>

namespace tempello {

// What the library's workers reach; it outlives this object while they run.
struct LatestVideoThumbnail::Shared {
  photos::PhotoLibrary& library;
  std::function<void(QImage)> show;
  // Held while the library is used, so that once the thumbnail is gone no
  // worker touches a library that may be gone too.
  std::mutex libraryInUse;
  std::atomic<bool> alive = true;

  void fetch(const std::shared_ptr<Shared>& self) {
    dispatch::asyncGlobal(dispatch::QoS::utility, [self] {
      std::lock_guard lock(self->libraryInUse);
      if (!self->alive) return;
      const std::optional<photos::Asset> newest = self->library.fetchVideos().firstObject();
      if (!newest) {
        self->deliver(self, QImage());
        return;
      }
      logLine("set photo for thumbnail called");
      self->library.requestThumbnail(*newest, QSize(kTargetSize, kTargetSize), photos::ContentMode::aspectFit,
                                     [self](QImage image) { self->deliver(self, std::move(image)); });
    });
  }

  void deliver(const std::shared_ptr<Shared>& self, QImage image) {
    dispatch::asyncMain([self, image = std::move(image)] {
      if (self->alive) self->show(image);
    });
  }
};

namespace {

// The library keeps its observers for its whole life, so the observer only
// holds on to the thumbnail weakly and stays harmless once the thumbnail is gone.
class RefreshOnChange final : public photos::ChangeObserver {
 public:
  explicit RefreshOnChange(std::function<void()> refresh) : refresh_(std::move(refresh)) {}
  void photoLibraryDidChange(const photos::Change&) override { refresh_(); }

 private:
  std::function<void()> refresh_;
};

}  // namespace

LatestVideoThumbnail::LatestVideoThumbnail(photos::PhotoLibrary& library, std::function<void(QImage)> show)
    : shared_(std::make_shared<Shared>(library, std::move(show))) {
  std::weak_ptr<Shared> weak = shared_;
  // Deliberately never deleted: the library refers to it as long as it lives.
  library.registerChangeObserver(new RefreshOnChange([weak] {
    if (auto shared = weak.lock(); shared && shared->alive) shared->fetch(shared);
  }));
  refresh();
}

LatestVideoThumbnail::~LatestVideoThumbnail() {
  std::lock_guard lock(shared_->libraryInUse);
  shared_->alive = false;
}

void LatestVideoThumbnail::refresh() { shared_->fetch(shared_); }

}  // namespace tempello
