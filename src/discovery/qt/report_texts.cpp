/*
 * Turns the search core's findings into display text from the current language pack: why a row is
 * marked, who owns a clashing address, the diagnostics lines and the follow-up state. Values from
 * the core pass through DeviceText or ReadableMac before they go into a pack text. Diagnostics
 * lines are filled by Filled rather than by QString::arg.
 */
#include "discovery/qt/report_texts.h"

#include "ui/lang/qt/lang_runtime.h"
#include "util/qt/device_text.h"
#include "util/text.h"

namespace ipcam {

namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

// Whole seconds, truncated toward zero: 2999 ms gives "2".
QString Seconds(std::int64_t ms) { return QString::number(ms / 1000); }

// The text with %1 to %9 replaced in one pass, so that an argument holding "%2" stays as it is.
QString Filled(const QString& text, const std::vector<std::string>& args)
{
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A '%' is a marker only when a digit 1 to 9 follows and that argument exists. "%0", a
        // trailing '%', or "%3" with only two arguments are copied as they stand. With args
        // {"a%2", "b"}, "%1 of %2" becomes "a%2 of b".
        if (c == QLatin1Char('%') && i + 1 < text.size() && text[i + 1] >= QLatin1Char('1')
            && text[i + 1] <= QLatin1Char('9')) {
            const auto n = static_cast<std::size_t>(text[i + 1].unicode() - '1');
            if (n < args.size()) {
                out += Q(args[n]);
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}

} // namespace

QString ReadableMac(const std::string& mac)
{
    const std::string key = NormalizeMac(TrimView(mac));
    // DisplayMac is used only when the trimmed, normalised key is exactly twelve upper-case
    // hexadecimal digits. Anything else shows the untrimmed original through DeviceText.
    const bool hex = key.size() == 12
        && key.find_first_not_of("0123456789ABCDEF") == std::string::npos;
    return hex ? Q(DisplayMac(key)) : DeviceText(mac);
}

QStringList MarkTexts(const TDevInfo& device, const TRowMarks& marks)
{
    QStringList texts;
    const QString ip = DeviceText(device.IP);
    if (!marks.Reachable)
        texts << GetText("IDS_UNREACHABLE").arg(Q(SubnetText(device)));
    if (marks.SameIPRows > 0) {
        QStringList others;
        for (const std::string& mac : marks.SameIPMacs)
            others << ReadableMac(mac);
        // SameIPRows can exceed the MACs carried: with 3 rows and 2 MACs the list reads "A, B,
        // ...".
        if (marks.SameIPRows > marks.SameIPMacs.size())
            others << QStringLiteral("...");
        texts << GetText("IDS_SAMEIPDEVICE").arg(ip, others.join(QStringLiteral(", ")));
    }
    if (!marks.SameIPAdapter.empty())
        texts << GetText("IDS_SAMEIPPC").arg(ip, DeviceText(marks.SameIPAdapter));
    // One address within the tick is normal, so this text appears only from two addresses on.
    if (marks.TickAddresses.size() > 1) {
        QStringList addresses;
        for (const std::string& a : marks.TickAddresses)
            addresses << DeviceText(a);
        texts << GetText("IDS_TWOIPS").arg(ReadableMac(device.Mac), addresses.join(QStringLiteral(", ")));
    }
    return texts;
}

QString ClashOwner(const TAddressClash& clash)
{
    // A known device MAC takes precedence; the adapter text is used only when no device MAC is
    // set.
    if (!clash.DeviceMac.empty()) {
        QString device = ReadableMac(clash.DeviceMac);
        if (!clash.DeviceName.empty())
            device += QStringLiteral(" (") + DeviceText(clash.DeviceName) + QLatin1Char(')');
        return GetText("IDS_WHO_DEVICE").arg(device);
    }
    return GetText("IDS_WHO_PC").arg(DeviceText(clash.Adapter));
}

QStringList DiagnosticsLines(const TSearchStats& stats)
{
    QStringList lines;
    for (const TReportLine& line : DiagnosticsReport(stats))
        lines << Filled(GetText(line.Key), line.Args);
    return lines;
}

QString FollowUpText(const TFollowUp& f, const QString& device, std::int64_t elapsedMs)
{
    // Whether the send changes any setting picks the wording. With nothing to change, a waiting
    // follow-up waits to see the device again, not for new settings.
    const bool settings = f.Expected().ChangesSomething();
    switch (f.State()) {
    case TFollowUpState::Waiting:
        if (!settings)
            return GetText("IDS_FOLLOW_WAITAGAIN").arg(device, Seconds(elapsedMs), Seconds(f.LimitMs()));
        return GetText(f.Answered() ? "IDS_FOLLOW_STILLOLD" : "IDS_FOLLOW_WAITING")
            .arg(device, Seconds(elapsedMs), Seconds(f.LimitMs()));
    case TFollowUpState::ListedWithNew:
        return GetText(settings ? "IDS_FOLLOW_LISTED" : "IDS_FOLLOW_AGAIN").arg(device, Seconds(f.ListedAfterMs()));
    case TFollowUpState::AnsweredWithOld:
        return GetText("IDS_FOLLOW_OLD").arg(device);
    case TFollowUpState::NotSeen:
        return GetText("IDS_FOLLOW_NOTSEEN").arg(device, Seconds(f.LimitMs()));
    }
    // Reached only for a state value outside the four cases, giving an empty text.
    return {};
}

} // namespace ipcam
