// ipcamfinder-cli set: finds a device and sends its family's settings command, as Apply does;
// several devices one after the other from a file or a list of MACs.

#include "cli/cli_io.h"
#include "cli/commands.h"
#include "cli/device_search.h"
#include "cli/search_start.h"
#include "config/batch_set.h"
#include "config/follow_up.h"
#include "config/qt/apply_runner.h"
#include "config/set_request.h"
#include "discovery/address_marks.h"
#include "discovery/qt/discovery_engine.h"
#include "discovery/qt/report_texts.h"
#include "hostnet/qt/net_cards.h"
#include "ui/lang/qt/lang_runtime.h"
#include "ui/lang/qt/option_file.h"
#include "util/text.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace ipcam {

namespace {

// Every message goes to standard error with the "set" prefix.
void Error(const QString& text) { PrintError("set", text); }

// The reason an apply ended without sending, as the window says it or, where the window stays
// quiet, in plain words. Usage errors are the values the command cannot carry.
struct TRefusal {
    QString Text;
    // Failure (1) unless the case is a value the command cannot carry, which is a usage error (2).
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
    // Cancelled and Ok both end with the generic "not taken" text, as does any value the switch
    // does not name.
    case ApplyOutcome::Cancelled: // no dialog here: the account comes with the command
    case ApplyOutcome::Ok: break;
    }
    return {GetText("IDS_CLI_NOTTAKEN")};
}

// A refusal of the core's checks: a usage error that names the option; where the window has a
// message for it, that message.
TRefusal Explain(const TSetCheck& check)
{
    // The window's message is used when the check names an outcome, otherwise the core's own
    // reason. A named option is put in front, as in "--port: ...".
    QString text = check.Outcome != ApplyOutcome::Ok ? Explain(check.Outcome).Text : QString::fromStdString(check.Reason);
    if (!check.Option.empty())
        text = QString::fromStdString(check.Option) + QStringLiteral(": ") + text;
    return {text, kExitUsage};
}

int Refuse(const TRefusal& refusal)
{
    // Prints the refusal and passes its exit code to the caller.
    Error(refusal.Text);
    return refusal.Exit;
}

// Every device answers the first search cycle within a moment; a new address is checked against
// the list once the answers had that moment, not as soon as the one device is listed.
constexpr int kListSettleMs = 1500;

void LetTheListSettle(const QElapsedTimer& sinceSearch)
{
    // Waits only for what is left of the 1500 ms since the search began. A device found at 400 ms
    // waits 1100 ms more; one found at 2000 ms does not wait.
    const qint64 left = kListSettleMs - sinceSearch.elapsed();
    // The predicate is never true, so this just turns the event loop for the rest of the time and
    // lets later answers merge.
    if (left > 0)
        WaitUntil([] { return false; }, static_cast<int>(left));
}

// What is the same for every device of one run.
struct TSetRun {
    std::optional<std::string> User;
    std::optional<std::string> Password;
    // Names where the password came from in refusal messages: the option, or IPCF_PASSWORD when it
    // came from the environment.
    std::string PasswordOption = "--password";
    bool Verify = false;
    bool Force = false;
    // Replaced by --seconds times 1000. It is both the search time and, with --verify, the time to
    // wait for the device again.
    int WaitMs = 5000;
};

// The option of the longest text typed for the command, which makes it too long.
std::string LongestTypedText(const TSetRequest& request, const TSetRun& run)
{
    std::string option = "--name";
    // The comparisons are strict, so a tie keeps the earlier text. A 10-character name and a
    // 10-character user name still point at --name.
    std::size_t longest = request.Name ? request.Name->size() : 0;
    if (run.User && run.User->size() > longest) {
        option = "--user";
        longest = run.User->size();
    }
    if (run.Password && run.Password->size() > longest)
        option = run.PasswordOption;
    return option;
}

std::size_t GivenSettings(const TSetRequest& r)
{
    // Counts how many of the seven settings were given, from 0 to 7.
    return static_cast<std::size_t>(r.Name.has_value()) + r.IP.has_value() + r.SubMask.has_value()
        + r.Gateway.has_value() + r.Port.has_value() + r.Mode.has_value() + r.Dns.has_value();
}

// One device's settings, checked against its found record and ready to send; or the refusal.
struct TPrepared {
    // When Refusal is set, only the fields up to the refusing step are filled in.
    std::optional<TRefusal> Refusal;
    TSetCheck Check;
    TCollected Collected;
    TApplyPlan Plan;
    std::optional<TAccount> Account;
};

// Everything `set` checks once the device is found: the family's rules, the account texts, the
// apply's own checks, the size of the command, and an address that another listed device or
// this PC already has (refused unless --force).
TPrepared Prepare(const TDevInfo& found, const TSetRequest& request, const TSetRun& run, const TDiscoveryEngine& engine,
                  std::span<const TListedAddress> listed, std::span<const TNET_CARD> adapters)
{
    // The checks run in a fixed order, and the first refusal ends Prepare. Later steps rely on the
    // edits and plan of the earlier ones.
    TPrepared p;
    p.Check = BuildSetEdits(found, request);
    if (!p.Check.Ok) {
        p.Refusal = Explain(p.Check);
        return p;
    }
    if (const TSetCheck account = CheckAccountTexts(found.DevType, run.User, run.Password, run.PasswordOption);
        !account.Ok) {
        p.Refusal = Explain(account);
        return p;
    }
    p.Collected = CollectEdits(found, p.Check.Edits);
    if (p.Collected.Outcome != ApplyOutcome::Ok) {
        p.Refusal = Explain(p.Collected.Outcome);
        return p;
    }
    const TOptionFile options;
    // The saved default account goes to PlanApply, which uses it to fill in the account.
    const TAccountDefaults defaults{options.DefaultUser().toStdString(), options.DefaultPassword().toStdString()};
    p.Plan = PlanApply(found, p.Collected.Edited, defaults, engine.Settings().Ports);
    if (p.Plan.Outcome != ApplyOutcome::Ok) {
        p.Refusal = Explain(p.Plan.Outcome);
        return p;
    }
    // A typed user or password replaces only its own part of the prefilled account.
    if (p.Plan.AskAccount) {
        TAccount given{p.Plan.PrefillUser, p.Plan.PrefillPassword};
        if (run.User)
            given.User = *run.User;
        if (run.Password)
            given.Password = *run.Password;
        p.Account = given;
    }
    // A command that does not fit into one datagram would not leave at all.
    const TApplySend command = BuildApplySend(p.Plan, found, p.Collected.Edited, p.Account, engine.ClientId());
    for (const TBytes& datagram : command.Datagrams) {
        if (datagram.size() > kMaxDatagramBytes) {
            p.Refusal = TRefusal{QStringLiteral("%1: the settings command would be %2 bytes long, more than one datagram "
                                                "holds (%3 bytes)")
                                     .arg(QString::fromStdString(LongestTypedText(request, run)))
                                     .arg(datagram.size())
                                     .arg(kMaxDatagramBytes),
                                 kExitUsage};
            return p;
        }
    }
    const std::string& ip = p.Collected.Edited.IP;
    // The clash check runs only when the address changes and --force is not given. found.Mac is
    // passed so the device's own entry does not clash with itself.
    if (ip != found.IP && !run.Force) {
        const TAddressClash clash = FindAddressClash(ip, found.Mac, listed, adapters);
        // This refusal keeps the default exit code, 1, rather than a usage error.
        if (clash.Any())
            p.Refusal = TRefusal{GetText("IDS_CLI_ADDRINUSE").arg(QString::fromStdString(ip), ClashOwner(clash))};
    }
    return p;
}

// The settings that would change, written as set's options.
QString ChangedOptions(const TDevInfo& found, const TDevInfo& edited)
{
    const TSetRequest r = ChangedSettings(found, edited);
    QStringList options;
    const auto add = [&](const char* option, const std::optional<std::string>& value) {
        if (value)
            options << QLatin1String(option) + QLatin1Char(' ') + QString::fromStdString(*value);
    };
    add("--name", r.Name);
    add("--mode", r.Mode);
    add("--ip", r.IP);
    add("--mask", r.SubMask);
    add("--gateway", r.Gateway);
    add("--port", r.Port);
    add("--dns", r.Dns);
    return options.join(QLatin1Char(' '));
}

struct TSetResult {
    int Exit = kExitDone;
    // RunBatch prints this text as the device's line on standard output.
    QString Text; // the last word on the device
};

// Sends a prepared device's settings as Apply does; with --verify, follows it until it is listed
// again with the settings given. Says what happened on standard error.
TSetResult SendPrepared(TDiscoveryEngine& engine, TDeviceList& list, const TDevInfo& found, const TSetRequest& request,
                        const TPrepared& p, const TSetRun& run)
{
    // A gateway outside the new subnet only gets a warning; the send still goes ahead.
    if (p.Check.GatewayOutsideSubnet)
        Error(GetText("IDS_CLI_GATEWAYOUTSIDE")
                  .arg(QString::fromStdString(p.Collected.Edited.Gateway), QString::fromStdString(p.Collected.Edited.IP),
                       QString::fromStdString(p.Collected.Edited.SubMask)));
    // The account hint appears only when the plan asked for an account and the family's command
    // carries it; p.Account is set in exactly that case.
    const bool carriesAccount = p.Plan.AskAccount && CommandCarriesAccount(found.DevType);
    const auto suggestAccount = [&] {
        if (carriesAccount)
            Error(GetText("IDS_CLI_CHECKACCOUNT").arg(QString::fromStdString(Trim(p.Account->User))));
    };
    // Prints the text and returns it with exit 1, so callers can add the account hint afterwards.
    const auto fail = [](const QString& text) {
        Error(text);
        return TSetResult{kExitFailed, text};
    };

    TApplyRunner runner(engine, list);
    const TApplyResult result = runner.Send(p.Plan, found, p.Collected.Edited, p.Account);
    // A refusal from the runner keeps its own exit code, so a usage problem found this late is
    // still exit 2.
    if (result.Outcome != ApplyOutcome::Ok) {
        const TRefusal refusal = Explain(result.Outcome);
        Error(refusal.Text);
        return {refusal.Exit, refusal.Text};
    }
    if (!result.Sent) {
        // These two routes get an answer, so not sending means the device refused. Every other
        // route failed before anything left.
        const bool answered =
            p.Plan.Route == SettingsRoute::VideoServerLibrary || p.Plan.Route == SettingsRoute::SeriesSetNetwork;
        const TSetResult failed = fail(GetText(answered ? "IDS_CLI_NOTTAKEN" : "IDS_CLI_NOTSENT"));
        if (answered)
            suggestAccount();
        return failed;
    }
    const QString sent = GetText("IDS_CLI_SENT").arg(QString::fromStdString(found.Mac));
    PrintNote(sent);
    // Without --verify, a sent command counts as done.
    if (!run.Verify)
        return {kExitDone, sent};

    // Every answer merged from now on is the device's answer to the new search.
    TFollowUp follow(NormalizeMac(TrimView(found.Mac)), request, run.WaitMs);
    QElapsedTimer clock;
    clock.start();
    // The connection is kept so it can be removed before `follow` and `clock`, which the lambda
    // captures by reference, go out of scope.
    const QMetaObject::Connection seen = QObject::connect(
        &engine, &TDiscoveryEngine::RecordMerged, [&](const TDevInfo& record) { follow.Seen(record, clock.elapsed()); });
    // Polls with the elapsed time, so the follow-up can settle on its own timeout. The extra
    // second gives it time to do that before WaitUntil gives up.
    WaitUntil(
        [&] {
            follow.Elapsed(clock.elapsed());
            return follow.Done();
        },
        run.WaitMs + 1000);
    QObject::disconnect(seen);
    const TSetVerification& verification = follow.Verification();
    switch (follow.State()) {
    case TFollowUpState::ListedWithNew: {
        for (const std::string& option : verification.NotChecked)
            PrintNote(GetText("IDS_CLI_NOTCHECKED").arg(QString::fromStdString(option)));
        // Verified when at least one given setting was checked. With three settings given and one
        // not checked, this is "verified"; with none checked, or none given, it is only "listed
        // again".
        const bool someChecked = verification.NotChecked.size() < GivenSettings(request);
        const QString text = GetText(someChecked ? "IDS_CLI_VERIFIED" : "IDS_CLI_LISTEDAGAIN");
        PrintNote(text);
        return {kExitDone, text};
    }
    case TFollowUpState::AnsweredWithOld: {
        QStringList names;
        for (const std::string& o : verification.NotTaken)
            names << QString::fromStdString(o);
        // Lists the settings the device's answer still shows with their old values.
        const TSetResult failed = fail(GetText("IDS_CLI_NOTVERIFIED").arg(names.join(QStringLiteral(", "))));
        suggestAccount();
        return failed;
    }
    case TFollowUpState::Waiting: // the wait ended first: nothing more will come
    case TFollowUpState::NotSeen:
        break;
    }
    // A wait that ended while still waiting and a device never seen again both end as "not
    // listed".
    const TSetResult failed = fail(GetText("IDS_CLI_NOTLISTED"));
    suggestAccount();
    return failed;
}

// The listed device of a MAC key, waited for at most `ms`; a copy, as the row may change.
std::optional<TDevInfo> WaitForDevice(const TDeviceList& list, const std::string& macKey, int ms)
{
    // FindListed runs again after the wait because the pointer is not kept; the row is copied
    // before the list can change.
    if (!WaitUntil([&] { return FindListed(list, macKey) != nullptr; }, ms))
        return std::nullopt;
    return *FindListed(list, macKey);
}

// The settings given as options, in the order of `settings`: name, ip, mask, gateway, port, mode, dns.
TSetRequest RequestFromOptions(const QCommandLineParser& parser, const QList<QCommandLineOption>& settings)
{
    TSetRequest request;
    // Pairs by index with `settings`, so the two must stay in the same order: name, ip, mask,
    // gateway, port, mode, dns.
    std::optional<std::string>* fields[] = {&request.Name, &request.IP,   &request.SubMask, &request.Gateway,
                                            &request.Port, &request.Mode, &request.Dns};
    for (qsizetype i = 0; i < settings.size(); ++i)
        if (parser.isSet(settings[i]))
            *fields[i] = parser.value(settings[i]).toStdString();
    return request;
}

// Several devices: every line checked against the records first found (nothing is sent when
// one is refused), then one device at a time found again and sent through the same path as a
// single device, one result line each on standard output.
int RunBatch(const std::vector<TBatchJob>& jobs, const TSetRun& run, bool dryRun)
{
    // Every line's syntax is checked before any socket is bound. The first bad line stops the run
    // with its line number and MAC.
    for (const TBatchJob& job : jobs) {
        if (const TSetCheck syntax = CheckSetSyntax(job.Request); !syntax.Ok) {
            Error(QStringLiteral("%1 (%2): ").arg(job.Line).arg(QString::fromStdString(job.MacText)) + Explain(syntax).Text);
            return kExitUsage;
        }
    }
    // The pair holds the indexes of two jobs that would take the same new address; the first job's
    // address is the one reported.
    if (const auto shared = SharedNewAddress(jobs)) {
        Error(GetText("IDS_CLI_BATCHSAMEIP")
                  .arg(QString::fromStdString(*jobs[shared->first].Request.IP),
                       QString::fromStdString(jobs[shared->first].MacText),
                       QString::fromStdString(jobs[shared->second].MacText)));
        return kExitUsage;
    }

    TDeviceList list;
    // The library is loaded for the batch, but its absence is not warned about.
    TDiscoveryEngine engine(list);
    QElapsedTimer searching;
    searching.start();
    if (const std::optional<int> failed = StartSearchEngine(engine, "set", true, false))
        return *failed;
    engine.Find();
    engine.StartTimer();
    const auto allListed = [&] {
        for (const TBatchJob& job : jobs)
            if (!FindListed(list, job.MacKey))
                return false;
        return true;
    };
    // The wait may end with devices missing; the first pass reports each one against its line.
    WaitUntil(allListed, run.WaitMs);
    // The settle wait only matters when some job changes an address and --force is off.
    if (!run.Force && std::any_of(jobs.begin(), jobs.end(), [](const TBatchJob& j) { return j.Request.IP.has_value(); }))
        LetTheListSettle(searching);
    const std::vector<TNET_CARD> adapters = GetNetCards();

    // The first pass: the batch's own moves count, in order, as the addresses others are checked
    // against.
    std::vector<TListedAddress> listed = ListedAddresses(list);
    std::vector<TDevInfo> found;
    QStringList plans;
    int refused = 0;
    // Starts as a usage error. Any missing device, or a refusal that is not a usage error, turns
    // it into 1.
    int exit = kExitUsage;
    for (const TBatchJob& job : jobs) {
        const QString label = QStringLiteral("%1 (%2): ").arg(job.Line).arg(QString::fromStdString(job.MacText));
        const TDevInfo* device = FindListed(list, job.MacKey);
        if (device == nullptr) {
            Error(label + GetText("IDS_CLI_NODEVICE").arg(QString::fromStdString(job.MacText)));
            ++refused;
            exit = kExitFailed;
            continue;
        }
        found.push_back(*device);
        const TPrepared p = Prepare(*device, job.Request, run, engine, listed, adapters);
        if (p.Refusal) {
            Error(label + p.Refusal->Text);
            ++refused;
            if (p.Refusal->Exit != kExitUsage)
                exit = kExitFailed;
            continue;
        }
        // The device's entry takes its new address. If job 1 moves A from .10 to .20, a later job
        // moving B to .10 passes, and one moving B to .20 is refused.
        for (TListedAddress& a : listed)
            if (TrimView(a.Mac) == TrimView(device->Mac))
                a.IP = p.Collected.Edited.IP;
        plans << GetText("IDS_CLI_WOULDSEND").arg(ReadableMac(device->Mac), ChangedOptions(*device, p.Collected.Edited));
    }
    // One refusal stops the whole batch: nothing is sent to any device.
    if (refused > 0) {
        engine.Shutdown();
        Error(GetText("IDS_CLI_BATCHREFUSED").arg(refused).arg(jobs.size()));
        return exit;
    }
    if (dryRun) {
        engine.Shutdown();
        for (const QString& line : plans)
            Print(line.toUtf8() + '\n');
        PrintNote(GetText("IDS_CLI_DRYRUN"));
        return kExitDone;
    }

    int done = 0;
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        const TBatchJob& job = jobs[i];
        TSetResult result;
        // The previous send started a new search: the device is found again first.
        const std::optional<TDevInfo> device = WaitForDevice(list, job.MacKey, run.WaitMs);
        if (!device) {
            result = {kExitFailed, GetText("IDS_CLI_NODEVICE").arg(QString::fromStdString(job.MacText))};
            Error(result.Text);
        } else {
            // Each device is checked again against the list as it is now, since earlier sends have
            // changed it.
            const TPrepared p = Prepare(*device, job.Request, run, engine, ListedAddresses(list), adapters);
            if (p.Refusal) {
                result = {p.Refusal->Exit, p.Refusal->Text};
                Error(result.Text);
            } else {
                result = SendPrepared(engine, list, *device, job.Request, p, run);
            }
        }
        if (result.Exit == kExitDone)
            ++done;
        // Every job gets a line on standard output, whatever its outcome.
        Print((ReadableMac(job.MacText) + QStringLiteral(": ") + ForTerminal(result.Text)).toUtf8() + '\n');
    }
    engine.Shutdown();
    PrintNote(GetText("IDS_CLI_BATCHDONE").arg(done).arg(jobs.size()));
    // The batch exits 0 only when every device succeeded; otherwise it exits 1.
    return done == static_cast<int>(jobs.size()) ? kExitDone : kExitFailed;
}

} // namespace

int RunSet(const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Finds the device with the MAC address MAC and sends it new network settings, as Apply does in the "
        "window. Settings not given keep the device's values. The password may also come from the "
        "environment variable IPCF_PASSWORD.\n"
        "Several devices: give several MACs (with --ip-range FIRST they take consecutive addresses, in the "
        "order given), or --from-csv FILE with a header naming set's options (mac,name,ip,mask,gateway,port,"
        "mode,dns) and one device a line. Every device is checked before anything is sent; then one at a "
        "time is found again and configured, with one result line each."));
    parser.addPositionalArgument(QStringLiteral("MAC"),
                                 QStringLiteral("The device's MAC address: 12 hexadecimal digits, pairs may be "
                                                "separated by \":\" or \"-\"."),
                                 QStringLiteral("MAC..."));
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
                                     QStringLiteral("How long to search for each device, and with --verify to wait for it "
                                                    "again: 1 to 3600 (default 5)."),
                                     QStringLiteral("S"), QStringLiteral("5"));
    const QCommandLineOption verify(QStringLiteral("verify"),
                                    QStringLiteral("Succeed only when the device is listed again with the new settings "
                                                   "that its answer reports."));
    const QCommandLineOption fromCsv(QStringLiteral("from-csv"),
                                     QStringLiteral("Configure the devices of FILE, one a line (no MAC arguments then)."),
                                     QStringLiteral("FILE"));
    const QCommandLineOption ipRange(QStringLiteral("ip-range"),
                                     QStringLiteral("Give the MACs consecutive addresses from FIRST, in the order given."),
                                     QStringLiteral("FIRST"));
    const QCommandLineOption dryRun(QStringLiteral("dry-run"),
                                    QStringLiteral("Search and check, then print what would be sent; send nothing."));
    const QCommandLineOption force(QStringLiteral("force"),
                                   QStringLiteral("Send an address that another listed device or this PC already has."));
    parser.addOptions({name, ip, mask, gateway, port, mode, dns, user, password, seconds, verify, fromCsv, ipRange, dryRun,
                       force});
    if (const std::optional<int> done = ParseCommandLine(parser, arguments, "set", 0, 100000))
        return *done;

    // Everything that needs no device is checked before the search.
    const QStringList macs = parser.positionalArguments();
    // The order must match the fields that RequestFromOptions fills.
    const QList<QCommandLineOption> settingOptions{name, ip, mask, gateway, port, mode, dns};
    bool ok = false;
    const double waitSeconds = parser.value(seconds).toDouble(&ok);
    // The negated test also rejects NaN. 3600 s becomes 3,600,000 ms, which fits an int.
    if (!ok || !(waitSeconds >= 1 && waitSeconds <= 3600)) {
        Error(QStringLiteral("--seconds must be a number of seconds from 1 to 3600"));
        return kExitUsage;
    }
    TSetRun run;
    run.WaitMs = static_cast<int>(waitSeconds * 1000);
    run.Verify = parser.isSet(verify);
    run.Force = parser.isSet(force);
    if (parser.isSet(user))
        run.User = parser.value(user).toStdString();
    // --password wins over IPCF_PASSWORD, which is read only when the option is absent.
    if (parser.isSet(password)) {
        run.Password = parser.value(password).toStdString();
    } else if (qEnvironmentVariableIsSet("IPCF_PASSWORD")) {
        run.Password = qEnvironmentVariable("IPCF_PASSWORD").toStdString();
        run.PasswordOption = "IPCF_PASSWORD";
    }

    if (parser.isSet(fromCsv)) {
        if (!macs.isEmpty()) {
            Error(QStringLiteral("--from-csv names the devices: give no MAC besides it"));
            return kExitUsage;
        }
        // In the file form, settings and --ip-range come only from the file, so each one given on
        // the command line is a usage error.
        for (const QCommandLineOption& o : settingOptions + QList<QCommandLineOption>{ipRange})
            if (parser.isSet(o)) {
                Error(QStringLiteral("--%1: with --from-csv the settings come from the file").arg(o.names().first()));
                return kExitUsage;
            }
        QFile file(parser.value(fromCsv));
        if (!file.open(QIODevice::ReadOnly)) {
            Error(GetText("IDS_CLI_CANNOTREAD").arg(parser.value(fromCsv)));
            return kExitFailed;
        }
        const TBatchRead read = ReadBatchFile(file.readAll().toStdString());
        if (!read.Ok) {
            // Read errors name the file and line and are usage errors, so nothing is searched for.
            Error(QStringLiteral("%1, line %2: %3").arg(parser.value(fromCsv)).arg(read.Line).arg(QString::fromStdString(read.Reason)));
            return kExitUsage;
        }
        return RunBatch(read.Jobs, run, parser.isSet(dryRun));
    }
    if (macs.isEmpty()) {
        Error(QStringLiteral("give the device's MAC address (or --from-csv FILE); see --help"));
        return kExitUsage;
    }
    const TSetRequest request = RequestFromOptions(parser, settingOptions);
    // More than one MAC, or --ip-range with a single MAC, runs as a batch.
    if (macs.size() > 1 || parser.isSet(ipRange)) {
        if (parser.isSet(ip)) {
            Error(QStringLiteral("--ip would give one address to several devices; give --ip-range FIRST"));
            return kExitUsage;
        }
        std::vector<std::string> typed;
        for (const QString& mac : macs)
            typed.push_back(mac.toStdString());
        std::optional<std::string> first;
        if (parser.isSet(ipRange))
            first = parser.value(ipRange).toStdString();
        // Every MAC gets the same settings; with --ip-range each takes the next address from
        // FIRST, in the order typed.
        const TBatchRead read = BatchFromMacs(typed, request, first);
        if (!read.Ok) {
            Error(QString::fromStdString(read.Reason));
            return kExitUsage;
        }
        return RunBatch(read.Jobs, run, parser.isSet(dryRun));
    }

    const QString macText = macs.first();
    const std::optional<std::string> macKey = MacArgument("set", macText);
    // A MAC that cannot be read is a usage error, before any search.
    if (!macKey)
        return kExitUsage;
    // The settings are checked before the search, so bad values never wait for the network.
    if (const TSetCheck syntax = CheckSetSyntax(request); !syntax.Ok)
        return Refuse(Explain(syntax));

    TDeviceList list;
    TDiscoveryEngine engine(list);
    QElapsedTimer searching;
    searching.start();
    const TSearchResult search = SearchFor(engine, list, *macKey, run.WaitMs, "set");
    // An exit code from the search ends the command as it is. Otherwise a missing device means it
    // was not listed in time.
    if (search.Exit)
        return *search.Exit;
    if (!search.Device) {
        Error(GetText("IDS_CLI_NODEVICE").arg(macText));
        return kExitFailed;
    }
    const TDevInfo found = *search.Device; // a copy: the row may change while we work
    // A new address is checked only after the first answers had time to arrive.
    if (request.IP && !run.Force)
        LetTheListSettle(searching);
    const TPrepared prepared = Prepare(found, request, run, engine, ListedAddresses(list), GetNetCards());
    if (prepared.Refusal)
        return Refuse(*prepared.Refusal);
    // The engine shuts down and the planned change is printed; nothing is sent.
    if (parser.isSet(dryRun)) {
        engine.Shutdown();
        Print(GetText("IDS_CLI_WOULDSEND").arg(ReadableMac(found.Mac), ChangedOptions(found, prepared.Collected.Edited)).toUtf8()
              + '\n');
        PrintNote(GetText("IDS_CLI_DRYRUN"));
        return kExitDone;
    }
    const TSetResult result = SendPrepared(engine, list, found, request, prepared, run);
    // The engine shuts down only after the send, and after any --verify follow-up.
    engine.Shutdown();
    return result.Exit;
}

} // namespace ipcam
