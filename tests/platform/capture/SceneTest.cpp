/*
 * Checks the picture sources behind the simulated camera: a drawn scene, a replayed video file,
 * and the source that hands frames to a queue. Scenes are rendered at chosen times into buffers of
 * chosen sizes, then compared byte by byte or by measuring a bright disc, so the results do not
 * depend on the clock. Files that cannot be replayed must make the constructor throw with a
 * message naming the file. The last test runs in real time and shares its records with the queue
 * under a mutex.
 */
#include "platform/capture/sim/FrameSource.h"
#include "platform/capture/sim/ProceduralScene.h"
#include "platform/capture/sim/VideoFileScene.h"
#include "tests/platform/capture/TestClip.h"
#include "tests/support/EventLoop.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <mutex>
#include <set>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace tempello::capture {
namespace {

using imaging::PixelBuffer;

// Compares row by row through row(), so bytes between rows, if there are any, do not count. The
// loop uses the size of `a` alone, so `b` must be at least as large. The fourth byte of each pixel
// is compared too.
bool samePicture(const PixelBuffer& a, const PixelBuffer& b) {
  for (int y = 0; y < a.height(); ++y) {
    if (std::memcmp(a.row(y), b.row(y), static_cast<std::size_t>(a.width()) * 4) != 0) return false;
  }
  return true;
}

// Brightness of a pixel, 0..765.
int brightness(const PixelBuffer& frame, int x, int y) {
  const std::uint8_t* p = frame.row(y) + x * 4;
  return p[0] + p[1] + p[2];
}

TEST(ProceduralScene, SameMomentSamePictureAndThingsMoveOverTime) {
  ProceduralScene scene;
  auto a = PixelBuffer::create(300, 400), b = PixelBuffer::create(300, 400), c = PixelBuffer::create(300, 400);
  ASSERT_TRUE(scene.render(2.0, *a));
  ASSERT_TRUE(scene.render(2.0, *b));
  ASSERT_TRUE(scene.render(2.5, *c));
  EXPECT_TRUE(samePicture(*a, *b));
  EXPECT_FALSE(samePicture(*a, *c));
  // Byte 3 of the pixel in column 150, the middle of the 300 wide frame, checked in each row.
  for (int y = 0; y < 400; ++y) EXPECT_EQ(a->row(y)[3 + 4 * 150], 255) << "opaque";
  // A dusk sky: brighter towards the horizon (above the skyline) than overhead.
  int overhead = 0, nearHorizon = 0;
  // Takes the brightest pixel of each row, so dark shapes in front of the sky do not pull the
  // result down.
  for (int x = 0; x < 300; ++x) {
    overhead = std::max(overhead, brightness(*a, x, 0));
    nearHorizon = std::max(nearHorizon, brightness(*a, x, 220));
  }
  EXPECT_LT(overhead + 100, nearHorizon);
}

TEST(ProceduralScene, APartIsTheSameAsTheWholeSceneCutDown) {
  // Long enough a shutter that the car lights streak across part edges.
  ProceduralScene scene(0.5);
  // Half of 322 x 242 is 161 x 121, so the centred part would start at 80.5, 60.5 and is placed at
  // 80, 60. The parts thus cover odd sizes and offsets as well as the outer edges: 222 + 100
  // reaches column 322 exactly.
  const Dimensions sceneSize{322, 242};
  auto whole = PixelBuffer::create(sceneSize.width, sceneSize.height);
  ASSERT_TRUE(scene.render(4.0, *whole));
  struct Part {
    int left, top, width, height;
  };
  // The centre (as a telephoto sees it), the corners and a thin strip across the road.
  for (const Part part : {Part{80, 60, 161, 121}, Part{0, 0, 100, 70}, Part{222, 172, 100, 70}, Part{5, 180, 317, 9}}) {
    auto cut = PixelBuffer::create(part.width, part.height);
    // Gets the size of the whole scene as well as the offset, since the part must be drawn at the
    // whole scene's scale, not fitted to its own buffer.
    scene.renderPart(4.0, sceneSize, part.left, part.top, *cut);
    bool same = true;
    for (int y = 0; y < part.height; ++y) {
      // Once a row differs the rest are skipped, so a bad part gives one failure instead of one
      // for each row.
      same = same && std::memcmp(cut->row(y), whole->row(part.top + y) + part.left * 4,
                                 static_cast<std::size_t>(part.width) * 4) == 0;
    }
    EXPECT_TRUE(same) << part.left << "," << part.top << " " << part.width << "x" << part.height;
  }
}

class VideoSceneTest : public ::testing::Test {
 protected:
  std::filesystem::path makeClip() { return makeTestClip(dir); }
  // Removes the folder and the clips in it when the test ends.
  QTemporaryDir dir;
};

TEST_F(VideoSceneTest, ReplaysTheFileAtItsPaceLoopingAndScaledToTheFrame) {
  VideoFileScene scene(makeClip());
  auto first = PixelBuffer::create(128, 96), same = PixelBuffer::create(128, 96), later = PixelBuffer::create(128, 96);
  ASSERT_TRUE(scene.render(0.0, *first));
  ASSERT_TRUE(scene.render(0.05, *same));  // still the first frame
  EXPECT_TRUE(samePicture(*first, *same));
  ASSERT_TRUE(scene.render(0.55, *later));
  EXPECT_FALSE(samePicture(*first, *later));
  auto looped = PixelBuffer::create(128, 96);
  ASSERT_TRUE(scene.render(2.01, *looped));  // past the end: the clip starts over
  EXPECT_TRUE(samePicture(*first, *looped));
}

// The bright part of a frame: its bounding box and its centre of mass.
struct BrightShape {
  // Starts inside out, so the first bright pixel sets all four sides. A `right` still at -1 means
  // that none was found, and width() and height() mean nothing then.
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
  double centreX = 0, centreY = 0;
  // Both ends are included: columns 10 to 12 make a width of 3.
  int width() const { return right - left + 1; }
  int height() const { return bottom - top + 1; }
};

BrightShape brightShape(const PixelBuffer& frame) {
  BrightShape shape;
  long count = 0;
  for (int y = 0; y < frame.height(); ++y) {
    for (int x = 0; x < frame.width(); ++x) {
      // 384 is about half of the full 765, so a blended pixel on the disc's rim counts when it is
      // at least about half bright.
      if (brightness(frame, x, y) < 3 * 128) continue;
      shape.left = std::min(shape.left, x);
      shape.right = std::max(shape.right, x);
      shape.top = std::min(shape.top, y);
      shape.bottom = std::max(shape.bottom, y);
      // Measures to pixel centres: columns 0 to 3 average 2.0, which is the middle of a 4 wide
      // frame and can be compared with frameWidth / 2.
      shape.centreX += x + 0.5;
      shape.centreY += y + 0.5;
      ++count;
    }
  }
  if (count > 0) {
    shape.centreX /= count;
    shape.centreY /= count;
  }
  return shape;
}

TEST_F(VideoSceneTest, FillsTheFrameFromTheClipsCentreWithoutStretching) {
  struct Case {
    int clipWidth, clipHeight, frameWidth, frameHeight;
    // The larger of the two side ratios. For 96 x 64 into 60 x 80 these are 0.625 and 1.25, so the
    // scale is 1.25 and the 24 wide disc becomes 30.
    double scale;  // the clip's scale when it fills the frame
  };
  // A disc of radius 12 in the clip's centre, into frames both taller and wider than the clip.
  const Case cases[] = {
      {96, 64, 60, 80, 80.0 / 64},    // landscape clip, portrait frame: the sides are cut
      {96, 64, 160, 80, 160.0 / 96},  // a wider frame: the top and bottom are cut
      {64, 96, 120, 90, 120.0 / 64},  // portrait clip, landscape frame
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.clipWidth) + "x" + std::to_string(c.clipHeight) + " into " +
                 std::to_string(c.frameWidth) + "x" + std::to_string(c.frameHeight));
    VideoFileScene scene(makeDiscClip(dir, c.clipWidth, c.clipHeight, 12));
    auto frame = PixelBuffer::create(c.frameWidth, c.frameHeight);
    ASSERT_TRUE(scene.render(0.0, *frame));
    const BrightShape disc = brightShape(*frame);
    ASSERT_GE(disc.right, 0) << "no disc";
    // Width and height are held to the same scale, so a stretched picture fails one of them. Two
    // pixels are allowed for the soft rim.
    EXPECT_NEAR(disc.width(), 24 * c.scale, 2);
    EXPECT_NEAR(disc.height(), 24 * c.scale, 2);
    EXPECT_NEAR(disc.centreX, c.frameWidth / 2.0, 1);
    EXPECT_NEAR(disc.centreY, c.frameHeight / 2.0, 1);
  }
}

TEST_F(VideoSceneTest, AFileWithoutVideoIsRefusedWithAMessage) {
  const std::filesystem::path text = dir.filePath("notes.txt").toStdString();
  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // scene opens it.
  std::ofstream(text) << "not a video";
  for (const auto& file : {text, std::filesystem::path(dir.filePath("missing.mp4").toStdString())}) {
    try {
      VideoFileScene scene(file);
      // Reached only if the constructor did not throw. It records a failure without leaving the
      // loop, so the other file is still tried.
      ADD_FAILURE() << file << " was accepted";
    } catch (const std::runtime_error& error) {
      EXPECT_NE(std::string(error.what()).find(file.string()), std::string::npos) << error.what();
    }
  }
}

TEST_F(VideoSceneTest, ANamedPipeADeviceAFolderOrASocketIsRefusedWithoutBeingOpened) {
  // Opened, the pipe would wait for a writer and the test would hang.
  const std::string pipe = dir.filePath("scene.fifo").toStdString();
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  const std::string socketFile = dir.filePath("scene.socket").toStdString();
  const int listening = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // Copies one byte less than the field holds; the address was zeroed, so the path stays
  // terminated.
  std::strncpy(address.sun_path, socketFile.c_str(), sizeof address.sun_path - 1);
  // Binding is what creates the socket file; no listen call is needed for that.
  ASSERT_EQ(::bind(listening, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  struct Case {
    std::string file;
    std::string kind;
  };
  for (const Case& c : {Case{pipe, "a named pipe (FIFO)"}, Case{"/dev/null", "a device"},
                        Case{dir.path().toStdString(), "a folder"}, Case{socketFile, "a socket"}}) {
    try {
      VideoFileScene scene(c.file);
      ADD_FAILURE() << c.file << " was accepted";
    } catch (const std::runtime_error& error) {
      EXPECT_EQ(std::string(error.what()),
                "cannot replay " + c.file + " as the scene video: it is " + c.kind + ", not a video file");
    }
  }
  ::close(listening);
}

TEST(FrameSource, DeliversFramesOnTheQueueAndNeverDrawsOverAFrameStillInUse) {
  dispatch::DispatchQueue queue("videoQueue", dispatch::QoS::userInteractive);
  std::mutex mutex;
  // Holding each frame keeps its buffer in use, so the source has to find another for the next
  // one. A buffer drawn into again would show up as a repeated address, leaving `distinct` smaller
  // than `kept`.
  std::vector<imaging::PixelBufferPtr> kept;  // every frame stays in use
  std::set<const PixelBuffer*> distinct;
  bool onQueue = true;
  {
    // The inner scope ends the source before the queue, mutex and records that its handler refers
    // to.
    FrameSource source(std::make_unique<ProceduralScene>(), 32, 24, 200);
    source.start(queue, [&](imaging::PixelBufferPtr frame) {
      std::lock_guard lock(mutex);
      onQueue = onQueue && queue.isCurrent();
      distinct.insert(frame.get());
      kept.push_back(std::move(frame));
    });
    ASSERT_TRUE(tempello::testing::runEventsUntil([&] {
      std::lock_guard lock(mutex);
      return kept.size() >= 10;
    }));
    source.stop();
    // Reads `kept` without the lock, so it relies on no handler running after stop() returns.
    EXPECT_EQ(source.framesDelivered(), static_cast<std::int64_t>(kept.size()));
  }
  EXPECT_TRUE(onQueue);
  EXPECT_EQ(distinct.size(), kept.size());
  for (const auto& frame : kept) EXPECT_EQ(frame->width(), 32);
}

}  // namespace
}  // namespace tempello::capture
