#pragma once
// The settings file "option.ini": a per-user copy, which is read and written, and an optional
// copy beside the program, which is only read. A per-user value overrides the program folder's,
// which overrides the built-in default.

#include <QString>

#include <string_view>

namespace ipcam {

class TOptionFile {
public:
    // The program's settings file, "option.ini".
    TOptionFile();
    // The file of that name beside the program (when it exists now) and in the per-user
    // configuration folder ($XDG_CONFIG_HOME/ipcamfinder/ on Linux, ipcamfinder\ in the roaming
    // application-data folder on Windows), which is made when missing; the program's folder
    // serves when there is no configuration folder.
    explicit TOptionFile(const QString& fileName);
    // The same with both folders given.
    TOptionFile(const QString& fileName, const QString& programDir, const QString& userDir);

    // The value, read afresh from the files; `fallback` when neither copy has it. Nothing is
    // expanded.
    QString ReadString(std::string_view section, std::string_view key, const QString& fallback) const;
    // Writes the per-user copy only. False when it cannot be written.
    bool WriteString(std::string_view section, std::string_view key, const QString& value);

    // Section "Global": the language code, and the built-in defaults that are credentials or
    // service addresses.
    QString Lan() const;
    QString DefaultUser() const;       // "admin"
    QString DefaultPassword() const;   // the device families' default password
    QString DdnsHostLabel() const;     // first host label of the DDNS server
    QString DdnsDomainSuffix() const;  // domain suffix of outer addresses, beginning with "."
    // Whether the search also finds ONVIF devices ("Onvif", 0 or 1; off by default).
    bool Onvif() const;
    bool SetOnvif(bool on);

    QString DefaultIniPath() const { return FDefaultIni; } // empty: no copy beside the program
    QString UserIniPath() const { return FUserIni; }

    // The per-user folder the program uses for its settings.
    static QString UserConfigDir();

private:
    QString FDefaultIni;
    QString FUserIni;
};

} // namespace ipcam
