/*
 * Maps each device family to its JSON name and default probe port through one constant table,
 * turns names and a few extra aliases back into families, and formats IPv4 addresses and MACs as
 * text. Every lookup is a linear scan of a small table. Name lookup tries the table names before
 * the aliases.
 */
#include "sim_device.h"

namespace ipcam::devsim {

namespace {

struct TFamilyEntry {
    TFamily Family;
    const char* Name;
    quint16 Port;
};

// Every enum value needs a row here; without one, FamilyName returns an empty QString and
// DefaultFamilyPort returns 0. Several families share port 10000, and HDS and HDS_QV share 8002,
// so the server puts each such group on one socket.
constexpr TFamilyEntry kFamilyTable[] = {
    {TFamily::Sq610, "SQ610", 4000},
    {TFamily::Zebrin, "ZEBRIN", 10000},
    {TFamily::Praxo, "PRAXO", 10000},
    {TFamily::Tolvenix, "TOLVENIX", 10000},
    {TFamily::Moi, "MO_I", 10000},
    {TFamily::Uiv2, "uiv2", 10139},
    {TFamily::Ctp, "CTP", 7999},
    {TFamily::Hds, "HDS", 8002},
    {TFamily::HdsQv, "HDS_QV", 8002},
    {TFamily::Bin6801, "BIN6801", 6801},
    {TFamily::Series, "SERIES", 8600},
    {TFamily::Onvif, "ONVIF", 3702},
};

struct TAlias {
    const char* Alias;
    TFamily Family;
};
// These are checked only after every table name has failed, so an alias equal to a table name
// would never be reached.
constexpr TAlias kAliases[] = {
    {"MOI", TFamily::Moi},     {"HDSQV", TFamily::HdsQv}, {"QV_IPC", TFamily::HdsQv},
    {"6801", TFamily::Bin6801}, {"0x10 0x10", TFamily::Bin6801}, {"DH", TFamily::Series},
    {"T352", TFamily::Series},
};

} // namespace

QString FamilyName(TFamily family)
{
    for (const TFamilyEntry& e : kFamilyTable)
        if (e.Family == family)
            return QString::fromLatin1(e.Name);
    return {};
}

std::optional<TFamily> FamilyFromName(const QString& name)
{
    // The match ignores letter case, so "zebrin" and "Uiv2" both resolve.
    for (const TFamilyEntry& e : kFamilyTable)
        if (name.compare(QLatin1String(e.Name), Qt::CaseInsensitive) == 0)
            return e.Family;
    for (const TAlias& a : kAliases)
        if (name.compare(QLatin1String(a.Alias), Qt::CaseInsensitive) == 0)
            return a.Family;
    return std::nullopt;
}

quint16 DefaultFamilyPort(TFamily family)
{
    for (const TFamilyEntry& e : kFamilyTable)
        if (e.Family == family)
            return e.Port;
    return 0;
}

QByteArray DottedText(const QHostAddress& address)
{
    const quint32 a = address.isNull() ? 0 : address.toIPv4Address();
    return QByteArray::number(a >> 24) + '.' + QByteArray::number((a >> 16) & 0xFF) + '.'
        + QByteArray::number((a >> 8) & 0xFF) + '.' + QByteArray::number(a & 0xFF);
}

QByteArray ColonMacText(const TMacBytes& mac)
{
    QByteArray out;
    for (std::size_t i = 0; i < mac.size(); ++i) {
        if (i > 0)
            out.append(':');
        // Each byte is written in base 16, padded to two digits and upper-cased, so 0x0a becomes
        // "0A". Six bytes therefore give 17 characters.
        out.append(QByteArray::number(mac[i], 16).rightJustified(2, '0').toUpper());
    }
    return out;
}

QByteArray HexMacText(const TMacBytes& mac)
{
    // toHex writes lower-case pairs with no separator, and the result is upper-cased, so six bytes
    // give twelve digits such as "001A...".
    return QByteArray(reinterpret_cast<const char*>(mac.data()), static_cast<qsizetype>(mac.size())).toHex().toUpper();
}

} // namespace ipcam::devsim
