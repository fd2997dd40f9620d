/*
 * Runs the CTP device upgrade as three phases in order, each on a fresh TSocketThread connection.
 * The control phase checks the package, logs in and tells the device to leave its mode; the
 * transfer phase sends a greeting and then every package entry; the restart check makes reconnect
 * attempts. TUpgradeRun holds the request, timings, cancel token and progress callback by
 * reference for the length of one Run. Each phase returns a result only when it ends the upgrade,
 * so the first failure stops the chain. FTotal is set from the package walk in the control phase
 * and is the total in every later progress report. ThrottledProgress wraps a callback so that a
 * worker thread reports at a bounded rate.
 */
#include "upgrade/qt/upgrade_by_socket.h"

#include "upgrade/qt/md5.h"
#include "upgrade/qt/package_file.h"
#include "upgrade/qt/socket_thread.h"
#include "upgrade/transfer_messages.h"

#include <QElapsedTimer>

#include <memory>

namespace ipcam {

namespace {

// Maps the package walk's fault to a transfer code. A cut entry is PackageCut, and a too-long name
// or command is TooLong. Every other fault, and any value outside the listed ones, is BadPackage.
TransferResult FaultCode(PackageFault fault)
{
    switch (fault) {
    case PackageFault::None: return TransferResult::Ok;
    case PackageFault::EntryCut: return TransferResult::PackageCut;
    case PackageFault::NameTooLong:
    case PackageFault::CommandTooLong: return TransferResult::TooLong;
    case PackageFault::ShortHeader:
    case PackageFault::BadMagic:
    case PackageFault::NegativeCount:
    case PackageFault::NegativeLength: break;
    }
    return TransferResult::BadPackage;
}

// Holds references to the caller's arguments, so it must not outlive the UpgradeBySocket call that
// builds it.
class TUpgradeRun {
public:
    TUpgradeRun(const TSocketUpgradeRequest& request, const TTransferTimings& timings, const TCancelToken& cancel,
                const TProgressHandler& progress)
        : FRequest(request), FTimings(timings), FCancel(cancel), FProgress(progress)
    {
    }

    TSocketUpgradeResult Run()
    {
        // Each phase returns nullopt to let the next one run. RestartCheck always returns a value,
        // so the dereference always has one.
        std::optional<TSocketUpgradeResult> ended = ControlPhase();
        if (!ended)
            ended = TransferPhase();
        if (!ended)
            ended = RestartCheck();
        return *ended;
    }

private:
    std::optional<TSocketUpgradeResult> ControlPhase()
    {
        Report(UpgradePhase::Control, 0);
        // The socket is made before any file work, so a failure to get one is reported first, as a
        // socket error.
        TSocketThread control(FRequest.Address, FRequest.Port, FTimings, FCancel);
        if (control.Opened() != TransferResult::Ok)
            return Fail(UpgradePhase::Control, control.Opened(), ControlReasonKey(ControlStep::Socket));
        if (!TSocketThread::CheckPackage(FRequest.PackagePath))
            return Fail(UpgradePhase::Control, TransferResult::BadPackage, ControlReasonKey(ControlStep::Package));
        // The whole package, and the login, are checked before the device hears anything: a
        // device that has left its mode must not be left waiting for a package that cannot come.
        const std::optional<TPackageSummary> summary = WalkPackageFile(FRequest.PackagePath);
        if (!summary)
            return Fail(UpgradePhase::Control, TransferResult::BadPackage, ControlReasonKey(ControlStep::Package));
        if (!summary->Ok())
            return Fail(UpgradePhase::Control, FaultCode(summary->Fault), PackageFaultKey(summary->Fault));
        // FTotal is 0 until here, so the first Control report carries a total of 0.
        FTotal = summary->PackageBytes;
        const std::string user = FRequest.User.toStdString();
        const std::string password = FRequest.Password.toStdString();
        // The login message is built only to see whether it fits; no value means the user or
        // password is too long.
        if (!LoginMessage(user, password))
            return Fail(UpgradePhase::Control, TransferResult::TooLong, "IDS_LOGINTOOLONG");

        if (const TransferResult r = control.Connect(); r != TransferResult::Ok)
            return Fail(UpgradePhase::Control, r, ControlReasonKey(ControlStep::Connect));
        if (const TransferResult r = control.Login(user, password); r != TransferResult::Ok)
            return Fail(UpgradePhase::Control, r, ControlReasonKey(ControlStep::Login));
        // Once LeaveMode succeeds the device waits for the package, which is why every check above
        // comes first.
        if (const TransferResult r = control.LeaveMode(); r != TransferResult::Ok)
            return Fail(UpgradePhase::Control, r, ControlReasonKey(ControlStep::LeaveMode));
        if (const TransferResult r = control.CloseSocket(); r != TransferResult::Ok)
            return Fail(UpgradePhase::Control, r, ControlReasonKey(ControlStep::Close));
        return std::nullopt;
    }

    std::optional<TSocketUpgradeResult> TransferPhase()
    {
        Report(UpgradePhase::Transfer, 0);
        TFileSource package(FRequest.PackagePath);
        TMd5Digest digest;
        TPackageReader reader(package, digest);
        const std::optional<std::int32_t> count = reader.ReadHeader();
        // A header that cannot be read is reported as PackageCut, with no reason key.
        if (!count)
            return Fail(UpgradePhase::Transfer, TransferResult::PackageCut, {});
        // This first Transfer report counts the header's bytes as sent, since Position is already
        // past them.
        Report(UpgradePhase::Transfer, reader.Position());
        // Pause returns false on a cancel; at that point nothing has been sent on a transfer
        // connection yet.
        if (!FCancel.Pause(FTimings.BeforeTransferMs))
            return Fail(UpgradePhase::Transfer, TransferResult::Cancelled, {});

        TransferResult r = TransferResult::Ok;
        {
            // The block scopes the connection, so it is destroyed before the result is judged and
            // before the restart check opens its own.
            TSocketThread link(FRequest.Address, FRequest.Port, FTimings, FCancel);
            if (link.Opened() != TransferResult::Ok)
                return Fail(UpgradePhase::Transfer, link.Opened(), ControlReasonKey(ControlStep::Socket));
            r = link.Connect();
            if (r == TransferResult::Ok) {
                link.SetMessage(GreetingMessage());
                r = link.SendMessage().Result;
            }
            std::int32_t remaining = *count;
            // SendEntry calls this with the bytes sent so far, so progress moves within an entry
            // as well as between entries.
            const auto sent = [&](std::uint64_t through) { Report(UpgradePhase::Transfer, through); };
            // Each successful entry lowers remaining; the first non-Ok result stops the loop with
            // that code.
            while (r == TransferResult::Ok && remaining > 0) {
                r = link.SendEntry(reader, sent);
                if (r == TransferResult::Ok)
                    --remaining;
            }
            // Only a negative count reaches here with Ok. For example, a count of -3 skips the
            // loop entirely and ends as BadPackage.
            if (r == TransferResult::Ok && remaining != 0)
                r = TransferResult::BadPackage; // a negative count
            // The close and the after-transfer pause run whatever r is, so the device gets its
            // pause even after a failure; their results are not used.
            link.CloseSocket();
            FCancel.Pause(FTimings.AfterTransferMs);
        }
        // A cancel during the after-transfer pause turns a successful transfer into Cancelled.
        if (r == TransferResult::Ok && FCancel.Cancelled())
            r = TransferResult::Cancelled; // the device took the package, but it is not known to be back
        if (r != TransferResult::Ok)
            return Fail(UpgradePhase::Transfer, r, {});
        return std::nullopt;
    }

    TSocketUpgradeResult RestartCheck()
    {
        Report(UpgradePhase::Restart, FTotal);
        if (!FCancel.Pause(FTimings.BeforeRestartCheckMs))
            return Fail(UpgradePhase::Restart, TransferResult::Cancelled, {});
        bool back = false;
        // ConnectFailed stands when RestartAttempts is 0 or less and the loop never runs.
        TransferResult r = TransferResult::ConnectFailed;
        {
            TSocketThread check(FRequest.Address, FRequest.Port, FTimings, FCancel);
            if (check.Opened() != TransferResult::Ok)
                return Fail(UpgradePhase::Restart, check.Opened(), ControlReasonKey(ControlStep::Socket));
            for (int attempt = 0; attempt < FTimings.RestartAttempts; ++attempt) {
                // The first attempt is made at once, and each later one waits for the pause first.
                // A cancel during that pause ends the loop with the last attempt's result.
                if (attempt > 0 && !FCancel.Pause(FTimings.BetweenRestartAttemptsMs))
                    break;
                r = check.Connect();
                // Cancelled ends the attempts at once; any other failure tries again until the
                // attempts run out.
                if (r == TransferResult::Ok || r == TransferResult::Cancelled)
                    break;
            }
            back = r == TransferResult::Ok;
            check.CloseSocket();
            FCancel.Pause(FTimings.AfterRestartCheckMs);
        }
        if (back) {
            TSocketUpgradeResult result;
            result.Ok = true;
            result.Phase = UpgradePhase::Restart;
            return result;
        }
        // A cancel at any point of the check reports Cancelled rather than the connect code, even
        // one that came after the last failed attempt.
        return Fail(UpgradePhase::Restart, FCancel.Cancelled() ? TransferResult::Cancelled : r, {});
    }

    // A cancelled result carries no reason key, so FailureDetailKey shows the cancel message for
    // it.
    TSocketUpgradeResult Fail(UpgradePhase phase, TransferResult code, std::string_view reasonKey) const
    {
        TSocketUpgradeResult result;
        result.Phase = phase;
        result.Code = code;
        result.Cancelled = code == TransferResult::Cancelled;
        if (!result.Cancelled)
            result.ReasonKey = std::string(reasonKey);
        return result;
    }

    void Report(UpgradePhase phase, std::uint64_t sent) const
    {
        // Every report carries FTotal as its total.
        if (FProgress)
            FProgress(TUpgradeProgress{phase, sent, FTotal});
    }

    const TSocketUpgradeRequest& FRequest;
    const TTransferTimings& FTimings;
    const TCancelToken& FCancel;
    const TProgressHandler& FProgress;
    std::uint64_t FTotal = 0;
};

} // namespace

TSocketUpgradeResult UpgradeBySocket(const TSocketUpgradeRequest& request, const TTransferTimings& timings,
                                     const TCancelToken& cancel, const TProgressHandler& progress)
{
    return TUpgradeRun(request, timings, cancel, progress).Run();
}

// The shared state lets every copy of the returned std::function throttle together. A report
// passes on the first call, when the phase changed, once intervalMs has passed, or when Sent
// reaches Total. For example, with 100 ms, calls at 0, 40 and 120 ms in one phase pass the first
// and third. Reports with Total 0 always pass.
TProgressHandler ThrottledProgress(TProgressHandler report, int intervalMs)
{
    struct TState {
        QElapsedTimer SinceReport;
        std::optional<UpgradePhase> LastPhase;
    };
    auto state = std::make_shared<TState>();
    return [report = std::move(report), intervalMs, state](const TUpgradeProgress& p) {
        const bool phaseChanged = state->LastPhase != p.Phase;
        if (!phaseChanged && state->SinceReport.isValid() && state->SinceReport.elapsed() < intervalMs && p.Sent < p.Total)
            return;
        state->LastPhase = p.Phase;
        state->SinceReport.restart();
        if (report)
            report(p);
    };
}

} // namespace ipcam
