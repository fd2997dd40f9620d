// Times the multipart upload of a 16 MiB file to the test HTTP peer on loopback, side by side
// with curl -F to the same peer in the same run, rounds alternating which goes first. Run it
// through upload_bench.sh, which gives it a network namespace of its own.
//
//   ipcam_upload_bench [--rounds N] [--megabytes M] [--curl PATH]

#include "config/qt/http_upload.h"

#include "http_peer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

using ipcam::test::THttpPeer;

// Takes the values by copy so that sorting leaves the caller's vector unchanged. With an odd count
// it returns the middle value, so {3,1,2} gives 2; with an even count it averages the two middle
// values, so {4,1,3,2} gives 2.5. main calls it only after each vector has received one value per
// round.
double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The size of the file part the peer received last; -1 when it was not one well-formed part.
qsizetype ReceivedPart(const THttpPeer& peer)
{
    // Only the last request counts, and main clears the list before each turn, so this is the
    // request from the upload just timed.
    const std::vector<ipcam::test::TPeerRequest> requests = peer.Requests();
    if (requests.empty())
        return -1;
    const auto parts = ipcam::test::ReadFormData(requests.back().Header("Content-Type"), requests.back().Body);
    return parts && parts->size() == 1 ? parts->front().Content.size() : -1;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    int rounds = 5;
    qsizetype megabytes = 16;
    QString curl = QStringLiteral("curl");
    const QStringList args = QCoreApplication::arguments();
    // Arguments are read as flag/value pairs from index 1. An unknown flag skips its value as
    // well, and a lone final argument is ignored. A value that is not a number reads as 0 and then
    // fails the range check below.
    for (qsizetype i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--rounds"))
            rounds = args[i + 1].toInt();
        else if (args[i] == QLatin1String("--megabytes"))
            megabytes = args[i + 1].toInt();
        else if (args[i] == QLatin1String("--curl"))
            curl = args[i + 1];
    }
    if (rounds < 1 || rounds > 100 || megabytes < 1 || megabytes > 1024) {
        std::fprintf(stderr, "usage: ipcam_upload_bench [--rounds 1-100] [--megabytes 1-1024] [--curl PATH]\n");
        return 2;
    }

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("firmware.bin"));
    // With the default of 16 this is 16777216 bytes; the 1024 cap keeps the file to at most 1 GiB.
    const qsizetype size = megabytes * 1024 * 1024;
    {
        QByteArray bytes(size, '\0');
        // The fixed seed makes every run write the same bytes. Since size is a whole number of
        // MiB, size / 4 words fill the buffer exactly. The enclosing block frees the buffer and
        // closes the file before any timing starts.
        QRandomGenerator random(1);
        random.fillRange(reinterpret_cast<quint32*>(bytes.data()), size / 4);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != size)
            return 1;
    }

    // The peer serves from a thread of its own, as a separate server would.
    QThread peerThread;
    // Routes are registered before the move to the other thread. Tying deleteLater to finished
    // makes the peer get deleted in its own thread once that thread quits.
    auto* peer = new THttpPeer;
    peer->On("/upgrade_firmware.cgi", {200, "ok"});
    peer->moveToThread(&peerThread);
    QObject::connect(&peerThread, &QThread::finished, peer, &QObject::deleteLater);
    peerThread.start();
    bool listening = false;
    // The blocking call runs Listen in the peer's thread and waits for it to return, so
    // `listening` is set before it is read here.
    QMetaObject::invokeMethod(peer, [&] { listening = peer->Listen(); }, Qt::BlockingQueuedConnection);
    if (!listening)
        return 1;
    const QByteArray url = peer->BaseUrl() + "/upgrade_firmware.cgi?loginuse=admin&loginpas=";

    std::vector<double> ours;
    std::vector<double> theirs;
    bool ok = true;
    for (int round = 0; round < rounds; ++round) {
        for (int turn = 0; turn < 2; ++turn) {
            // Round 0 runs the upload first and curl second, round 1 runs curl first, and so on,
            // so neither side always gets the warm start.
            const bool oursNow = (round + turn) % 2 == 0;
            peer->ClearRequests();
            QElapsedTimer clock;
            clock.start();
            if (oursNow) {
                ipcam::TUploadRequest request;
                request.Url = url;
                request.FilePath = path;
                request.ContentType = "application/x-zip-compressed";
                request.User = "admin";
                // UploadFile is called before `ok` is tested, so every round still uploads after
                // an earlier failure.
                ok = ipcam::UploadFile(request).Ok() && ok;
                // nsecsElapsed / 1e6 gives milliseconds, with the fraction kept.
                ours.push_back(clock.nsecsElapsed() / 1e6);
            } else {
                QProcess process;
                process.start(curl, {QStringLiteral("-s"), QStringLiteral("-o"), QStringLiteral("/dev/null"),
                                     QStringLiteral("-u"), QStringLiteral("admin:"), QStringLiteral("-F"),
                                     QStringLiteral("file=@%1;type=application/x-zip-compressed").arg(path),
                                     QString::fromLatin1(url)});
                // Waits up to 120 s; a timeout or a nonzero exit code counts as a failure.
                ok = process.waitForFinished(120000) && process.exitCode() == 0 && ok;
                theirs.push_back(clock.nsecsElapsed() / 1e6);
            }
            // A run that reports success but delivers a part of the wrong size, or no well-formed
            // single part, still fails the benchmark.
            if (ReceivedPart(*peer) != size) {
                std::fprintf(stderr, "round %d: the peer did not receive the whole file from %s\n", round,
                             oursNow ? "the upload" : "curl");
                ok = false;
            }
        }
    }
    // Quitting ends the peer's thread, whose finished signal then deletes the peer; waiting keeps
    // main from returning before that.
    peerThread.quit();
    peerThread.wait();
    if (!ok) {
        std::fprintf(stderr, "an upload failed\n");
        return 1;
    }
    const double ourMedian = Median(ours);
    const double curlMedian = Median(theirs);
    std::printf("file %lld MiB, %d rounds, loopback\n", static_cast<long long>(megabytes), rounds);
    std::printf("UploadFile  median %8.1f ms  (min %.1f, max %.1f)\n", ourMedian,
                *std::min_element(ours.begin(), ours.end()), *std::max_element(ours.begin(), ours.end()));
    std::printf("curl -F     median %8.1f ms  (min %.1f, max %.1f)\n", curlMedian,
                *std::min_element(theirs.begin(), theirs.end()), *std::max_element(theirs.begin(), theirs.end()));
    // A value above 1 means UploadFile was slower than curl; for example, 110 ms against 100 ms
    // gives 1.10.
    std::printf("ratio UploadFile / curl: %.2f (goal: at most 1.10)\n", ourMedian / curlMedian);
    return 0;
}
