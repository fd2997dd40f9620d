#pragma once
// The families' search probes, written out by hand for the simulator tests.

#include <QByteArray>

#include <initializer_list>

namespace ipcam::devsim_test {

inline QByteArray Bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (const int v : values)
        out.append(static_cast<char>(v));
    return out;
}

// The SQ610 search probe: "SQ610", each item's tag and length with zero value bytes, zeros to 256.
inline QByteArray Sq610Probe()
{
    const int items[][2] = {{0x10, 6}, {0x20, 16}, {0x21, 16}, {0x11, 4}, {0x12, 4}, {0x13, 4}, {0x14, 4},
                            {0x1F, 4}, {0x22, 16}, {0x23, 16}, {0x24, 4}, {0x28, 4}, {0x25, 30}, {0x26, 1}};
    QByteArray probe = "SQ610";
    for (const auto& item : items) {
        probe.append(static_cast<char>(item[0]));
        probe.append(static_cast<char>(item[1]));
        probe.append(QByteArray(item[1], '\0'));
    }
    return probe + QByteArray(256 - probe.size(), '\0'); // the items end at offset 162
}

inline const QByteArray kMoiProbe = Bytes({'M', 'O', '_', 'I', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0,
                                           0, 0, 0, 0, 1});
inline const QByteArray kBin6801Probe = Bytes({0x10, 0x10, 0x01, 0x0F, 0, 0, 0, 0});
inline const QByteArray kSeriesProbe = Bytes({'D', 'H', 0x01, 0x01});
inline const QByteArray kCtpSearch = "SEARCH * CTP/1.0\r\nFrom:0.0.0.0\r\n\r\n";
inline const QByteArray kHdsClientId = "0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9";
inline const QByteArray kHdsSearch = "SEARCH * HDS/1.0\r\nCSeq:1\r\nClient-ID:" + kHdsClientId
    + "\r\nAccept-Type:text/HDP\r\nContent-Length:0\r\n\r\n";

} // namespace ipcam::devsim_test
