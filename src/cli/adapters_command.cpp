// ipcamfinder-cli adapters: the PC's own adapters with their addresses, as the window's
// adapter chooser knows them.

#include "cli/commands.h"
#include "hostnet/qt/net_cards.h"

#include <QCommandLineParser>
#include <QJsonArray>
#include <QJsonDocument>
#include <QList>

#include <algorithm>
#include <cstdio>

namespace ipcam {

namespace {

void Print(const QByteArray& bytes)
{
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stdout);
    std::fflush(stdout);
}

void Error(const QString& text) { std::fprintf(stderr, "ipcamfinder-cli adapters: %s\n", qPrintable(text)); }

QString Text(const std::string& bytes) { return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size())); }

// A JSON string literal, escaped as QJsonDocument escapes it.
QByteArray JsonString(const std::string& bytes)
{
    const QByteArray array = QJsonDocument(QJsonArray{Text(bytes)}).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2);
}

QByteArray CardJson(const TNET_CARD& c)
{
    QByteArray out = "{";
    const auto text = [&](const char* key, const std::string& value) {
        out += (out.size() > 1 ? ", \"" : "\"") + QByteArray(key) + "\": " + JsonString(value);
    };
    text("Description", c.Description);
    text("IPAddr", c.IPAddr);
    text("SubnetMask", c.SubnetMask);
    text("GatewayAddr", c.GatewayAddr);
    text("DnsAddr1", c.DnsAddr1);
    text("DnsAddr2", c.DnsAddr2);
    text("MacAddr", c.MacAddr);
    text("ConnectionName", c.ConnectionName);
    out += QByteArray(", \"DhcpEnabled\": ") + (c.DhcpEnabled ? "true" : "false") + "}";
    return out;
}

// A text for a terminal: control characters (an interface name may hold them) become "?", and
// an empty field shows as "-" so that the columns stay readable.
QString Cell(const std::string& bytes)
{
    QString text = Text(bytes);
    for (QChar& c : text)
        if (c.category() == QChar::Other_Control)
            c = QLatin1Char('?');
    return text.isEmpty() ? QStringLiteral("-") : text;
}

QByteArray Table(const std::vector<TNET_CARD>& cards)
{
    QList<QStringList> rows = {{QStringLiteral("Adapter"), QStringLiteral("IP"), QStringLiteral("Mask"),
                                QStringLiteral("Gateway"), QStringLiteral("DNS 1"), QStringLiteral("DNS 2"),
                                QStringLiteral("MAC"), QStringLiteral("Connection"), QStringLiteral("DHCP")}};
    for (const TNET_CARD& c : cards)
        rows.append({Cell(c.Description), Cell(c.IPAddr), Cell(c.SubnetMask), Cell(c.GatewayAddr), Cell(c.DnsAddr1),
                     Cell(c.DnsAddr2), Cell(c.MacAddr), Cell(c.ConnectionName),
                     c.DhcpEnabled ? QStringLiteral("yes") : QStringLiteral("no")});
    QList<qsizetype> widths(rows.first().size(), 0);
    for (const QStringList& row : rows)
        for (qsizetype i = 0; i < row.size(); ++i)
            widths[i] = std::max(widths[i], row[i].size());
    QString out;
    for (const QStringList& row : rows) {
        QString line;
        for (qsizetype i = 0; i < row.size(); ++i)
            line += i + 1 < row.size() ? row[i].leftJustified(widths[i] + 2) : row[i];
        out += line.trimmed() + QLatin1Char('\n');
    }
    return out.toUtf8();
}

} // namespace

int RunAdapters(const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Lists this PC's network adapters: one line per IPv4 address of every adapter that is up, with its "
        "mask, default gateway, DNS servers, MAC, connection name and whether DHCP gave the address."));
    parser.addHelpOption();
    const QCommandLineOption format(QStringLiteral("format"), QStringLiteral("table or json (default table)."),
                                    QStringLiteral("FORMAT"), QStringLiteral("table"));
    const QCommandLineOption lang(QStringLiteral("lang"), QStringLiteral("Language of messages."), QStringLiteral("CODE"));
    parser.addOptions({format, lang});
    if (!parser.parse(arguments)) {
        Error(parser.errorText());
        return kExitUsage;
    }
    if (parser.isSet(QStringLiteral("help"))) {
        Print(parser.helpText().toUtf8());
        return kExitDone;
    }
    if (!parser.positionalArguments().isEmpty()) {
        Error(QStringLiteral("unexpected argument \"%1\"").arg(parser.positionalArguments().first()));
        return kExitUsage;
    }
    const QString formatName = parser.value(format);
    if (formatName != QLatin1String("table") && formatName != QLatin1String("json")) {
        Error(QStringLiteral("--format must be table or json"));
        return kExitUsage;
    }

    std::vector<TNET_CARD> cards;
    if (!GetNetCards(cards)) {
        Error(QStringLiteral("the adapters of this system cannot be read"));
        return kExitFailed;
    }
    if (formatName == QLatin1String("table")) {
        Print(Table(cards));
        return kExitDone;
    }
    QByteArray out = "[";
    for (std::size_t i = 0; i < cards.size(); ++i)
        out += (i ? ",\n  " : "\n  ") + CardJson(cards[i]);
    out += cards.empty() ? "]\n" : "\n]\n";
    Print(out);
    return kExitDone;
}

} // namespace ipcam
