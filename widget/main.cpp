// tempello-widget: the launch control. A shell runs it when the user presses
// the "Open Tempello" button it placed; it brings Tempello to the front,
// starting it when it does not run, and ends.
#include "widget/OpenApplication.h"

#include <QCoreApplication>

#include <cstring>
#include <iostream>

namespace {

const char* const kUsage =
    "usage: tempello-widget\n"
    "\n"
    "Brings the running Tempello to the front, or starts it when none runs: over the\n"
    "session bus (which starts it through its D-Bus service when needed), else by running\n"
    "the tempello program beside this one or on PATH. It takes no arguments.\n"
    "Exit status: 0 Tempello was brought to the front or started, 1 it could not be\n"
    "(the reason on standard error), 2 bad arguments.\n";

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) {
    if (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
      std::cout << kUsage;
      return 0;
    }
    std::cerr << "tempello-widget: takes no arguments, not '" << argv[1] << "'\n"
              << "Try 'tempello-widget --help' for more information." << std::endl;
    return 2;
  }
  QCoreApplication application(argc, argv);
  const auto outcome = tempello::widget::openTempello(QDBusConnection::sessionBus());
  return outcome == tempello::widget::OpenOutcome::Failed ? 1 : 0;
}
