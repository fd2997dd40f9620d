#pragma once
// The subcommands of ipcamfinder-cli. Each takes its own arguments (the command name first)
// and returns the exit code: 0 done, 1 failed, 2 usage error.

#include <QStringList>

namespace ipcam {

constexpr int kExitDone = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

int RunScan(const QStringList& arguments);
int RunSet(const QStringList& arguments);
int RunAdapters(const QStringList& arguments);
int RunUpgrade(const QStringList& arguments);
int RunCheckDdns(const QStringList& arguments);
int RunWifi(const QStringList& arguments);

} // namespace ipcam
