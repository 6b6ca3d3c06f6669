#pragma once

#include <QDBusConnection>
#include <QString>

namespace tempello::widget {

// Where the running application answers: its bus name, its object and the
// freedesktop interface it exports there.
inline constexpr char kApplicationBusName[] = "io.github.tempello.Tempello";
inline constexpr char kApplicationObjectPath[] = "/io/github/tempello/Tempello";
inline constexpr char kApplicationInterface[] = "org.freedesktop.Application";

enum class OpenOutcome {
  Activated,  // the bus delivered Activate: to the running application, or to one it started for it
  Started,    // no bus or no bus activation: the program was started (a running one is activated by it)
  Failed,     // neither worked; the reason is on standard error
};

// Brings Tempello to the front: Activate over `bus` (the bus starts the
// application through its service file when it does not run), otherwise the
// `tempello` program beside this one or on PATH. Error policy: values.
OpenOutcome openTempello(const QDBusConnection& bus);

}  // namespace tempello::widget
