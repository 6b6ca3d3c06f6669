// Stores one movie in the library at the given locations, prints its local
// identifier and exits: 0 when stored. The change notice tests run it as a
// second process. With --leave-open it ends at once, without closing its
// library, as a process killed after storing does.
#include "platform/photos/PhotoLibrary.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <future>

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const bool leaveOpen = argc == 7 && std::strcmp(argv[6], "--leave-open") == 0;
  if (argc != 6 && !leaveOpen) {
    std::fprintf(stderr, "usage: %s <folder> <index> <thumbnails> <authorization> <movie> [--leave-open]\n", argv[0]);
    return 2;
  }
  auto library = tempello::photos::PhotoLibrary::open({argv[1], argv[2], argv[3], argv[4]});
  std::promise<std::optional<tempello::photos::Asset>> done;
  library->storeVideo(argv[5], false, [&done](std::optional<tempello::photos::Asset> stored, const QString& error) {
    if (!stored) std::fprintf(stderr, "%s\n", error.toLocal8Bit().constData());
    done.set_value(stored);
  });
  const auto stored = done.get_future().get();
  if (stored) std::printf("%s\n", stored->localIdentifier.toUtf8().constData());
  std::fflush(stdout);
  if (leaveOpen) std::_Exit(stored ? 0 : 1);
  return stored ? 0 : 1;
}
