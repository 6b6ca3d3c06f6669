#pragma once

#include "app/analysis/Histogram.h"
#include "app/kit/TapTarget.h"
#include "app/model/Palette.h"
#include "platform/system/SelectionFeedback.h"

namespace tempello {

// The live histogram over the viewfinder: one white bar per bin of the luma
// histogram, or the red, green and blue histograms over one another (blue on
// top), on translucent black inside rounded corners. A tap switches between
// the two; the new mode shows at the next repaint. Hidden until its owner
// shows it. Main thread only: the frame queue hands its data over by value.
class HVHistogramView : public TapTarget {
  Q_OBJECT

 public:
  // 256 bins one point apart, with a margin of 10 points on each side.
  static constexpr double histogramWidth = 276;
  static constexpr double histogramHeight = 60;
  static constexpr RawColor histogramRed = RawColor::bytes(241, 79, 48);
  static constexpr RawColor histogramGreen = RawColor::bytes(2, 227, 26);
  static constexpr RawColor histogramBlue = RawColor::bytes(8, 181, 219);

  explicit HVHistogramView(system::SelectionFeedback& feedback = system::SelectionFeedback::shared(),
                           QGraphicsItem* parent = nullptr);

  // Keeps `data` and asks for a repaint.
  void setHistoData(const analysis::HistoData& data);
  const analysis::HistoData& histoData() const { return histoData_; }
  bool lumaOn() const { return lumaOn_; }

  QPainterPath shape() const override;
  void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

 private:
  void didTapHisoView();

  system::SelectionFeedback& feedbackGenerator_;
  analysis::HistoData histoData_;
  bool lumaOn_ = true;
};

}  // namespace tempello
