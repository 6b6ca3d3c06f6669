#pragma once

#include <QByteArray>
#include <QStringList>

namespace tempello::media::testing {

// Runs ffmpeg or ffprobe (installed by scripts/setup.sh) with quiet logging;
// returns what it printed on standard output, or an error text starting with
// "failed:" so that a comparison with the expected output fails visibly.
QByteArray runFfmpeg(const QStringList& arguments);
QByteArray runFfprobe(const QStringList& arguments);

}  // namespace tempello::media::testing
