// Stores one movie in the library at the given locations and exits: 0 when
// stored. The change notice tests run it as a second process.
#include "platform/photos/PhotoLibrary.h"

#include <QCoreApplication>

#include <cstdio>
#include <future>

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc != 6) {
    std::fprintf(stderr, "usage: %s <folder> <index> <thumbnails> <authorization> <movie>\n", argv[0]);
    return 2;
  }
  auto library = tempello::photos::PhotoLibrary::open({argv[1], argv[2], argv[3], argv[4]});
  std::promise<QString> done;
  library->storeVideo(argv[5], false, [&done](std::optional<tempello::photos::Asset> stored, const QString& error) {
    done.set_value(stored ? QString() : error);
  });
  const QString error = done.get_future().get();
  if (!error.isEmpty()) std::fprintf(stderr, "%s\n", error.toLocal8Bit().constData());
  return error.isEmpty() ? 0 : 1;
}
