// The answers read from outside over HTTP: the camera series' CGI pages (both pickers, the
// Wi-Fi settings, the scan result, the factory parameters, the status pages) and the DDNS
// server's answers to the remote-access check. The input is cut at its first zero byte into a
// first and a second answer; the DDNS check also takes its outer address from the second.

#include "cgi/cgi_answers.h"
#include "config/remote_check.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

void Check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

void Pickers(std::string_view answer)
{
    for (const char* name : {"var wifi_key1", "var wifi_key1_bits", "ip", "port", "sys_ver", "var", "=", ";", ""}) {
        const std::string var = ipcam::VarValue(answer, name);
        Check(var.find('"') == std::string::npos && var.find('\'') == std::string::npos);
        Check(var.size() <= answer.size());
        const std::string status = ipcam::StatusValue(answer, name);
        Check(status.find('\r') == std::string::npos && status.size() <= answer.size());
    }
}

void CameraPages(std::string_view answer)
{
    (void)ipcam::ReadWifiSettings(answer);
    const ipcam::FactoryParams factory = ipcam::ReadFactoryParams({}, true, answer);
    Check(static_cast<int>(factory.Status) >= 0 && static_cast<int>(factory.Status) <= 6);
    if (const auto list = ipcam::ReadWifiScan(answer)) {
        Check(list->size() <= static_cast<std::size_t>(ipcam::kMaxAccessPoints));
        for (const ipcam::TWifiListEntry& e : *list)
            Check(e.Text == e.Record.Ssid + "(" + e.Record.Dbm0 + ")");
    }
    Check(ipcam::StatusPageVersion(answer).size() <= answer.size());
    (void)ipcam::BaseHost(answer);
    Check(ipcam::FactoryMac(answer).size() <= answer.size() * 3 / 2 + 1);
    ipcam::TDevInfo record;
    ipcam::FillFromParams(record, answer, "admin", "");
    ipcam::FillFromStatus(record, answer);
    Check(record.DevType == ipcam::DeviceFamily::dfT352);
}

void DdnsAnswers(std::string_view first, std::string_view second, bool moi)
{
    ipcam::TDevInfo device;
    device.DevType = moi ? ipcam::DeviceFamily::dfMOI : ipcam::DeviceFamily::dfT352;
    device.DdnsUser = std::string(second.substr(0, 16));
    device.DdnsPassword = std::string(first.substr(0, 16));
    for (const std::string& outer : {std::string("http://cam.d.example"), "http://" + std::string(second)}) {
        ipcam::TRemoteCheck check(device, outer);
        ipcam::TRemoteStep step = check.Start();
        int requests = 0;
        while (step.Request) {
            Check(++requests <= 2);
            for (const char c : step.Request->Base.substr(7)) // after "http://"
                Check(c != '/' && c != '?' && c != '#' && c != '@' && c != ' ');
            step = check.Answer(requests == 1 || !moi, requests == 1 ? first : second);
        }
        Check(step.Message != ipcam::RemoteMessage::None || outer.find('.') == std::string::npos);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t zero = input.find('\0');
    const std::string_view first = input.substr(0, zero);
    const std::string_view second = zero == std::string_view::npos ? std::string_view() : input.substr(zero + 1);
    Pickers(input);
    CameraPages(first);
    DdnsAnswers(first, second, size > 0 && (data[size - 1] & 1) != 0);
    return 0;
}
