#pragma once

#include "app/kit/NavigationStack.h"

#include <cstdint>
#include <filesystem>
#include <vector>

namespace tempello::gallery {

class GalleryViewController;
class HVVideoAccessManager;
class PageViewController;

// The gallery as the camera presents it, over the whole camera screen: the
// grid at the root and a player pager pushed over it. Going back from the
// player shows the grid; the camera buttons, and a library left without
// videos, dismiss the whole stack.
class GalleryNavigation : public NavigationStack {
  Q_OBJECT

 public:
  // Sharing copies videos into `documents` while the share dialog is open.
  GalleryNavigation(HVVideoAccessManager& videos, std::filesystem::path documents, QWidget* parent);

  GalleryViewController* gallery() const { return gallery_; }
  // The pager on top; none while the grid is in front.
  PageViewController* pager() const;

  // A pager on the video at `position` of the whole list, over the grid.
  void pushPager(std::int64_t position, bool animated);
  // Back to the grid, its keyboard focus on the video the player showed.
  void popPager(bool animated);
  // The screen in front has every picture it asked for: the grid its
  // thumbnails, the player its first frame (or why it cannot play).
  bool hasItsPictures() const;

 private:
  void share(const std::vector<std::filesystem::path>& files);
  // Keeps the list's screen in front up to date.
  void frontChanged();

  HVVideoAccessManager& videos_;
  std::filesystem::path documents_;
  GalleryViewController* gallery_;
};

}  // namespace tempello::gallery
