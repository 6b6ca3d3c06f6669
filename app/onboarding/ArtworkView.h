#pragma once

#include <QSvgRenderer>
#include <QWidget>

namespace tempello::onboarding {

// One of the pages' images ("access", "intro_view2", "logo", ...), vector artwork compiled into
// the program, drawn over the whole view: filling it (cropping what spills
// over) or fitting inside it (centred).
class ArtworkView final : public QWidget {
 public:
  enum class Mode { aspectFill, aspectFit };

  ArtworkView(const QString& name, Mode mode, QWidget* parent = nullptr);

  // False when no artwork has that name: the view then stays empty.
  bool hasArtwork() const { return renderer_.isValid(); }
  const QString& artwork() const { return name_; }
  void setArtwork(const QString& name);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString name_;
  QSvgRenderer renderer_;
  Mode mode_;
};

}  // namespace tempello::onboarding
