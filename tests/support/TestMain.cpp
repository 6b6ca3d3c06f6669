// Test entry point: the tests run in a QCoreApplication.
#include "tests/support/RunTests.h"

#include <QCoreApplication>

int main(int argc, char** argv) { return tempello::testing::runTests<QCoreApplication>(argc, argv); }
