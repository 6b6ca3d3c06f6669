#pragma once

#include <string_view>

namespace tempello::widget {

// The launch control as a shell places it: one button that opens Tempello.
// These texts are fixed: shells and their saved layouts find the control by
// its kind, so it never changes between builds. The desktop entry
// io.github.tempello.TempelloWidget.desktop carries the same values.
struct ControlConfiguration {
  std::string_view kind;
  std::string_view displayName;
  std::string_view description;
  std::string_view labelTitle;
  std::string_view image;  // an icon name of the theme: data/icons/tempello_sf_icon.svg
};

inline constexpr ControlConfiguration kTempelloWidgetControl{
    .kind = "io.tempello.Tempello.TempelloWidget",
    .displayName = "Open Tempello",
    .description = "This control opens Tempello",
    .labelTitle = "Open Tempello",
    .image = "tempello_sf_icon",
};

// The intent the button runs: it brings the application to the front, starting
// it when it does not run.
inline constexpr std::string_view kOpenIntentTitle = "Open Tempello";

}  // namespace tempello::widget
