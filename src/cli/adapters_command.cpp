// ipcamfinder-cli adapters: the PC's own adapters with their addresses, as the window's
// adapter chooser knows them.

#include "cli/cli_io.h"
#include "cli/commands.h"
#include "ui/lang/qt/lang_runtime.h"
#include "hostnet/qt/net_cards.h"

#include <QCommandLineParser>
#include <QJsonArray>
#include <QJsonDocument>
#include <QList>

#include <algorithm>
#include <cstdio>

namespace ipcam {

namespace {

void Error(const QString& text) { PrintError("adapters", text); }

// The length is passed explicitly, so the whole byte string is converted, including any zero bytes
// it holds.
QString Text(const std::string& bytes) { return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size())); }


// Builds the JSON object by hand so the keys come out in this fixed order; each value is escaped
// through JsonString.
QByteArray CardJson(const TNET_CARD& c)
{
    QByteArray out = "{";
    const auto text = [&](const char* key, const std::string& value) {
        // A size above 1 means a key follows "{" already, so a comma goes first; the first key,
        // with out still "{", gets none.
        out += (out.size() > 1 ? ", \"" : "\"") + QByteArray(key) + "\": " + JsonString(Text(value));
    };
    // The keys of `scan --format json` for the same things.
    text("Description", c.Description);
    text("IP", c.IPAddr);
    text("SubMask", c.SubnetMask);
    text("Gateway", c.GatewayAddr);
    text("Dns1", c.DnsAddr1);
    text("Dns2", c.DnsAddr2);
    text("Mac", c.MacAddr);
    text("ConnectionName", c.ConnectionName);
    // DhcpEnabled is written as a JSON boolean, not a string, and this closes the object.
    out += QByteArray(", \"DhcpEnabled\": ") + (c.DhcpEnabled ? "true" : "false") + "}";
    return out;
}

// An empty field shows as "-" so that the columns stay readable.
QString Cell(const std::string& bytes)
{
    const QString text = ForTerminal(Text(bytes));
    return text.isEmpty() ? QStringLiteral("-") : text;
}

// The header row comes first and there is one row per adapter, in the order GetNetCards gave them;
// the header also counts toward each column's width.
QByteArray Table(const std::vector<TNET_CARD>& cards)
{
    QList<QStringList> rows = {{QStringLiteral("Adapter"), QStringLiteral("IP"), QStringLiteral("Mask"),
                                QStringLiteral("Gateway"), QStringLiteral("DNS 1"), QStringLiteral("DNS 2"),
                                QStringLiteral("MAC"), QStringLiteral("Connection"), QStringLiteral("DHCP")}};
    for (const TNET_CARD& c : cards)
        rows.append({Cell(c.Description), Cell(c.IPAddr), Cell(c.SubnetMask), Cell(c.GatewayAddr), Cell(c.DnsAddr1),
                     Cell(c.DnsAddr2), Cell(c.MacAddr), Cell(c.ConnectionName),
                     c.DhcpEnabled ? QStringLiteral("yes") : QStringLiteral("no")});
    return AlignedTable(rows);
}

} // namespace

int RunAdapters(const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Lists this PC's network adapters: one line per IPv4 address of every adapter that is up, with its "
        "mask, default gateway, DNS servers, MAC, connection name and whether DHCP gave the address."));
    const QCommandLineOption format(QStringLiteral("format"), QStringLiteral("table or json (default table)."),
                                    QStringLiteral("FORMAT"), QStringLiteral("table"));
    parser.addOptions({format});
    // Zero positionals, so any extra argument is a usage error; a returned value (0 after help, 2
    // after a usage error) ends the command here.
    if (const std::optional<int> done = ParseCommandLine(parser, arguments, "adapters", 0))
        return *done;
    const QString formatName = parser.value(format);
    // The parser accepts any value for --format, so it is checked here; a wrong value exits 2
    // before the adapters are read.
    if (formatName != QLatin1String("table") && formatName != QLatin1String("json")) {
        Error(QStringLiteral("--format must be table or json"));
        return kExitUsage;
    }

    std::vector<TNET_CARD> cards;
    // Only a failed read exits 1; a successful read with no adapters still prints the header or an
    // empty array.
    if (!GetNetCards(cards)) {
        Error(GetText("IDS_CLI_NOADAPTERS"));
        return kExitFailed;
    }
    if (formatName == QLatin1String("table")) {
        Print(Table(cards));
        return kExitDone;
    }
    // One object per line, indented two blanks: two cards give "[\n  {...},\n  {...}\n]\n", and no
    // cards give "[]\n".
    QByteArray out = "[";
    for (std::size_t i = 0; i < cards.size(); ++i)
        out += (i ? ",\n  " : "\n  ") + CardJson(cards[i]);
    out += cards.empty() ? "]\n" : "\n]\n";
    Print(out);
    return kExitDone;
}

} // namespace ipcam
