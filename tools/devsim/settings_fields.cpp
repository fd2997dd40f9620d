/*
 * Strict value parsers and log helpers shared by the settings-command readers; each parser returns
 * nullopt on any stray character or out-of-range value instead of guessing.
 */
#include "settings_fields.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>

namespace ipcam::devsim {

std::optional<QHostAddress> DottedAddress(QByteArrayView text)
{
    static const QRegularExpression dotted(R"(^(\d{1,3})\.(\d{1,3})\.(\d{1,3})\.(\d{1,3})$)");
    const QRegularExpressionMatch match = dotted.match(QString::fromLatin1(text));
    if (!match.hasMatch())
        return std::nullopt;
    quint32 address = 0;
    for (int i = 1; i <= 4; ++i) {
        const uint part = match.captured(i).toUInt();
        if (part > 255)
            return std::nullopt;
        address = address << 8 | part;
    }
    return QHostAddress(address);
}

std::optional<int> DecimalNumber(QByteArrayView text)
{
    // Nine digits at most keep the result below 1,000,000,000, which fits in an int without
    // overflow.
    if (text.isEmpty() || text.size() > 9)
        return std::nullopt;
    int number = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        number = number * 10 + (c - '0');
    }
    return number;
}

std::optional<quint16> DecimalPort(QByteArrayView text)
{
    const std::optional<int> port = DecimalNumber(text);
    // 0 is refused along with anything above 65535.
    if (!port || *port < 1 || *port > 65535)
        return std::nullopt;
    return static_cast<quint16>(*port);
}

QString Quoted(QByteArrayView text)
{
    QString out = "\"";
    for (const char c : text) {
        const auto b = static_cast<unsigned char>(c);
        // Backslash and quote are escaped too, so the quoted text reads back unambiguously; a
        // newline becomes \x0a, with lower-case hex digits.
        if (b >= 0x20 && b < 0x7F && c != '\\' && c != '"')
            out.append(QChar(c));
        else
            out.append(QString("\\x%1").arg(b, 2, 16, QChar('0')));
    }
    return out + "\"";
}

bool EqualNoCase(QByteArrayView a, QByteArrayView b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

QList<QByteArray> SplitCrLf(const QByteArray& text)
{
    QList<QByteArray> lines;
    qsizetype from = 0;
    for (;;) {
        // A trailing CR LF yields a final empty line: "a\r\nb\r\n" gives "a", "b" and "".
        const qsizetype end = text.indexOf("\r\n", from);
        if (end < 0) {
            lines.append(text.mid(from));
            return lines;
        }
        lines.append(text.mid(from, end - from));
        from = end + 2;
    }
}

QString DifferingOffsets(QByteArrayView got, QByteArrayView expected, int base)
{
    QStringList ranges;
    const qsizetype size = std::max(got.size(), expected.size());
    // Bytes past the shorter view compare as zero, so a datagram padded with zeros shows no
    // difference there.
    const auto at = [](QByteArrayView bytes, qsizetype i) { return i < bytes.size() ? bytes[i] : '\0'; };
    for (qsizetype i = 0; i < size; ++i) {
        if (at(got, i) == at(expected, i))
            continue;
        qsizetype last = i;
        while (last + 1 < size && at(got, last + 1) != at(expected, last + 1))
            ++last;
        // Runs of differing bytes merge into one range, shifted by base: differences at 3, 4, 5
        // and 9 with base 0 give "3-5, 9".
        ranges.append(last == i ? QString::number(base + i) : QString("%1-%2").arg(base + i).arg(base + last));
        i = last;
    }
    return ranges.join(", ");
}

TAddressMode ModeFromDynamicFlag(bool dynamic, TAddressMode current)
{
    if (dynamic)
        return TAddressMode::Dhcp;
    // Only DHCP is turned into fixed; fixed and PPPoE stay as they were.
    return current == TAddressMode::Dhcp ? TAddressMode::Fixed : current;
}

TAddressMode ModeFromNotFixedFlag(bool notFixed, TAddressMode current)
{
    if (!notFixed)
        return TAddressMode::Fixed;
    // Only fixed is turned into DHCP; DHCP and PPPoE stay as they were.
    return current == TAddressMode::Fixed ? TAddressMode::Dhcp : current;
}

} // namespace ipcam::devsim
