/*
 * Maps fixed Windows paths onto the running system's file system, reads folders and files whose
 * names may hold arbitrary bytes, and handles console input, version digits and outside requests
 * to end the program. Off Windows, the direct system calls on a named path take it through Local
 * and then EncodeName, while names read back from the system pass through DecodeName. Failures in
 * folder and file reading leave as VerixaError with the path as Display shows it. Termination
 * keeps its state in globals read by the handlers: ExitOnSignal or NotifyOnSignal fills them
 * before installing, and Reclaim merely installs again.
 */
#include "paths.h"

#include "verixaerror.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QMetaObject>
#include <QPointer>
#include <QStringDecoder>
#include <QStringList>

#include <algorithm>
#include <iterator>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#ifdef Q_OS_WIN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#ifdef _MSC_VER
#pragma comment(lib, "version.lib")
#endif
#include <io.h>
#else
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <csignal>
#include <termios.h>
#include <thread>
#include <unistd.h>
#endif

namespace Paths {

// These constants have external linkage because paths.h declares them extern above; a const at
// namespace scope would otherwise stay private to this file.
const QString ConfIni = QStringLiteral(u"C:\\Windows\\Conf.ini");
const QString CompanyRegistry = QStringLiteral(u"C:\\Program Files\\BRUMO\\multiemp.db");
const QString RegistrySettings = QStringLiteral(u"C:\\Program Files\\BRUMO\\Verixa.ini");
const QString NfceCsv = QStringLiteral(u"C:\\Program Files\\Brumo\\NFCe.csv");
const QString NfceReport = QStringLiteral(u"C:\\Program Files\\Brumo\\NFCe-auditoria.pdf");
const QString NfceXmlFolder = QStringLiteral(u"C:\\ZARUDOVEVUV\\XMLs");
const QString BrumoDataFolder = QStringLiteral(u"C:\\Program Files\\BRUMO\\dados\\");
const QString DatabaseFolder = QStringLiteral(u"C:\\ZARUDOVEVUV\\Database\\");

namespace {

// "X:\..." or "X:/..." (or just "X:").
bool isDrivePath(const QString& path)
{
    if (path.size() < 2 || path[1] != u':') return false;
    QChar letter = path[0];
    if (!((letter >= u'A' && letter <= u'Z') || (letter >= u'a' && letter <= u'z'))) return false;
    // "C:" and "C:\x" pass, but "C:x" does not, because the third character must be a separator.
    return path.size() == 2 || path[2] == u'\\' || path[2] == u'/';
}

#ifndef Q_OS_WIN
// The existing entry of `folder` whose name equals `name` without regard to
// case; the exact spelling wins when several differ only in case.
QString matchEntry(const QString& folder, const QString& name)
{
    QDir dir(folder);
    // With no folder to look in, the name passes as given; this is how components after the first
    // missing one keep their spelling.
    if (!dir.exists()) return name;
    if (QFileInfo::exists(dir.filePath(name))) return name;
    // Sorted by name, so that among several entries differing only in case the choice does not
    // depend on the order the disk gives.
    const QStringList entries =
        dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& entry : entries)
        if (entry.compare(name, Qt::CaseInsensitive) == 0) return entry;
    return name;
}
#endif

}

QString Root()
{
#ifdef Q_OS_WIN
    return QStringLiteral(u"C:\\");
#else
    QString root = qEnvironmentVariable("VERIXA_ROOT");
    if (root.isEmpty()) root = QDir::homePath() + QStringLiteral("/.verixa/C");
    // Cleaning drops a trailing slash, so Local can append "/" and a component without doubling
    // it.
    return QDir::cleanPath(root);
#endif
}

QString Local(const QString& path)
{
#ifdef Q_OS_WIN
    return path;
#else
    if (!isDrivePath(path)) return path;
    QString base = Root();
    QChar drive = path[0].toUpper();
    // With the root /srv/verixa/C, drive D: becomes /srv/verixa/C/../D, which cleans to
    // /srv/verixa/D.
    if (drive != u'C') base = QDir::cleanPath(base + QStringLiteral("/../") + drive);
    // Skipping the drive's two characters and the empty parts makes "C:\\a//b" and "C:\a\b" give
    // the same components.
    const QStringList parts = path.mid(2).split(QRegularExpression(QStringLiteral(R"([\\/])")), Qt::SkipEmptyParts);
    QString result = base;
    for (const QString& part : parts) {
        if (part == u'.') continue;
        if (part == QStringLiteral("..")) {
            // Goes back up by dropping the last component already resolved, so the components that
            // follow are matched in the parent folder.
            result = QFileInfo(result).path();
            continue;
        }
        // Each component is looked up in the folder resolved so far, so the parts must be handled
        // from left to right.
        result += u'/' + matchEntry(result, part);
    }
    bool trailing = path.endsWith(u'\\') || path.endsWith(u'/');
    // A trailing separator survives the mapping, but a bare "C:\" has no parts and gives the root
    // without one.
    if (trailing && !parts.isEmpty()) result += u'/';
    return result;
#endif
}

QString Display(const QString& path)
{
#ifdef Q_OS_WIN
    return QDir::toNativeSeparators(path);
#else
    const QString local = QDir::toNativeSeparators(Local(path));
    QString shown;
    shown.reserve(local.size());
    for (QChar c : local) {
        // The character U+DCE9 minus 0xDC00 is 0xE9 and is shown as \xE9.
        if (c.unicode() >= 0xDC80 && c.unicode() <= 0xDCFF)
            shown += QStringLiteral("\\x") + QString::number(c.unicode() - 0xDC00, 16).toUpper();
        else
            shown += c;
    }
    return shown;
#endif
}

#ifndef Q_OS_WIN
namespace {

QString errorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

}
#endif

QString DecodeName(QByteArrayView bytes)
{
#ifdef Q_OS_WIN
    return QString::fromUtf8(bytes);
#else
    // Most names are plain ASCII, which reads the same in every form.
    if (std::all_of(bytes.begin(), bytes.end(), [](char b) { return uchar(b) < 0x80; }))
        return QString::fromLatin1(bytes);
    // Stateless makes a sequence cut off at the end of the name count as an error, instead of
    // being held back for a next call.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(bytes);
    if (!utf8.hasError()) return text;
    // One invalid byte switches the whole name to the byte form: every byte from 0x80 up is then
    // escaped, including those that formed valid UTF-8. Byte 0xE9 becomes 0xDC00 + 0xE9 = U+DCE9.
    text.clear();
    text.reserve(bytes.size());
    for (char b : bytes) {
        const uchar u = uchar(b);
        text += u < 0x80 ? QChar(u) : QChar(char16_t(0xDC00 + u));
    }
    return text;
#endif
}

QByteArray EncodeName(const QString& name)
{
#ifdef Q_OS_WIN
    return name.toUtf8();
#else
    if (std::all_of(name.begin(), name.end(), [](QChar c) { return c.unicode() < 0x80; })) return name.toLatin1();
    bool escaped = false;
    for (QChar c : name)
        if (c.unicode() >= 0xDC80 && c.unicode() <= 0xDCFF) escaped = true;
    // A name without escape characters goes through Qt's own conversion; the loop below serves
    // names that DecodeName had to escape.
    if (!escaped) return QFile::encodeName(name);
    QByteArray bytes;
    bytes.reserve(name.size());
    for (QChar c : name) {
        const char16_t u = c.unicode();
        if (u >= 0xDC80 && u <= 0xDCFF) bytes += char(u - 0xDC00);
        else bytes += QString(c).toUtf8();
    }
    return bytes;
#endif
}

QStringList Arguments(int argc, char** argv)
{
#ifdef Q_OS_WIN
    Q_UNUSED(argc);
    Q_UNUSED(argv);
    return QCoreApplication::arguments().mid(1);
#else
    QStringList args;
    for (int i = 1; i < argc; ++i) args.append(DecodeName(QByteArray(argv[i])));
    return args;
#endif
}

std::vector<FolderEntry> FolderEntries(const QString& folder)
{
    // Builds the exception and leaves the throw to the caller, so each exit stays visible where it
    // happens.
    const auto refuse = [&](const QString& reason) {
        return VerixaError(QStringLiteral("Não foi possível ler a pasta %1: %2").arg(Display(folder), reason));
    };
    std::vector<FolderEntry> entries;
#ifdef Q_OS_WIN
    QDir dir(Local(folder));
    if (!dir.exists()) throw refuse(QStringLiteral("pasta não encontrada"));
    if (!dir.isReadable()) throw refuse(QStringLiteral("acesso negado"));
    const QFileInfoList infos =
        dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QFileInfo& info : infos) entries.push_back(FolderEntry{info.fileName(), info.isDir()});
#else
    const QByteArray native = EncodeName(Local(folder));
    DIR* dir = ::opendir(native.constData());
    if (!dir) throw refuse(errorText(errno));
    // The descriptor belongs to the open folder and is closed by closedir; it must not be closed
    // separately.
    const int fd = ::dirfd(dir);
    for (;;) {
        // readdir returns null both at the end and on an error, and only errno tells them apart,
        // so it is cleared before each call.
        errno = 0;
        const dirent* entry = ::readdir(dir);
        if (!entry) {
            // Kept before closedir, which may change errno.
            const int error = errno;
            ::closedir(dir);
            if (error != 0) throw refuse(errorText(error));
            break;
        }
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
        bool isFolder = entry->d_type == DT_DIR;
        // A link has to be followed to learn whether it leads to a folder, and some file systems
        // report no type at all. fstatat with flag 0 follows links; a link whose target is missing
        // fails there and is listed as not a folder.
        if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
            struct stat st {};
            isFolder = ::fstatat(fd, name, &st, 0) == 0 && S_ISDIR(st.st_mode);
        }
        entries.push_back(FolderEntry{DecodeName(QByteArrayView(name)), isFolder});
    }
#endif
    return entries;
}

qint64 ReadRegularFile(const QString& path, QByteArray& into, qint64 maxBytes)
{
    const auto refuse = [&](const char* what, const QString& reason) {
        return VerixaError(QStringLiteral("%1 \"%2\". %3").arg(QLatin1String(what), Display(path), reason));
    };
    const QString notRegular = QStringLiteral("Not a regular file");
    // The size the file has now and one byte more, so that one read gets it
    // all; a read that comes back short of the buffer met the end. A file
    // that grew meanwhile fills the buffer and is read on to its new end, up
    // to the bound.
    const auto prepare = [&](qint64 size) {
        // For a file of 100 bytes the buffer is 101, so a read that returns 100 is short and
        // proves the end without a second read.
        const qsizetype want = qsizetype(std::max<qint64>(0, size)) + 1;
        // Reserving at least 8192 bytes spares a new allocation for each slightly larger small
        // file when the caller reuses the buffer.
        if (into.capacity() < want) into.reserve(std::max<qsizetype>(want, 8192));
        into.resize(want);
    };
    const auto grow = [&](qsizetype got) {
        // Returns false once more than maxBytes have been read. With maxBytes 1000 and a file that
        // reported 600 bytes, the buffer starts at 601; when that is full it grows to min(1202,
        // 1001) = 1001, and filling that too ends the read. A file of exactly 1000 bytes still
        // leaves one byte free and is accepted.
        if (got < into.size()) return true;
        if (got > maxBytes) return false;
        into.resize(qsizetype(std::min<qint64>(qint64(into.size()) * 2, maxBytes + 1)));
        return true;
    };
#ifdef Q_OS_WIN
    if (QFileInfo(path).exists() && !QFileInfo(path).isFile()) throw refuse("Cannot open file", notRegular);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) throw refuse("Cannot open file", file.errorString());
    if (file.size() > maxBytes) return file.size();
    prepare(file.size());
    qsizetype got = 0;
    for (;;) {
        if (!grow(got)) return got;
        const qint64 n = file.read(into.data() + got, into.size() - got);
        if (n < 0) throw refuse("Cannot read file", file.errorString());
        if (n == 0) break;
        got += qsizetype(n);
    }
#else
    // Opened without waiting (a FIFO would wait for a writer), then checked
    // on the open file itself, so that nothing can be swapped in between.
    // Reading a regular file ignores the no-wait mode.
    const QByteArray native = EncodeName(Local(path));
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) throw refuse("Cannot open file", errorText(errno));
    struct stat st {};
    // From here on, each way out has to close the descriptor itself, before the throw or return.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        throw refuse("Cannot open file", notRegular);
    }
    // Refused before the buffer is touched, so `into` still holds whatever the previous call left
    // in it.
    if (st.st_size > maxBytes) {
        ::close(fd);
        return st.st_size;
    }
    prepare(st.st_size);
    qsizetype got = 0;
    for (;;) {
        if (!grow(got)) {
            ::close(fd);
            return got;
        }
        const qsizetype room = into.size() - got;
        const ssize_t n = ::read(fd, into.data() + got, std::size_t(room));
        if (n < 0) {
            // A signal interrupted the read before it delivered anything; `got` is unchanged, so
            // the same read is repeated.
            if (errno == EINTR) continue;
            const int error = errno;
            ::close(fd);
            throw refuse("Cannot read file", errorText(error));
        }
        got += qsizetype(n);
        // A regular file reads short only at its end.
        if (n < room) break;
    }
    ::close(fd);
#endif
    // Cuts off the spare byte and any unused growth. An empty file ends here with an empty buffer
    // and returns -1 like any other complete read.
    into.resize(got);
    return -1;
}

bool SameFile(const QString& a, const QString& b)
{
#ifdef Q_OS_WIN
    const QString ca = QFileInfo(a).canonicalFilePath(), cb = QFileInfo(b).canonicalFilePath();
    // A path that does not exist has an empty canonical form; without this test two missing files
    // would compare as the same.
    return !ca.isEmpty() && ca.compare(cb, Qt::CaseInsensitive) == 0;
#else
    struct stat sa {}, sb {};
    if (::stat(EncodeName(Local(a)).constData(), &sa) != 0) return false;
    if (::stat(EncodeName(Local(b)).constData(), &sb) != 0) return false;
    // Inode numbers are unique only within one device, so both must match.
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
#endif
}

QString WithTrailingSeparator(const QString& folder)
{
    // Without this, an empty text would turn into a lone separator, which names the root folder.
    if (folder.isEmpty()) return folder;
    QString native = QDir::toNativeSeparators(folder);
    const QChar sep = QDir::separator();
    if (!native.endsWith(sep)) native += sep;
    return native;
}

QString FolderOf(const QString& filePath)
{
    // Either separator counts on every system, since paths in Windows form are also handled
    // elsewhere.
    qsizetype cut = std::max(filePath.lastIndexOf(u'/'), filePath.lastIndexOf(u'\\'));
#ifdef Q_OS_WIN
    // With no separator present, only a bare "C:" passes isDrivePath; it yields "C:\".
    if (cut < 0 && isDrivePath(filePath)) cut = 1;
#endif
    if (cut < 0) return QString();
    return WithTrailingSeparator(filePath.left(cut + 1));
}

bool FileExists(const QString& path)
{
    QFileInfo info(Local(path));
    return info.exists() && info.isFile();
}

bool FolderExists(const QString& path)
{
    if (path.isEmpty()) return false;
    return QFileInfo(Local(path)).isDir();
}

QString ExecutablePath()
{
    return QCoreApplication::applicationFilePath();
}

QString ExecutableFolder()
{
#ifdef Q_OS_WIN
    wchar_t buffer[32768];
    const DWORD n = GetModuleFileNameW(nullptr, buffer, DWORD(std::size(buffer)));
    // A path that does not fit is cut and the buffer size returned, so a full buffer counts as
    // unknown.
    if (n == 0 || n >= std::size(buffer)) return QString();
    return QFileInfo(QString::fromWCharArray(buffer, int(n))).absolutePath();
#else
    char buffer[4096];
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer);
    // readlink cuts a long target without an error and writes no terminating zero; a full buffer
    // is therefore refused, and the length is passed on explicitly.
    if (n <= 0 || std::size_t(n) >= sizeof buffer) return QString();
    return QFileInfo(DecodeName(QByteArrayView(buffer, n))).absolutePath();
#endif
}

QString VersionDigits(const QString& dottedVersion)
{
    const QStringList parts = dottedVersion.trimmed().split(u'.');
    if (parts.size() != 4) return QStringLiteral("1000");
    QString digits;
    for (const QString& part : parts) {
        bool ok = false;
        uint number = part.toUInt(&ok);
        if (!ok || part.isEmpty() || number > 0xFFFF) return QStringLiteral("1000");
        digits += QString::number(number);
    }
    return digits;
}

}

QString FileVersionDigits(const QString& executablePath)
{
#ifdef Q_OS_WIN
    const std::wstring path = QDir::toNativeSeparators(executablePath).toStdWString();
    DWORD handle = 0;
    DWORD size = GetFileVersionInfoSizeW(path.c_str(), &handle);
    if (size == 0) return QStringLiteral("1000");
    std::vector<char> block(size);
    if (!GetFileVersionInfoW(path.c_str(), 0, size, block.data())) return QStringLiteral("1000");
    // Will point into `block`, which must outlive its use.
    VS_FIXEDFILEINFO* info = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&info), &length) || !info ||
        length < sizeof(VS_FIXEDFILEINFO))
        return QStringLiteral("1000");
    return QString::number(HIWORD(info->dwFileVersionMS)) + QString::number(LOWORD(info->dwFileVersionMS)) +
           QString::number(HIWORD(info->dwFileVersionLS)) + QString::number(LOWORD(info->dwFileVersionLS));
#else
    // Executables here carry no version resource: the version is the one the
    // project compiled in, provided the executable is there to be versioned.
    if (!QFileInfo(executablePath).isFile()) return QStringLiteral("1000");
#ifdef VERIXA_VERSION
    return Paths::VersionDigits(QStringLiteral(VERIXA_VERSION));
#else
    return QStringLiteral("1000");
#endif
#endif
}

namespace Paths {

bool StdinIsTerminal()
{
#ifdef Q_OS_WIN
    return _isatty(_fileno(stdin)) != 0;
#else
    return isatty(STDIN_FILENO) != 0;
#endif
}

std::optional<QString> ReadSecretLine()
{
    const bool hide = StdinIsTerminal();
#ifdef Q_OS_WIN
    HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
    DWORD mode = 0;
    const bool restore = hide && GetConsoleMode(in, &mode)
        && SetConsoleMode(in, mode & ~DWORD(ENABLE_ECHO_INPUT));
#else
    termios old{};
    const bool restore = hide && tcgetattr(STDIN_FILENO, &old) == 0;
    if (restore) {
        termios quiet = old;
        // Only the echo is switched off; the terminal's line editing, such as backspace, keeps
        // working.
        quiet.c_lflag &= ~tcflag_t(ECHO);
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
#endif
    std::string line;
    // A last line without a line end still succeeds, and an empty line gives an empty text; only
    // end of input with nothing read fails.
    const bool ok = bool(std::getline(std::cin, line));
#ifdef Q_OS_WIN
    if (restore) SetConsoleMode(in, mode);
#else
    // Restored before any return, or the terminal would stay without echo after the program ends.
    if (restore) tcsetattr(STDIN_FILENO, TCSAFLUSH, &old);
#endif
    // The user's Enter was not echoed either, so the line is ended here, on standard error to keep
    // standard output free of it.
    if (hide) std::cerr << std::endl;
    if (!ok) return std::nullopt;
    // Input piped with CRLF line ends leaves the carriage return, because getline removes just the
    // line feed.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return QString::fromUtf8(line.data(), qsizetype(line.size()));
}

}

namespace Termination {

namespace {

enum Mode { None, Exit, Notify };
volatile std::sig_atomic_t mode = None;
// Holds the caller's pointer, not a copy, so the text must live as long as the handler may run; a
// string literal does.
const char* exitMessage = "";
// Read by the console handler's thread on Windows; lock-free, so also safe in
// a signal handler.
std::atomic<int> exitStatus{2};
std::function<void()> onInterrupt;
std::function<void()> onRequest;
// Becomes null when the object is destroyed, and a later request then skips the queued call.
QPointer<QObject> requestContext;

// Runs on a thread of its own for each request: the interrupt at once, the
// request by the context's event loop.
void deliver(int count)
{
    // The second request does not wait for the first to finish: stdio buffers are flushed and the
    // process ends without running destructors.
    if (count > 1) {
        std::fflush(nullptr);
        std::_Exit(2);
    }
    // Goes first because the context's thread may be busy with the very work this cancels, and it
    // takes up the queued request only once back in its event loop.
    if (onInterrupt) onInterrupt();
    if (QObject* context = requestContext.data())
        QMetaObject::invokeMethod(context, [] { if (onRequest) onRequest(); }, Qt::QueuedConnection);
}

#ifdef Q_OS_WIN
BOOL WINAPI consoleHandler(DWORD)
{
    if (mode == Exit) {
        std::fputs(exitMessage, stderr);
        std::fputs("\n", stderr);
        std::fflush(stderr);
        ExitProcess(UINT(exitStatus.load()));
    }
    // Atomic because Windows runs the handler on a new thread for each event.
    static std::atomic<int> count{0};
    deliver(++count);
    // Windows ends the process when the handler returns from a close,
    // logoff or shutdown event: leave the window time to close.
    Sleep(5000);
    return TRUE;
}
#else
// Read end first, write end second; -1 until the first NotifyOnSignal creates them, and then kept
// for the life of the process.
int notifyPipe[2] = {-1, -1};

void signalHandler(int)
{
    // Uses write and _exit, which may be called from a signal handler; stdio might be interrupted
    // while holding its own lock.
    if (mode == Exit) {
        const size_t length = std::strlen(exitMessage);
        ssize_t ignored = ::write(STDERR_FILENO, exitMessage, length);
        ignored = ::write(STDERR_FILENO, "\n", 1);
        (void)ignored;
        ::_exit(exitStatus.load());
    }
    // The handler can run between a system call and the check of its errno, so the interrupted
    // code must find the value unchanged.
    const int saved = errno;
    const char byte = 1;
    ssize_t ignored = ::write(notifyPipe[1], &byte, 1);
    (void)ignored;
    errno = saved;
}
#endif

void install()
{
#ifdef Q_OS_WIN
    SetConsoleCtrlHandler(consoleHandler, TRUE);
#else
    struct sigaction action {};
    action.sa_handler = signalHandler;
    sigemptyset(&action.sa_mask);
    // Restartable system calls interrupted by the signal resume instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
#endif
}

}

void ExitOnSignal(const char* message, int exitCode)
{
    // Message and status are stored before the mode, because the handler uses them as soon as it
    // sees Exit.
    exitMessage = message;
    exitStatus = exitCode;
    mode = Exit;
    install();
}

void NotifyOnSignal(QObject* context, std::function<void()> interrupt, std::function<void()> request)
{
    onInterrupt = std::move(interrupt);
    onRequest = std::move(request);
    requestContext = context;
#ifndef Q_OS_WIN
    // The pipe and its thread are made once; later calls replace the callbacks and context. If the
    // pipe cannot be made, mode and handlers stay as they were.
    if (notifyPipe[0] < 0) {
        if (::pipe(notifyPipe) != 0) return;
        // Programs started from this one do not inherit the pipe. The write end is also made
        // non-blocking, so the handler cannot hang on a full pipe, while the read end blocks and
        // lets the thread sleep.
        for (int fd : notifyPipe) ::fcntl(fd, F_SETFD, FD_CLOEXEC);
        ::fcntl(notifyPipe[1], F_SETFL, ::fcntl(notifyPipe[1], F_GETFL) | O_NONBLOCK);
        // The handler only writes a byte; this thread does the rest.
        std::thread([] {
            // Lives as long as the thread, so requests keep counting across later NotifyOnSignal
            // calls.
            int count = 0;
            char byte;
            for (;;) {
                const ssize_t n = ::read(notifyPipe[0], &byte, 1);
                if (n == 1) deliver(++count);
                else if (n < 0 && errno == EINTR) continue;
                else return;
            }
        }).detach();
    }
#endif
    mode = Notify;
    install();
}

void Reclaim()
{
    // The callbacks, message and mode are still in place, so installing the handler again is
    // enough.
    if (mode != None) install();
}

}
