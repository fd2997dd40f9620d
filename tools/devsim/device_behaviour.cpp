/*
 * Decides, for one datagram that reached a family's port, which simulated devices answer and with
 * which bytes, doing no I/O itself. HandleDatagram classifies the datagram with Recognise and
 * dispatches on its kind. A search gets one answer from every device of the family. A Bin6801
 * follow-up gets at most one answer, from the device with the MAC it carries. A settings command
 * goes to HandleSettings, which may change a device through ApplySettings. A malformed datagram is
 * recorded through NoteMismatch.
 */
#include "device_behaviour.h"

#include "binary_answers.h"
#include "onvif_answers.h"
#include "settings_commands.h"
#include "text_answers.h"

namespace ipcam::devsim {

namespace {

// The search answer of one device, padded as its test hook asks.
QByteArray SearchAnswer(const TSimDevice& d, QByteArrayView probe, const TRecognised& recognised)
{
    // Bytes 4 and 5 of the probe are read little-endian, byte 4 low, and echoed by the Bin6801
    // answer; 0x34 0x12 gives 0x1234. Probes shorter than six bytes carry 0.
    const std::uint16_t carried = probe.size() >= 6
        ? static_cast<std::uint16_t>(static_cast<std::uint8_t>(probe[4]) | static_cast<std::uint8_t>(probe[5]) << 8)
        : 0;
    // Zebrin and Praxo share ZebrinAnswer, and Hds and HdsQv share HdsAnswer. HdsAnswer and the
    // ONVIF answer echo the recognised ClientId, and the ONVIF answer is the only one not padded
    // to PadTo.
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
    case TFamily::Onvif: return OnvifProbeMatches(d, recognised.ClientId);
    }
    // Reached only for a family value outside the cases above, giving an empty answer.
    return {};
}

// A follow-up request of the 0x10 0x10 exchange is broadcast; it names its device by the MAC
// at offset 96.
std::vector<TAnswer> AnswerBin6801Request(const TSimDevices& devices, QByteArrayView request, TMessageKind kind)
{
    TMacBytes mac{};
    // The six MAC bytes are copied in order and looked up among Bin6801 devices only, so the same
    // MAC on a device of another family is ignored.
    for (int i = 0; i < 6; ++i)
        mac[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(request[kBin6801RequestMacAt + i]);
    const std::optional<int> index = devices.FindByMac(TFamily::Bin6801, mac);
    if (!index)
        return {}; // meant for a device that is not simulated here
    const TSimDevice& d = devices.At(*index);
    // The same little-endian value from bytes 4 and 5 as in SearchAnswer, echoed in the answer.
    const std::uint16_t carried =
        static_cast<std::uint16_t>(static_cast<std::uint8_t>(request[4]) | static_cast<std::uint8_t>(request[5]) << 8);
    const QByteArray answer = kind == TMessageKind::Bin6801SettingsRequest ? Bin6801SettingsAnswer(d, carried)
                                                                           : Bin6801DdnsAnswer(d, carried);
    // The answer goes back to the sender, never to a group.
    return {TAnswer{*index, PadWithZeros(answer, d.PadTo), false}};
}

// A settings command: the device it names takes it when it is laid out as that device expects,
// carries the device's account and moves the device only to an address the device namespace
// holds. A camera-series device answers the request either way.
THandled HandleSettings(TSimDevices& devices, TFamily family, QByteArrayView datagram)
{
    THandled handled;
    handled.Kind = TMessageKind::Settings;
    // Device is below zero when the command names no simulated device.
    const TSettingsReading reading = ReadSettingsCommand(devices, family, datagram);
    const bool named = reading.Device >= 0;
    const TFamily deviceFamily = named ? devices.At(reading.Device).Family : family;
    const QString mac = named ? QString::fromUtf8(devices.At(reading.Device).Mac) : QString();
    const auto mismatch = [&](const QString& what) {
        devices.NoteMismatch({reading.Device, deviceFamily, reading.What + ": " + what});
    };

    bool taken = false;
    // The first test that applies decides the note: layout problems, no device named, wrong
    // account, a move to an address outside the pool, then a configured Series refusal. Only when
    // all pass is the change applied. Each layout problem becomes a mismatch, with device -1 when
    // none was named; a wrong account is not recorded as one.
    if (!reading.Problems.isEmpty()) {
        for (const QString& problem : reading.Problems)
            mismatch(problem);
        handled.Note = reading.What + (named ? ": not taken by " + mac + " (mismatch)" : ": mismatch");
    } else if (!named) {
        handled.Note = reading.What + ": names no simulated device";
    } else if (reading.WrongAccount) {
        handled.Note = reading.What + ": refused: wrong account (" + mac + ")";
    } else if (reading.Change.IP && !reading.Change.IP->isEqual(devices.At(reading.Device).IP)
               && !devices.MayMoveTo(*reading.Change.IP)) {
        mismatch("address " + reading.Change.IP->toString() + " not in the pool");
        handled.Note = reading.What + ": not taken by " + mac + " (address not in the pool)";
    } else if (family == TFamily::Series && devices.At(reading.Device).SeriesRefuse) {
        handled.Note = reading.What + ": refused as configured (" + mac + ")";
    } else {
        devices.ApplySettings(reading.Device, reading.Change);
        taken = true;
        handled.Note = reading.What + ": taken by " + mac;
    }
    // A named Series device answers even when it refuses, with taken saying which. Other families
    // send nothing back, and an unnamed command gets no answer.
    if (family == TFamily::Series && named)
        handled.Answers.push_back({reading.Device, SeriesSettingsAnswer(datagram, taken), false});
    return handled;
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
        // Every device of the family answers the same search. For the HDS families, a device with
        // HdsReplyToGroup sends its answer to the group instead of to the sender.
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
        // Returns at once, so the kind and note set by HandleSettings replace those from
        // Recognise.
        return HandleSettings(devices, family, datagram);
    case TMessageKind::Malformed:
        // Recorded with device -1; a malformed datagram gets no answer.
        devices.NoteMismatch({-1, family, recognised.Note});
        break;
    }
    return handled;
}

} // namespace ipcam::devsim
