// tempello-widget: the launch control. A shell runs it when the user presses
// the "Open Tempello" button it placed; it brings Tempello to the front,
// starting it when it does not run, and ends.
#include "widget/OpenApplication.h"

#include <QCoreApplication>

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  const auto outcome = tempello::widget::openTempello(QDBusConnection::sessionBus());
  return outcome == tempello::widget::OpenOutcome::Failed ? 1 : 0;
}
