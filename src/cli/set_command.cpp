// ipcamfinder-cli set: finds one device and sends its family's settings command, as Apply does.

#include "cli/cli_io.h"
#include "cli/commands.h"
#include "cli/device_search.h"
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

int Refuse(const TRefusal& refusal)
{
    Error(refusal.Text);
    return refusal.Exit;
}

// A refusal of the core's checks: a usage error that names the option; where the window has a
// message for it, that message.
int Refuse(const TSetCheck& check)
{
    QString text = check.Outcome != ApplyOutcome::Ok ? Explain(check.Outcome).Text : QString::fromStdString(check.Reason);
    if (!check.Option.empty())
        text = QString::fromStdString(check.Option) + QStringLiteral(": ") + text;
    Error(text);
    return kExitUsage;
}

// The option of the longest text typed for the command, which makes it too long.
std::string LongestTypedText(const TSetRequest& request, const std::optional<std::string>& user,
                             const std::optional<std::string>& password, const std::string& passwordOption)
{
    std::string option = "--name";
    std::size_t longest = request.Name ? request.Name->size() : 0;
    if (user && user->size() > longest) {
        option = "--user";
        longest = user->size();
    }
    if (password && password->size() > longest)
        option = passwordOption;
    return option;
}

std::size_t GivenSettings(const TSetRequest& r)
{
    return static_cast<std::size_t>(r.Name.has_value()) + r.IP.has_value() + r.SubMask.has_value()
        + r.Gateway.has_value() + r.Port.has_value() + r.Mode.has_value() + r.Dns.has_value();
}

} // namespace

int RunSet(const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Finds the device with the MAC address MAC and sends it new network settings, as Apply does in the "
        "window. Settings not given keep the device's values. The password may also come from the "
        "environment variable IPCF_PASSWORD."));
    parser.addPositionalArgument(QStringLiteral("MAC"),
                                 QStringLiteral("The device's MAC address: 12 hexadecimal digits, pairs may be "
                                                "separated by \":\" or \"-\"."));
    const QCommandLineOption name(QStringLiteral("name"), QStringLiteral("New name (at most 15 characters)."),
                                  QStringLiteral("N"));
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
                                                    "again: 1 to 3600 (default 5)."),
                                     QStringLiteral("S"), QStringLiteral("5"));
    const QCommandLineOption verify(QStringLiteral("verify"),
                                    QStringLiteral("Succeed only when the device is listed again with the new settings "
                                                   "that its answer reports."));
    parser.addOptions({name, ip, mask, gateway, port, mode, dns, user, password, seconds, verify});
    if (const std::optional<int> done = ParseCommandLine(parser, arguments, "set", 1))
        return *done;

    // Everything that needs no device is checked before the search.
    const QString macText = parser.positionalArguments().first();
    const std::optional<std::string> macKey = MacArgument("set", macText);
    if (!macKey)
        return kExitUsage;
    bool ok = false;
    const double waitSeconds = parser.value(seconds).toDouble(&ok);
    if (!ok || !(waitSeconds >= 1 && waitSeconds <= 3600)) {
        Error(QStringLiteral("--seconds must be a number of seconds from 1 to 3600"));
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
    if (const TSetCheck syntax = CheckSetSyntax(request); !syntax.Ok)
        return Refuse(syntax);
    std::optional<std::string> typedUser;
    take(user, typedUser);
    std::optional<std::string> typedPassword;
    std::string passwordOption = "--password";
    take(password, typedPassword);
    if (!typedPassword && qEnvironmentVariableIsSet("IPCF_PASSWORD")) {
        typedPassword = qEnvironmentVariable("IPCF_PASSWORD").toStdString();
        passwordOption = "IPCF_PASSWORD";
    }

    TDeviceList list;
    TDiscoveryEngine engine(list);
    const TSearchResult search = SearchFor(engine, list, *macKey, waitMs, "set");
    if (search.Exit)
        return *search.Exit;
    const TDevInfo* listed = search.Device;
    if (!listed) {
        Error(GetText("IDS_CLI_NODEVICE").arg(macText));
        return kExitFailed;
    }
    const TDevInfo found = *listed; // a copy: the row may change while we work

    const TSetCheck check = BuildSetEdits(found, request);
    if (!check.Ok)
        return Refuse(check);
    if (const TSetCheck account = CheckAccountTexts(found.DevType, typedUser, typedPassword, passwordOption);
        !account.Ok)
        return Refuse(account);
    const TCollected collected = CollectEdits(found, check.Edits);
    if (collected.Outcome != ApplyOutcome::Ok)
        return Refuse(Explain(collected.Outcome));
    const TOptionFile options;
    const TAccountDefaults defaults{options.DefaultUser().toStdString(), options.DefaultPassword().toStdString()};
    const TApplyPlan plan = PlanApply(found, collected.Edited, defaults, engine.Settings().Ports);
    if (plan.Outcome != ApplyOutcome::Ok)
        return Refuse(Explain(plan.Outcome));
    std::optional<TAccount> account;
    if (plan.AskAccount) {
        TAccount given{plan.PrefillUser, plan.PrefillPassword};
        if (typedUser)
            given.User = *typedUser;
        if (typedPassword)
            given.Password = *typedPassword;
        account = given;
    }
    // A command that does not fit into one datagram would not leave at all.
    const TApplySend command = BuildApplySend(plan, found, collected.Edited, account, engine.ClientId());
    for (const TBytes& datagram : command.Datagrams) {
        if (datagram.size() > kMaxDatagramBytes) {
            Error(QStringLiteral("%1: the settings command would be %2 bytes long, more than one datagram holds (%3 "
                                 "bytes)")
                      .arg(QString::fromStdString(LongestTypedText(request, typedUser, typedPassword, passwordOption)))
                      .arg(datagram.size())
                      .arg(kMaxDatagramBytes));
            return kExitUsage;
        }
    }
    if (check.GatewayOutsideSubnet)
        Error(GetText("IDS_CLI_GATEWAYOUTSIDE")
                  .arg(QString::fromStdString(collected.Edited.Gateway), QString::fromStdString(collected.Edited.IP),
                       QString::fromStdString(collected.Edited.SubMask)));
    const bool carriesAccount = plan.AskAccount && CommandCarriesAccount(found.DevType);
    const auto suggestAccount = [&] {
        if (carriesAccount)
            Error(GetText("IDS_CLI_CHECKACCOUNT").arg(QString::fromStdString(Trim(account->User))));
    };

    TApplyRunner runner(engine, list);
    const TApplyResult result = runner.Send(plan, found, collected.Edited, account);
    if (result.Outcome != ApplyOutcome::Ok)
        return Refuse(Explain(result.Outcome));
    if (!result.Sent) {
        const bool answered = plan.Route == SettingsRoute::VideoServerLibrary || plan.Route == SettingsRoute::SeriesSetNetwork;
        Error(GetText(answered ? "IDS_CLI_NOTTAKEN" : "IDS_CLI_NOTSENT"));
        if (answered)
            suggestAccount();
        return kExitFailed;
    }
    std::fprintf(stderr, "%s\n", GetText("IDS_CLI_SENT").arg(QString::fromStdString(found.Mac)).toUtf8().constData());
    if (!parser.isSet(verify))
        return kExitDone;

    TSetVerification verification;
    const bool listedAgain = WaitUntil(
        [&] {
            const TDevInfo* again = FindListed(list, *macKey);
            if (!again)
                return false;
            verification = VerifySettings(*again, request);
            return verification.NotTaken.empty();
        },
        waitMs);
    engine.Shutdown();
    const auto joined = [](const std::vector<std::string>& options) {
        QStringList names;
        for (const std::string& o : options)
            names << QString::fromStdString(o);
        return names.join(QStringLiteral(", "));
    };
    if (listedAgain) {
        for (const std::string& option : verification.NotChecked)
            PrintNote(GetText("IDS_CLI_NOTCHECKED").arg(QString::fromStdString(option)));
        const bool someChecked = verification.NotChecked.size() < GivenSettings(request);
        PrintNote(GetText(someChecked ? "IDS_CLI_VERIFIED" : "IDS_CLI_LISTEDAGAIN"));
        return kExitDone;
    }
    Error(verification.NotTaken.empty() ? GetText("IDS_CLI_NOTLISTED")
                                        : GetText("IDS_CLI_NOTVERIFIED").arg(joined(verification.NotTaken)));
    suggestAccount();
    return kExitFailed;
}

} // namespace ipcam
