#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace tempello::gallery {

// What the video list tells the screens that show it. Every call comes on the
// main thread.

// The camera screen: its thumbnail shows the newest video.
class MainScreen {
 public:
  virtual ~MainScreen() = default;
  virtual void refreshThumbnail() = 0;
};

// The gallery grid, which shows the video list's shown part.
class GalleryScreen {
 public:
  virtual ~GalleryScreen() = default;
  // The shown part changed beyond telling: show it again.
  virtual void reloadData() = 0;
  // The items at these grid positions (as they were before, descending) have
  // just left the shown part: remove them in one batch, then run `finished`.
  virtual void deleteItems(const std::vector<int>& items, std::function<void()> finished) = 0;
  // Items have just joined the shown part at these positions (ascending):
  // insert them in one batch, then run `finished`.
  virtual void insertItems(const std::vector<int>& items, std::function<void()> finished) = 0;
};

// The player pager, which pages through the whole list.
class PagerScreen {
 public:
  virtual ~PagerScreen() = default;
  // The local identifier of the video on screen; none without a page.
  virtual std::optional<QString> currentVideo() const = 0;
  // The video on screen moved to another position of the list (videos before
  // it came or went); the page keeps playing.
  virtual void moveCurrentPage(std::int64_t position) = 0;
  // The video on screen is gone: show a new page for `position`, moving
  // forward (towards older videos) or backward, animated, and run `finished`
  // when the transition has ended.
  virtual void slideToPage(std::int64_t position, bool forward, std::function<void()> finished) = 0;
  // The list is empty: no page can be shown.
  virtual void closeForEmptyLibrary() = 0;
};

// A weak link to a screen: empty once the screen's object is gone.
template <typename Screen>
class ScreenLink {
 public:
  // `screen` is a QObject that implements Screen, or null.
  template <typename Object>
  void set(Object* screen) {
    object_ = screen;
    screen_ = screen;
  }
  Screen* get() const { return object_ ? screen_ : nullptr; }
  explicit operator bool() const { return get() != nullptr; }
  Screen* operator->() const { return get(); }

 private:
  QPointer<QObject> object_;
  Screen* screen_ = nullptr;
};

}  // namespace tempello::gallery
