// ipcamfinder-cli set: finds one device and sends its family's settings command, as Apply does.

#include "cli/cli_io.h"
#include "cli/commands.h"
#include "cli/find_device.h"
#include "config/qt/apply_runner.h"
#include "config/set_request.h"
#include "discovery/qt/discovery_engine.h"
#include "ui/lang/qt/lang_runtime.h"
#include "ui/lang/qt/option_file.h"
#include "util/text.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <cstdio>

namespace ipcam {

namespace {

void Error(const QString& text) { PrintError("set", text); }

// The reason an apply ended without sending, as the window says it or, where the window stays
// quiet, in plain words. Usage errors are the values the command cannot carry.
struct TRefusal {
    QString Text;
    int Exit = kExitFailed;
};

TRefusal Explain(ApplyOutcome outcome)
{
    switch (outcome) {
    case ApplyOutcome::NoGateway: return {GetText("IDS_NOGAGEWAY")};
    case ApplyOutcome::NoPort: return {GetText("IDS_INPUTPORT"), kExitUsage};
    case ApplyOutcome::BadPort: return {GetText("IDS_BADPORT"), kExitUsage};
    case ApplyOutcome::NoAddressMode: return {GetText("IDS_NOADDRMODE"), kExitUsage};
    case ApplyOutcome::CommaInText: return {GetText("IDS_COMMAINTEXT"), kExitUsage};
    case ApplyOutcome::LineBreakInText: return {GetText("IDS_LINEBREAKINTEXT"), kExitUsage};
    case ApplyOutcome::PortTooLong: return {GetText("IDS_SQ610PORT"), kExitUsage};
    case ApplyOutcome::BadAddress: return {GetText("IDS_BADADDRESS"), kExitUsage};
    case ApplyOutcome::TextRegionFull: return {GetText("IDS_TEXTTOOLONG")};
    case ApplyOutcome::WrongSubType: return {GetText("IDS_CLI_WRONGSUBTYPE")};
    case ApplyOutcome::NotConfigurable: return {GetText("IDS_CLI_NOTCONFIGURABLE")};
    case ApplyOutcome::NothingChanged: return {GetText("IDS_CLI_NOTHINGCHANGED")};
    case ApplyOutcome::NoSavedAnswer: return {GetText("IDS_CLI_NOSAVEDANSWER")};
    case ApplyOutcome::NotFixedMode: return {GetText("IDS_NOFIXIP")};
    case ApplyOutcome::Cancelled: // no dialog here: the account comes with the command
    case ApplyOutcome::Ok: break;
    }
    return {GetText("IDS_CLI_NOTTAKEN")};
}

} // namespace

int RunSet(const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Finds the device with the MAC address MAC and sends it new network settings, as Apply does in the "
        "window. Settings not given keep the device's values. The password may also come from the "
        "environment variable IPCF_PASSWORD."));
    parser.addPositionalArgument(QStringLiteral("MAC"), QStringLiteral("The device's MAC address."));
    const QCommandLineOption name(QStringLiteral("name"), QStringLiteral("New name."), QStringLiteral("N"));
    const QCommandLineOption ip(QStringLiteral("ip"), QStringLiteral("New IP address (fixed mode)."), QStringLiteral("A"));
    const QCommandLineOption mask(QStringLiteral("mask"), QStringLiteral("New subnet mask."), QStringLiteral("M"));
    const QCommandLineOption gateway(QStringLiteral("gateway"), QStringLiteral("New gateway."), QStringLiteral("G"));
    const QCommandLineOption port(QStringLiteral("port"), QStringLiteral("New HTTP port."), QStringLiteral("P"));
    const QCommandLineOption mode(QStringLiteral("mode"), QStringLiteral("pppoe, dhcp or fixed."), QStringLiteral("MODE"));
    const QCommandLineOption dns(QStringLiteral("dns"), QStringLiteral("auto, or DNS servers A[,B]."), QStringLiteral("DNS"));
    const QCommandLineOption user(QStringLiteral("user"), QStringLiteral("The device's account."), QStringLiteral("U"));
    const QCommandLineOption password(QStringLiteral("password"), QStringLiteral("The device's password."),
                                      QStringLiteral("P"));
    const QCommandLineOption seconds(QStringLiteral("seconds"),
                                     QStringLiteral("How long to search for the device, and with --verify to wait for it "
                                                    "again (default 5)."),
                                     QStringLiteral("S"), QStringLiteral("5"));
    const QCommandLineOption verify(QStringLiteral("verify"),
                                    QStringLiteral("Succeed only when the device is listed again with the new settings."));
    parser.addOptions({name, ip, mask, gateway, port, mode, dns, user, password, seconds, verify});
    if (const std::optional<int> done = ParseCommandLine(parser, arguments, "set", 1))
        return *done;
    const std::string macKey = NormalizeMac(TrimView(parser.positionalArguments().first().toStdString()));
    bool ok = false;
    const double waitSeconds = parser.value(seconds).toDouble(&ok);
    if (!ok || waitSeconds < 0 || waitSeconds > 3600) {
        Error(QStringLiteral("--seconds must be a number of seconds"));
        return kExitUsage;
    }
    const int waitMs = static_cast<int>(waitSeconds * 1000);

    TSetRequest request;
    const auto take = [&](const QCommandLineOption& option, std::optional<std::string>& into) {
        if (parser.isSet(option))
            into = parser.value(option).toStdString();
    };
    take(name, request.Name);
    take(ip, request.IP);
    take(mask, request.SubMask);
    take(gateway, request.Gateway);
    take(port, request.Port);
    take(mode, request.Mode);
    take(dns, request.Dns);
    if (const TSetCheck syntax = CheckSetSyntax(request); !syntax.Ok) {
        Error(QString::fromStdString(syntax.Option + ": " + syntax.Reason));
        return kExitUsage;
    }

    TDeviceList list;
    TDiscoveryEngine engine(list);
    const std::optional<TDevInfo> listed = SearchForDevice(engine, list, macKey, waitMs);
    if (!listed) {
        Error(GetText("IDS_CLI_NODEVICE").arg(parser.positionalArguments().first()));
        return kExitFailed;
    }
    const TDevInfo found = *listed;

    const TSetCheck check = BuildSetEdits(found, request);
    if (!check.Ok) {
        Error(QString::fromStdString(check.Option + ": " + check.Reason));
        return kExitUsage;
    }
    const TCollected collected = CollectEdits(found, check.Edits);
    if (collected.Outcome != ApplyOutcome::Ok) {
        const TRefusal refusal = Explain(collected.Outcome);
        Error(refusal.Text);
        return refusal.Exit;
    }
    const TOptionFile options;
    const TAccountDefaults defaults{options.DefaultUser().toStdString(), options.DefaultPassword().toStdString()};
    const TApplyPlan plan = PlanApply(found, collected.Edited, defaults, engine.Settings().Ports);
    if (plan.Outcome != ApplyOutcome::Ok) {
        const TRefusal refusal = Explain(plan.Outcome);
        Error(refusal.Text);
        return refusal.Exit;
    }
    std::optional<TAccount> account;
    if (plan.AskAccount) {
        TAccount given{plan.PrefillUser, plan.PrefillPassword};
        if (parser.isSet(user))
            given.User = parser.value(user).toStdString();
        if (parser.isSet(password))
            given.Password = parser.value(password).toStdString();
        else if (qEnvironmentVariableIsSet("IPCF_PASSWORD"))
            given.Password = qEnvironmentVariable("IPCF_PASSWORD").toStdString();
        account = given;
    }

    TApplyRunner runner(engine, list);
    const TApplyResult result = runner.Send(plan, found, collected.Edited, account);
    if (result.Outcome != ApplyOutcome::Ok) {
        const TRefusal refusal = Explain(result.Outcome);
        Error(refusal.Text);
        return refusal.Exit;
    }
    if (!result.Sent) {
        Error(GetText("IDS_CLI_NOTTAKEN"));
        return kExitFailed;
    }
    std::fprintf(stderr, "%s\n", qPrintable(GetText("IDS_CLI_SENT").arg(QString::fromStdString(found.Mac))));
    if (!parser.isSet(verify))
        return kExitDone;

    std::vector<std::string> missing;
    const bool listedAgain = WaitUntil(
        [&] {
            const TDevInfo* again = FindListed(list, macKey);
            if (!again)
                return false;
            missing = SettingsNotTaken(*again, request);
            return missing.empty();
        },
        waitMs);
    engine.Shutdown();
    if (listedAgain) {
        std::fprintf(stderr, "%s\n", qPrintable(GetText("IDS_CLI_VERIFIED")));
        return kExitDone;
    }
    QStringList names;
    for (const std::string& m : missing)
        names << QString::fromStdString(m);
    Error(missing.empty() ? GetText("IDS_CLI_NOTLISTED")
                          : GetText("IDS_CLI_NOTVERIFIED").arg(names.join(QStringLiteral(", "))));
    return kExitFailed;
}

} // namespace ipcam
