#pragma once

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdlib>

namespace tempello::testing {

// Runs the tests in an `Application` (QCoreApplication or QApplication) on the
// offscreen platform, with a fresh TEMPELLO_HOME for this process that is
// removed when the tests end.
template <typename Application>
int runTests(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QTemporaryDir home;
  if (!home.isValid()) return EXIT_FAILURE;
  setenv("TEMPELLO_HOME", home.path().toLocal8Bit().constData(), 1);
  Application app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}

}  // namespace tempello::testing
