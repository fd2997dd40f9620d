#pragma once
// A CTP device's TCP upgrade service on a thread of its own, for the tests and the benchmark.
// It frames each message as the device does, unscrambles payloads with its own copy of the key,
// checks each file's MD5 message against the data as it arrived (scrambled), and answers as
// its script says: OK, Continue several times before OK, a refusal at a chosen message, a
// dropped connection or silence. It shares no code with the finder's transfer.

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QString>
#include <QStringList>
#include <QThread>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>

namespace ipcam::test {

// The answer to one message of the transfer phase.
enum class PeerAction {
    Ok,            // "REPLY OK"
    Continue,      // ContinueCount times "REPLY Continue", ContinueGapMs apart, then "REPLY OK"
    ContinueEnded, // "REPLY Continue 0"
    Refuse,        // RefuseText
    NotReply,      // "HELLO"
    Drop,          // the connection is closed without an answer
    Silent,        // no answer; the connection stays open
};

struct TPeerScript {
    QByteArray LoginAnswer = "CTP/1.0 200 OK\r\n";
    QByteArray LeaveAnswer = "CTP/1.0 200 OK\r\n";
    bool SilentControl = false; // no answer to the login
    // The action for message i of the transfer phase (0 is the greeting); Ok when not listed.
    std::map<int, PeerAction> Actions;
    int ContinueCount = 3;
    int ContinueGapMs = 200;
    QByteArray RefuseText = "REPLY ERROR refused";
    // After the first transfer connection ends the port closes, so the restart check finds nothing.
    bool CloseAfterTransfer = false;
};

struct TPeerFile {
    QByteArray Name;
    qint64 Length = 0;       // as the file header gave it
    QByteArray Data;         // unscrambled
    QList<int> Blocks;       // the size of each data message
    bool DigestChecked = false;
    bool DigestMatched = false;
};

struct TPeerLog {
    QStringList Roles;           // per connection: "control", "transfer" or "empty"
    QList<bool> ClientCloses;    // per connection: the client ended it (not the peer, not idleness)
    QByteArray User;
    QByteArray Password;
    QList<QByteArray> ControlHeads; // first lines of the control messages, in order
    QList<QByteArray> TransferHeads; // first lines of the transfer messages, in order ("DATA 1400", ...)
    QList<QByteArray> Commands;  // unscrambled
    QList<TPeerFile> Files;
    QStringList Mismatches;      // anything a device would not take
    qint64 TransferBytes = 0;    // bytes of every transfer message
};

class TCtpPeer {
public:
    explicit TCtpPeer(TPeerScript script = {}, const QHostAddress& bind = QHostAddress(QHostAddress::LocalHost),
                      quint16 port = 0);
    ~TCtpPeer();
    TCtpPeer(const TCtpPeer&) = delete;
    TCtpPeer& operator=(const TCtpPeer&) = delete;

    // 0 when the port could not be bound.
    quint16 Port() const { return FPort; }
    TPeerLog Log() const;
    // Waits (at most `ms`) until `count` connections have ended.
    bool WaitConnectionsEnded(int count, int ms) const;
    void Stop();

private:
    TPeerScript FScript;
    QHostAddress FBind;
    std::atomic<quint16> FPort{0};
    std::atomic<bool> FStop{false};
    std::atomic<int> FEnded{0};
    mutable std::mutex FMutex;
    TPeerLog FLog;
    std::unique_ptr<QThread> FThread; // a QThread: sockets want its event dispatcher
};

// The peer's own copy of the key, as the device holds it.
QByteArray Unscramble(QByteArray payload);

} // namespace ipcam::test
