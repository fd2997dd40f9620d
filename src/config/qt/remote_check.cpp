/*
 * Drives the TRemoteCheck state machine over HTTP. Each step's request is fetched and its answer
 * fed back until a step carries no request; that step is the outcome. TRemoteCheckRun uses
 * asynchronous fetches, and CheckRemoteAccess uses blocking ones.
 */
#include "config/qt/remote_check.h"

#include "config/qt/http_get.h"
#include "ui/lang/qt/lang_runtime.h"
#include "util/qt/device_text.h"

#include <QEventLoop>

namespace ipcam {

TRemoteCheckRun::TRemoteCheckRun(const TDevInfo& device, const std::string& outerAddress, TDdnsService service,
                                 QObject* parent)
    : QObject(parent), FCheck(device, outerAddress, std::move(service))
{
}

void TRemoteCheckRun::Start()
{
    const TRemoteStep first = FCheck.Start();
    if (first.Request) {
        Run(first);
        return;
    }
    // A first step that already ends the check is emitted through a queued call, so Finished
    // follows Start's return.
    QMetaObject::invokeMethod(this, [this, first] { emit Finished(first); }, Qt::QueuedConnection);
}

void TRemoteCheckRun::Run(const TRemoteStep& step)
{
    if (!step.Request) {
        emit Finished(step);
        return;
    }
    // With this object as context, a destroyed run gets no callback.
    HttpGetAsync(*step.Request, this,
                 [this](const THttpText& answer) { Run(FCheck.Answer(answer.Ok, answer.Text.toStdString())); });
}

TRemoteStep CheckRemoteAccess(const TDevInfo& device, const std::string& outerAddress, const TDdnsService& service)
{
    TRemoteCheck check(device, outerAddress, service);
    TRemoteStep step = check.Start();
    while (step.Request) {
        const THttpText answer = HttpGet(*step.Request);
        step = check.Answer(answer.Ok, answer.Text.toStdString());
    }
    return step;
}

QString RemoteCheckText(const TRemoteStep& outcome)
{
    const std::string_view key = RemoteMessageKey(outcome.Message);
    if (key.empty())
        return {};
    return GetText(key) + DeviceText(outcome.Detail);
}

} // namespace ipcam
