#pragma once
// Runs blocking work (a library call, a socket exchange with waits) on a thread of its own
// while the calling thread's event loop keeps turning, so that a window repaints; returns the
// work's result.

#include <QEventLoop>
#include <QThread>

#include <functional>
#include <memory>

namespace ipcam {

template <typename T>
T WaitOffThread(std::function<T()> work)
{
    T result{};
    std::unique_ptr<QThread> thread(QThread::create([&result, &work] { result = work(); }));
    QEventLoop loop;
    QObject::connect(thread.get(), &QThread::finished, &loop, &QEventLoop::quit);
    thread->start();
    if (!thread->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    thread->wait();
    return result;
}

} // namespace ipcam
