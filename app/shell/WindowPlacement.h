#pragma once

#include <QRect>
#include <QSize>

#include <filesystem>

class QWidget;

namespace tempello::shell {

// Where the window opens and what it remembers: the size and place it had when
// it last closed (kept in the configuration folder), or else the phone-shaped
// default scaled down to fit the screen's free area, never below the smallest
// size the camera screen lays out well.
class WindowPlacement {
 public:
  static constexpr QSize kDefaultSize{393, 852};
  static constexpr QSize kSmallestSize{320, 480};

  // "window.ini" in the configuration folder.
  explicit WindowPlacement(std::filesystem::path file);

  // The default size fitted into `available` (a screen's area without its
  // panels), keeping its shape, centred there; at least kSmallestSize.
  static QRect fittedDefault(const QRect& available);

  // Gives the window its minimum size, then the remembered geometry, or the
  // fitted default on the window's screen when nothing is remembered (or what
  // is remembered cannot be restored).
  void restore(QWidget& window) const;
  // Remembers the window's size and place; a failure to write only loses the memory.
  void save(const QWidget& window) const;

 private:
  std::filesystem::path file_;
};

}  // namespace tempello::shell
