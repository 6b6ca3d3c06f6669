/*
 * Exercises ScreenBrightness over its three ways to set a level: a remembered number when no
 * usable device exists, a call to logind, and a direct write to the device's file. Temporary
 * folders stand for the kernel's backlight devices and a RecordingBus or noBus() for logind.
 * Fractions from 0 to 1 go in, and the tests compare them with the whole levels that reach the
 * file or the bus.
 */
#include "platform/system/ScreenBrightness.h"

#include "tests/platform/system/RecordingBus.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace tempello::system {
namespace {

using testing::noBus;
using testing::RecordingBus;

void writeFile(const std::filesystem::path& file, const std::string& text) { std::ofstream(file) << text; }

std::string readFile(const std::filesystem::path& file) {
  std::string text;
  // Extraction stops at white space, so a trailing newline is dropped; a file that is missing
  // gives an empty text.
  std::ifstream(file) >> text;
  return text;
}

// A backlight folder the way the kernel lays it out, under a temporary root.
class FakeBacklight : public ::testing::Test {
 protected:
  std::filesystem::path root() const { return dir_.path().toStdString(); }
  // Gives back the device's folder, so that a test can read or remove its files later.
  std::filesystem::path addDevice(const std::string& name, int level, int maximum) {
    const auto folder = root() / name;
    std::filesystem::create_directories(folder);
    writeFile(folder / "brightness", std::to_string(level) + "\n");
    writeFile(folder / "max_brightness", std::to_string(maximum) + "\n");
    return folder;
  }

 private:
  QTemporaryDir dir_;
};

TEST_F(FakeBacklight, WithoutDeviceTheValueIsRememberedClampedAndCounted) {
  ScreenBrightness screen(root(), noBus());
  EXPECT_EQ(screen.backend(), ScreenBrightness::Backend::remembered);
  EXPECT_DOUBLE_EQ(screen.brightness(), 1.0);
  EXPECT_EQ(screen.changeCount(), 0);

  // Values outside 0 to 1 are clamped: -0.5 is kept as 0 and 3.0 as 1.
  const struct {
    double asked, kept;
  } cases[] = {{0.1, 0.1}, {0.7, 0.7}, {-0.5, 0.0}, {3.0, 1.0}, {1.0, 1.0}};
  int changes = 0;
  for (const auto& c : cases) {
    screen.setBrightness(c.asked);
    EXPECT_DOUBLE_EQ(screen.brightness(), c.kept) << "asked " << c.asked;
    EXPECT_EQ(screen.changeCount(), ++changes);  // even a change to the same value counts
  }
}

TEST_F(FakeBacklight, AFolderWithoutUsableDeviceMeansNoBacklight) {
  addDevice("broken", 5, 0);  // a zero maximum cannot give a fraction
  // A device folder with neither level nor maximum file in it.
  std::filesystem::create_directories(root() / "empty");
  EXPECT_EQ(ScreenBrightness(root(), noBus()).backend(), ScreenBrightness::Backend::remembered);
  EXPECT_EQ(ScreenBrightness(root() / "missing", noBus()).backend(), ScreenBrightness::Backend::remembered);
}

TEST_F(FakeBacklight, ReadsTheFirstDeviceAsAFractionOfItsMaximum) {
  // Both devices start at a quarter, 50/200 and 3/12, so the first reading fits either. The change
  // to acpi_video0 below settles which one is read: 9/12 gives 0.75, and shows that the file is
  // read anew for each query.
  addDevice("intel_backlight", 50, 200);
  addDevice("acpi_video0", 3, 12);  // first by name
  ScreenBrightness screen(root(), noBus());
  EXPECT_EQ(screen.backend(), ScreenBrightness::Backend::backlight);
  EXPECT_DOUBLE_EQ(screen.brightness(), 0.25);

  writeFile(root() / "acpi_video0" / "brightness", "9\n");  // changed by someone else
  EXPECT_DOUBLE_EQ(screen.brightness(), 0.75);
}

TEST_F(FakeBacklight, WithoutLogindTheDeviceFileIsWrittenInWholeSteps) {
  const auto device = addDevice("panel", 255, 255);
  ScreenBrightness screen(root(), noBus());

  screen.setBrightness(0.1);
  EXPECT_EQ(readFile(device / "brightness"), "26");  // 25.5 rounds up
  // The value read back is the level that was written, 26/255 or about 0.102, not the 0.1 asked
  // for.
  EXPECT_NEAR(screen.brightness(), 26.0 / 255.0, 1e-12);

  // Clamping comes before scaling, so the file gets the ends of the device's range, 0 and 255.
  screen.setBrightness(-1.0);
  EXPECT_EQ(readFile(device / "brightness"), "0");
  screen.setBrightness(2.0);
  EXPECT_EQ(readFile(device / "brightness"), "255");
  EXPECT_EQ(screen.changeCount(), 3);
}

TEST_F(FakeBacklight, ARefusedChangeKeepsThePreviousValueAndStillCounts) {
  const auto device = addDevice("panel", 100, 100);
  ScreenBrightness screen(root(), noBus());
  screen.setBrightness(0.5);

  // The kernel's file has gone (device unplugged); the last value that took stands.
  std::filesystem::remove_all(device);
  screen.setBrightness(0.1);
  // The 0.5 was written as a level before the folder went, so it is the last change that took; the
  // failed 0.1 adds to the count only.
  EXPECT_DOUBLE_EQ(screen.brightness(), 0.5);
  EXPECT_EQ(screen.changeCount(), 2);
}

TEST_F(FakeBacklight, LogindChangesTheLevelOfTheCallersSession) {
  const auto device = addDevice("panel", 255, 255);
  auto calls = std::make_shared<std::vector<QDBusMessage>>();
  // The bus's default answer is an empty reply, which counts as logind's consent.
  ScreenBrightness screen(root(), std::make_unique<RecordingBus>(calls));
  screen.setBrightness(0.1);

  ASSERT_EQ(calls->size(), 1u);
  const QDBusMessage& call = calls->front();
  EXPECT_EQ(call.service(), "org.freedesktop.login1");
  EXPECT_EQ(call.path(), "/org/freedesktop/login1/session/auto");
  EXPECT_EQ(call.interface(), "org.freedesktop.login1.Session");
  EXPECT_EQ(call.member(), "SetBrightness");
  // The level is the fraction of the maximum in whole steps: 0.1 * 255 = 25.5, sent as 26.
  EXPECT_EQ(call.arguments(), (QVariantList{"backlight", "panel", 26u}));
  EXPECT_EQ(call.arguments()[2].typeId(), QMetaType::UInt);  // logind takes an unsigned 32-bit level
  // The recording bus changes no file, so a 26 here would mean a second, direct write.
  EXPECT_EQ(readFile(device / "brightness"), "255");  // logind's to write, not ours
}

TEST_F(FakeBacklight, WhenLogindRefusesTheDeviceFileIsWritten) {
  const auto device = addDevice("panel", 255, 255);
  auto calls = std::make_shared<std::vector<QDBusMessage>>();
  ScreenBrightness screen(root(), std::make_unique<RecordingBus>(calls, [](const QDBusMessage& call) {
                            return call.createErrorReply(QStringLiteral("org.freedesktop.login1.NotInControl"),
                                                         QStringLiteral("not yours"));
                          }));
  screen.setBrightness(0.1);
  // Logind is asked once before the file is written; its error reply starts the fallback.
  EXPECT_EQ(calls->size(), 1u);
  EXPECT_EQ(readFile(device / "brightness"), "26");
}

}  // namespace
}  // namespace tempello::system
