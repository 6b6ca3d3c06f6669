// Test entry point for widget tests: a QApplication on the offscreen platform
// and a fresh TEMPELLO_HOME for this process, removed when the tests end.
#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QTemporaryDir home;
  if (!home.isValid()) return EXIT_FAILURE;
  setenv("TEMPELLO_HOME", home.path().toLocal8Bit().constData(), 1);
  QApplication app(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
