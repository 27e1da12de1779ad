#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

class QFile;
class QObject;

// The one place that knows the platform: fixed paths, path mapping and the
// executable's version information. Nothing else calls the operating system.
//
// The system names its files by fixed Windows paths on drive C:. On Windows
// they are used as they stand. Elsewhere a folder stands for drive C:, taken
// from the environment variable VERIXA_ROOT, or $HOME/.verixa/C when it is
// not set: "C:\Windows\Conf.ini" is then <root>/Windows/Conf.ini. Another
// drive letter X: stands for the folder X beside the root (<root>/../X).
// Each component of the path is matched without regard to case against what
// exists on disk, so "C:\Program Files\BRUMO\multiemp.db" and
// "C:\Program Files\Brumo\NFCe.csv" land in the same folder; components that
// do not exist yet keep the spelling given. Mapping never creates anything.
namespace Paths {

// Fixed paths of the system, in the users' Windows form.
extern const QString ConfIni;          // machine-wide settings file
extern const QString CompanyRegistry;  // SQLite company registry
extern const QString RegistrySettings; // settings beside the registry (its configuration password)
extern const QString NfceCsv;          // CSV export of the NFC-e listing
extern const QString NfceReport;       // audit report (PDF) of the NFC-e page
extern const QString NfceXmlFolder;    // folder offered by the NFC-e file dialog
extern const QString BrumoDataFolder;  // folder offered for back-office databases
extern const QString DatabaseFolder;   // folder offered for point-of-sale databases

// The folder that stands for drive C: off Windows (VERIXA_ROOT or
// $HOME/.verixa/C); "C:\" on Windows.
QString Root();

// The file-system path for a path in Windows form ("C:\..."). A path that is
// not in that form (a path the user's own system produced, such as a file
// dialog's answer) is returned unchanged.
QString Local(const QString& path);

// How the user's system names a path: the Windows form on Windows, the mapped
// path with the system's separators elsewhere; a byte of a name that is not
// valid text (see DecodeName) shows as \xNN. For messages and dialogs.
QString Display(const QString& path);

// The folder text with one trailing separator as the user's system writes it
// ("\" on Windows, "/" elsewhere). An empty text stays empty.
QString WithTrailingSeparator(const QString& folder);

// The folder part of a file path, with its trailing separator ("" when the
// path has no folder part).
QString FolderOf(const QString& filePath);

// True when the path (either form) names an existing file, or folder.
bool FileExists(const QString& path);
bool FolderExists(const QString& path);

// File names as text. Where the system names files by bytes, a name that is
// not valid UTF-8 (a file copied from a Windows share in its code page, say
// "caf\xE9.xml") keeps each byte from 0x80 up as one character U+DC80 +
// (byte - 0x80) (a lone surrogate, which no valid text holds), so that every
// name reads back to the same bytes: EncodeName(DecodeName(b)) == b. On
// Windows names are text already and these are plain conversions.
QString DecodeName(QByteArrayView bytes);
QByteArray EncodeName(const QString& name);

// The program's arguments after its name; where the system passes bytes,
// decoded by DecodeName, so that a file name in any bytes names its file.
// Needs the QCoreApplication.
QStringList Arguments(int argc, char** argv);

// One entry of a folder; `name` as DecodeName gives it.
struct FolderEntry {
    QString name;
    bool folder = false;  // a folder, or a link to one
};
// Every entry of a folder but "." and "..", in the order the system gives
// them, whatever bytes their names hold. Throws VerixaError
// "Não foi possível ler a pasta PATH: REASON" when the folder cannot be
// listed (missing, no permission, not a folder).
std::vector<FolderEntry> FolderEntries(const QString& folder);

// Reads the whole of `path` (any name FolderEntries gives) into `into`,
// which keeps its capacity from call to call. Only a regular file (or a link
// to one) is read: a FIFO, a device or a folder is refused without waiting
// for it and without reading from it. A file larger than maxBytes is not
// read whole: its size (or the bytes read so far, for a file that grew past
// the bound while it was read) is returned, and `into` holds nothing useful;
// otherwise -1, with every byte in `into`. Throws VerixaError "Cannot open
// file "PATH". REASON" or "Cannot read file "PATH". REASON".
qint64 ReadRegularFile(const QString& path, QByteArray& into, qint64 maxBytes);

// True when both paths name one existing file (also through links).
bool SameFile(const QString& a, const QString& b);

// The path of the running executable.
QString ExecutablePath();
// The folder of the running executable; also before the QCoreApplication
// exists. Empty where the system does not tell.
QString ExecutableFolder();

// Whether standard input is an interactive terminal.
bool StdinIsTerminal();
// One line of standard input without its line end; typed without echo when
// standard input is a terminal. nullopt at end of input.
std::optional<QString> ReadSecretLine();

// "1.0.1.1" -> "1011": the four numbers of a dotted version written one after
// the other. "1000" when the text is not four dot-separated numbers.
QString VersionDigits(const QString& dottedVersion);

}

// The executable's file version as four numbers written one after the other
// (file version 1.0.1.1 gives "1011"). Read from the version resource on
// Windows; where executables carry no version resource, the project version
// compiled into the program. "1000" when no version can be read.
QString FileVersionDigits(const QString& executablePath);

// How the program ends on a request from outside: SIGINT (Ctrl+C) and
// SIGTERM (logout, a service manager); on Windows the console's Ctrl+C,
// Ctrl+Break and close, logoff and shutdown events.
namespace Termination {

// From now on such a request writes `message` and a line end to standard
// error and ends the program at once with `exitCode`. Open database
// connections end with the process; the server rolls their transactions
// back.
void ExitOnSignal(const char* message, int exitCode);

// From now on such a request calls `interrupt` at once on a thread of its
// own (it may only do what is safe from any thread, such as cancelling a
// running statement), then `request` on `context`'s thread from its event
// loop. A second request ends the program at once with status 2.
void NotifyOnSignal(QObject* context, std::function<void()> interrupt, std::function<void()> request);

// Takes the requests back for the handling chosen above after a library
// installed handlers of its own (the database client does when it
// attaches). Does nothing before either of the two was called.
void Reclaim();

}
