#pragma once

#include <QString>
#include <QStringList>

namespace tempello::media::testing {

// Runs ffmpeg or ffprobe (installed by scripts/setup.sh) with quiet logging;
// returns what it printed on standard output, or an error text starting with
// "failed:" so that a comparison with the expected output fails visibly.
QString runFfmpeg(const QStringList& arguments);
QString runFfprobe(const QStringList& arguments);

}  // namespace tempello::media::testing
