// ipcam-http-peer: the test HTTP peer as a program, for lab tests and benchmarks. Run it only in
// a network namespace or on loopback.
//
//   ipcam-http-peer --listen ADDRESS:PORT [--listen ...] [--script FILE] [--log FILE] [--seconds S]
//
// The script is JSON: {"answers": [ANSWER...], "fallback": ANSWER}, each ANSWER an object with
// "target" (path and query) or "path", and "status" (200), "body" (""), "headers" ({}),
// "delayMs" (0), "behaviour" ("answer", "closeAtOnce", "closeMidBody", "silent"), "noLength"
// (false). The first answer whose target, else whose path, matches is sent. The log gets one
// JSON line per request: "listen", "method", "target", "headers" (an object), "bodySize" and
// "body" (the body as Latin-1 text, when it is at most 64 KiB). When listening it prints
// "http-peer ready" on stdout.

#include "http_peer.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

using namespace ipcam::test;

constexpr qsizetype kLoggedBodyLimit = 64 * 1024;

TPeerAnswer AnswerOf(const QJsonObject& o)
{
    TPeerAnswer a;
    a.Status = o.value(QStringLiteral("status")).toInt(200);
    a.Body = o.value(QStringLiteral("body")).toString().toUtf8();
    const QJsonObject headers = o.value(QStringLiteral("headers")).toObject();
    for (auto it = headers.begin(); it != headers.end(); ++it)
        a.Headers.append({it.key().toUtf8(), it.value().toString().toUtf8()});
    a.DelayMs = o.value(QStringLiteral("delayMs")).toInt(0);
    const QString behaviour = o.value(QStringLiteral("behaviour")).toString(QStringLiteral("answer"));
    if (behaviour == QLatin1String("closeAtOnce"))
        a.Behaviour = PeerBehaviour::CloseAtOnce;
    else if (behaviour == QLatin1String("closeMidBody"))
        a.Behaviour = PeerBehaviour::CloseMidBody;
    else if (behaviour == QLatin1String("silent"))
        a.Behaviour = PeerBehaviour::Silent;
    a.NoLength = o.value(QStringLiteral("noLength")).toBool(false);
    return a;
}

int Usage(const char* why)
{
    std::fprintf(stderr,
                 "ipcam-http-peer: %s\nusage: ipcam-http-peer --listen ADDRESS:PORT [--listen ...] [--script FILE] "
                 "[--log FILE] [--seconds S]\n",
                 why);
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    QStringList listens;
    QString scriptPath;
    QString logPath;
    double seconds = 600;
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString value = args.value(i + 1);
        if (args[i] == QLatin1String("--listen") && i + 1 < args.size())
            listens << value;
        else if (args[i] == QLatin1String("--script") && i + 1 < args.size())
            scriptPath = value;
        else if (args[i] == QLatin1String("--log") && i + 1 < args.size())
            logPath = value;
        else if (args[i] == QLatin1String("--seconds") && i + 1 < args.size())
            seconds = value.toDouble();
        else
            return Usage("unknown argument");
        ++i;
    }
    if (listens.isEmpty())
        return Usage("give --listen ADDRESS:PORT");

    QJsonObject script;
    if (!scriptPath.isEmpty()) {
        QFile file(scriptPath);
        if (!file.open(QIODevice::ReadOnly))
            return Usage("cannot read the script");
        QJsonParseError error;
        script = QJsonDocument::fromJson(file.readAll(), &error).object();
        if (error.error != QJsonParseError::NoError)
            return Usage("the script is not JSON");
    }
    auto log = std::make_unique<QFile>(logPath);
    if (!logPath.isEmpty() && !log->open(QIODevice::WriteOnly | QIODevice::Append))
        return Usage("cannot write the log");

    std::vector<std::unique_ptr<THttpPeer>> peers;
    for (const QString& listen : listens) {
        const qsizetype colon = listen.lastIndexOf(QLatin1Char(':'));
        auto peer = std::make_unique<THttpPeer>();
        if (colon <= 0 || !peer->Listen(QHostAddress(listen.left(colon)), static_cast<quint16>(listen.mid(colon + 1).toUInt())))
            return Usage("cannot listen there");
        for (const QJsonValue& v : script.value(QStringLiteral("answers")).toArray()) {
            const QJsonObject o = v.toObject();
            const QString key = o.contains(QStringLiteral("target")) ? o.value(QStringLiteral("target")).toString()
                                                                     : o.value(QStringLiteral("path")).toString();
            peer->On(key.toUtf8(), AnswerOf(o));
        }
        if (script.contains(QStringLiteral("fallback")))
            peer->Fallback = AnswerOf(script.value(QStringLiteral("fallback")).toObject());
        QFile* logFile = log.get();
        peer->OnRequest = [logFile, listen](const TPeerRequest& r) {
            if (!logFile->isOpen())
                return;
            QJsonObject headers;
            for (const auto& h : r.Headers)
                headers.insert(QString::fromLatin1(h.first), QString::fromLatin1(h.second));
            QJsonObject line{{QStringLiteral("listen"), listen},
                             {QStringLiteral("method"), QString::fromLatin1(r.Method)},
                             {QStringLiteral("target"), QString::fromLatin1(r.Target)},
                             {QStringLiteral("headers"), headers},
                             {QStringLiteral("bodySize"), static_cast<double>(r.Body.size())}};
            if (r.Body.size() <= kLoggedBodyLimit)
                line.insert(QStringLiteral("body"), QString::fromLatin1(r.Body));
            logFile->write(QJsonDocument(line).toJson(QJsonDocument::Compact) + "\n");
            logFile->flush();
        };
        peers.push_back(std::move(peer));
    }
    QTimer::singleShot(static_cast<int>(seconds * 1000), &app, &QCoreApplication::quit);
    std::printf("http-peer ready\n");
    std::fflush(stdout);
    return app.exec();
}
