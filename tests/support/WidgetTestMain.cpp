// Test entry point for tests that show widgets: they run in a QApplication.
#include "tests/support/RunTests.h"

#include <QApplication>

int main(int argc, char** argv) { return tempello::testing::runTests<QApplication>(argc, argv); }
