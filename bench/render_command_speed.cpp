// How fast "tavow --render" works from end to end (command line, file loading, the text run, the sound file):
// seconds of audio per second of work for a 300-line text at 5 wpm written to a 48 kHz WAV file.
// Usage: render_command_speed [GROUPS_PER_LINE [BAND OPTIONS...]]  (five-letter groups on each of the 300
//        lines, default 1; band options as --render takes them, e.g. --snr 10 --qsb 0.5,15 --qrn 60 --qrm 3
//        --fist bug --seed 1). Also gives the processor time, which a busy machine does not stretch.

#include "BenchSupport.h"
#include "sessions/HeadlessCommand.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <sstream>

int main(int argc, char** argv)
{
    const int groupsPerLine = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1;
    QTemporaryDir dir;
    const QString text = dir.filePath("lesson.txt");
    const QString wav = dir.filePath("lesson.wav");

    std::mt19937 random(1);  // the same text on every run
    QByteArray content;
    for (int line = 0; line < 300; ++line) {
        for (int g = 0; g < groupsPerLine; ++g) {
            for (int c = 0; c < 5; ++c)
                content.append(static_cast<char>('A' + random() % 26));
            content.append(g + 1 < groupsPerLine ? " " : "\r\n");
        }
    }
    QFile file(text);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        return 1;
    file.close();

    std::ostringstream out, err;
    tavo::documents::Parameters words{"--render", QFile::encodeName(wav).toStdString(),
                                      QFile::encodeName(text).toStdString(), "/S:5"};
    for (int i = 2; i < argc; ++i)
        words.emplace_back(argv[i]);
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = tavo::bench::cpuSeconds();
    const int status = tavo::sessions::RunHeadlessCommand(words, out, err);
    const double work = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double cpu = tavo::bench::cpuSeconds() - cpuStart;
    if (status != 0) {
        std::fprintf(stderr, "%s", err.str().c_str());
        return 1;
    }
    const double audio = static_cast<double>(QFileInfo(wav).size() - 44) / 2.0 / 48000.0;  // 16-bit mono samples
    std::printf("--render, 300 lines of %d group(s) at 5 wpm: %.0f s of audio in %.2f s of work: %.0f s of audio per "
                "second of work (%.2f s of processor time: %.0f per second)\n  %s",
                groupsPerLine, audio, work, audio / work, cpu, audio / cpu, out.str().c_str());
    return 0;
}
