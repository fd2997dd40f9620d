#include "device_behaviour.h"

#include "binary_answers.h"
#include "text_answers.h"

namespace ipcam::devsim {

namespace {

// The search answer of one device, padded as its test hook asks.
QByteArray SearchAnswer(const TSimDevice& d, QByteArrayView probe, const TRecognised& recognised)
{
    const std::uint16_t carried = probe.size() >= 6
        ? static_cast<std::uint16_t>(static_cast<std::uint8_t>(probe[4]) | static_cast<std::uint8_t>(probe[5]) << 8)
        : 0;
    switch (d.Family) {
    case TFamily::Sq610: return PadWithZeros(Sq610Answer(d), d.PadTo);
    case TFamily::Zebrin:
    case TFamily::Praxo: return PadCommaAnswer(ZebrinAnswer(d), d.PadTo);
    case TFamily::Tolvenix: return PadCommaAnswer(TolvenixAnswer(d), d.PadTo);
    case TFamily::Moi: return PadWithZeros(MoiAnswer(d), d.PadTo);
    case TFamily::Uiv2: return PadWithZeros(Uiv2Answer(d), d.PadTo);
    case TFamily::Ctp: return PadLineAnswer(CtpAnswer(d), d.PadTo);
    case TFamily::Hds:
    case TFamily::HdsQv: return PadLineAnswer(HdsAnswer(d, recognised.ClientId), d.PadTo);
    case TFamily::Bin6801: return PadWithZeros(Bin6801QueryAnswer(d, carried), d.PadTo);
    case TFamily::Series: return PadWithZeros(SeriesAnswer(d), d.PadTo);
    }
    return {};
}

// A follow-up request of the 0x10 0x10 exchange is broadcast; it names its device by the MAC
// at offset 96.
std::vector<TAnswer> AnswerBin6801Request(const TSimDevices& devices, QByteArrayView request, TMessageKind kind)
{
    TMacBytes mac{};
    for (int i = 0; i < 6; ++i)
        mac[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(request[kBin6801RequestMacAt + i]);
    const std::optional<int> index = devices.FindByMac(TFamily::Bin6801, mac);
    if (!index)
        return {}; // meant for a device that is not simulated here
    const TSimDevice& d = devices.At(*index);
    const std::uint16_t carried =
        static_cast<std::uint16_t>(static_cast<std::uint8_t>(request[4]) | static_cast<std::uint8_t>(request[5]) << 8);
    const QByteArray answer = kind == TMessageKind::Bin6801SettingsRequest ? Bin6801SettingsAnswer(d, carried)
                                                                           : Bin6801DdnsAnswer(d, carried);
    return {TAnswer{*index, PadWithZeros(answer, d.PadTo), false}};
}

} // namespace

THandled HandleDatagram(TSimDevices& devices, TFamily family, QByteArrayView datagram)
{
    const TRecognised recognised = Recognise(family, datagram);
    THandled handled;
    handled.Kind = recognised.Kind;
    handled.Note = recognised.Note;
    switch (recognised.Kind) {
    case TMessageKind::None:
        break;
    case TMessageKind::Search:
        for (const int i : devices.OfFamily(family)) {
            const TSimDevice& d = devices.At(i);
            const bool toGroup = (family == TFamily::Hds || family == TFamily::HdsQv) && d.HdsReplyToGroup;
            handled.Answers.push_back({i, SearchAnswer(d, datagram, recognised), toGroup});
        }
        break;
    case TMessageKind::Bin6801SettingsRequest:
    case TMessageKind::Bin6801DdnsRequest:
        handled.Answers = AnswerBin6801Request(devices, datagram, recognised.Kind);
        break;
    case TMessageKind::Settings:
        handled.Note = "settings commands are not simulated yet";
        break;
    case TMessageKind::Malformed:
        devices.NoteMismatch({-1, family, recognised.Note});
        break;
    }
    return handled;
}

} // namespace ipcam::devsim
