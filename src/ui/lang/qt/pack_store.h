#pragma once
// The language packs carried inside the program, and the run-time folder they are written to
// while it runs.
//
// Each running copy writes its packs into a folder of its own, below a per-user folder that
// no other user can write, and deletes that folder when it ends; so a second running copy
// keeps all its texts when the first one exits. A lock file inside each folder tells a live
// copy's folder from one left by a copy that crashed, which a later start removes.

#include <QByteArray>
#include <QString>

#include <memory>
#include <string_view>

class QLockFile;

namespace ipcam {

// The embedded pack of a language code, as stored (in its code page); empty when there is none.
QByteArray EmbeddedPack(std::string_view code);

// The per-user folder below which the run-time pack folders are made: on Linux
// $XDG_RUNTIME_DIR/ipcamfinder/, else <temporary folder>/ipcamfinder-<user id>/, created
// private (0700); on Windows <the user's temporary folder>\ipcamfinder\. A folder that is not a
// real folder owned by this user, or that others may enter, is not used; the result is then
// empty.
QString PackBaseDir();

// The program file's name ("ipcamfinder", "ipcamfinder-cli").
QString ProgramFileName();

// One running copy's pack folder: made fresh below a base folder and filled with the eight
// packs; deleted with everything in it when the object goes.
class TPackFolder {
public:
    // An empty base makes the folder directly in the temporary folder, with a random name.
    TPackFolder(const QString& base, const QString& programFileName);
    ~TPackFolder();
    TPackFolder(const TPackFolder&) = delete;
    TPackFolder& operator=(const TPackFolder&) = delete;

    // The folder, ending in "/"; empty when none could be made.
    QString Path() const { return FPath; }
    // How many of the eight packs were written (a failed write is skipped).
    int PacksWritten() const { return FPacksWritten; }

private:
    QString FPath;
    std::unique_ptr<QLockFile> FLock;
    int FPacksWritten = 0;
};

// Removes the pack folders below `base` that copies of the program left when they ended
// without cleaning up (their lock is no longer held by a live process). Folders of live copies
// and folders without a lock file are left alone.
void RemoveStalePackFolders(const QString& base, const QString& programFileName);

// The holder of the language packs: made first when the program starts, freed last. Making it
// removes stale folders, writes the packs into this copy's folder, makes that folder the
// current LangDir and sets the current language to English; freeing it deletes the folder.
class TfrmStrRes {
public:
    TfrmStrRes();
    // Below another base folder (tests).
    explicit TfrmStrRes(const QString& base);
    ~TfrmStrRes();
    TfrmStrRes(const TfrmStrRes&) = delete;
    TfrmStrRes& operator=(const TfrmStrRes&) = delete;

    QString LangDir() const;

private:
    std::unique_ptr<TPackFolder> FFolder;
};

} // namespace ipcam
