#include "inifile.h"

#include "cp1252.h"
#include "paths.h"
#include "verixaerror.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSaveFile>
#include <QThread>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QStringList>

namespace {

// How long a writer waits for another writer of the same file, and how long
// a file that exists but cannot be read now (another program replacing or
// holding it) is tried again before the access gives up.
constexpr int kLockWaitMs = 10000;
constexpr int kRetryReadMs = 2000;
constexpr int kRetryPauseMs = 10;

// Serialises the accesses of this program's processes to one settings file:
// a lock file beside it (<file>.lck), or, where one cannot be created there
// (a folder we may not write), a lock file named after it in the temporary
// folder. A lock
// left by a process that died is taken over.
class SettingsLock {
public:
    explicit SettingsLock(const QString& local) : beside_(local + QStringLiteral(".lck"))
    {
        if (take(beside_) || beside_.error() == QLockFile::LockFailedError) return;
        const QByteArray id = QCryptographicHash::hash(QFileInfo(local).absoluteFilePath().toUtf8(),
                                                       QCryptographicHash::Sha1).toHex().left(16);
        temp_.emplace(QDir::temp().filePath(QStringLiteral("verixa-ini-%1.lck").arg(QLatin1String(id))));
        take(*temp_);
    }
    bool Held() const { return held_; }

private:
    // Tried again every few milliseconds (QLockFile's own waiting doubles
    // its pauses up to seconds, and a writer waiting that way can miss its
    // turn for as long as others keep writing).
    bool take(QLockFile& lock)
    {
        lock.setStaleLockTime(30000);
        QDeadlineTimer deadline(kLockWaitMs);
        for (;;) {
            held_ = lock.tryLock(0);
            if (held_ || lock.error() != QLockFile::LockFailedError || deadline.hasExpired()) return held_;
            QThread::msleep(kRetryPauseMs);
        }
    }

    QLockFile beside_;
    std::optional<QLockFile> temp_;
    bool held_ = false;
};

// The file's bytes, or nullopt when there is no such file. A file that
// exists but cannot be opened or read now is tried again for a while; when
// it still cannot be read, VerixaError (never an empty text in its place).
std::optional<QByteArray> readNow(const QString& local, const QString& display)
{
    QDeadlineTimer deadline(kRetryReadMs);
    for (;;) {
        QFile file(local);
        if (file.open(QIODevice::ReadOnly)) {
            QByteArray bytes = file.readAll();
            if (file.error() == QFileDevice::NoError) return bytes;
        } else if (!QFileInfo(local).exists()) {
            return std::nullopt;
        } else if (QFileInfo(local).isDir()) {
            throw VerixaError(QStringLiteral("Unable to read %1").arg(display));
        }
        if (deadline.hasExpired()) throw VerixaError(QStringLiteral("Unable to read %1").arg(display));
        QThread::msleep(kRetryPauseMs);
    }
}

enum class Encoding { Cp1252, Utf8Bom, Utf16LeBom };

// The file as lines, each with its own line end, and how to write it back.
struct IniText {
    Encoding encoding = Encoding::Cp1252;
    QString lineEnd = QStringLiteral("\r\n");
    QStringList lines;  // without their line ends
    bool endsWithLineEnd = true;
};

IniText decode(const QByteArray& bytes)
{
    IniText text;
    QString content;
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        text.encoding = Encoding::Utf8Bom;
        content = QString::fromUtf8(bytes.mid(3));
    } else if (bytes.startsWith("\xFF\xFE")) {
        text.encoding = Encoding::Utf16LeBom;
        QStringDecoder decoder(QStringDecoder::Utf16LE);
        content = decoder(bytes.mid(2));
    } else {
        content = DecodeCp1252(bytes);
    }
    if (content.contains(u'\n') && !content.contains(QStringLiteral("\r\n"))) text.lineEnd = QStringLiteral("\n");
    if (content.isEmpty()) return text;
    text.endsWithLineEnd = content.endsWith(u'\n');
    QStringList lines = content.split(u'\n');
    if (text.endsWithLineEnd) lines.removeLast();
    for (QString& line : lines)
        if (line.endsWith(u'\r')) line.chop(1);
    text.lines = std::move(lines);
    return text;
}

QByteArray encode(const IniText& text)
{
    QString content = text.lines.join(text.lineEnd);
    if (!text.lines.isEmpty() && text.endsWithLineEnd) content += text.lineEnd;
    switch (text.encoding) {
    case Encoding::Utf8Bom:
        return QByteArray("\xEF\xBB\xBF") + content.toUtf8();
    case Encoding::Utf16LeBom: {
        QStringEncoder encoder(QStringEncoder::Utf16LE);
        return QByteArray("\xFF\xFE") + QByteArray(encoder(content));
    }
    case Encoding::Cp1252:
        break;
    }
    return EncodeCp1252(content);
}

// The name of a section header line, or nullopt for another line.
std::optional<QString> sectionName(const QString& line)
{
    QString trimmed = line.trimmed();
    if (!trimmed.startsWith(u'[')) return std::nullopt;
    qsizetype close = trimmed.indexOf(u']');
    if (close < 0) return std::nullopt;
    return trimmed.mid(1, close - 1).trimmed();
}

bool isComment(const QString& trimmed)
{
    return trimmed.startsWith(u';') || trimmed.startsWith(u'#');
}

// The key of a key=value line (trimmed), or nullopt for another line.
std::optional<QString> keyName(const QString& line)
{
    QString trimmed = line.trimmed();
    if (trimmed.isEmpty() || isComment(trimmed) || trimmed.startsWith(u'[')) return std::nullopt;
    qsizetype eq = trimmed.indexOf(u'=');
    if (eq < 0) return std::nullopt;
    return trimmed.left(eq).trimmed();
}

QString valueOf(const QString& line)
{
    QString value = line.mid(line.indexOf(u'=') + 1).trimmed();
    // A value enclosed in matching quotes reads without them, as the Windows
    // INI functions read it.
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') && value.back() == value.front())
        value = value.mid(1, value.size() - 2);
    return value;
}

bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Index of the first line of the first section called `section`, or -1.
qsizetype findSection(const QStringList& lines, const QString& section)
{
    for (qsizetype i = 0; i < lines.size(); ++i) {
        std::optional<QString> name = sectionName(lines[i]);
        if (name && sameName(*name, section)) return i;
    }
    return -1;
}

// One past the last line of the section that starts at `header`.
qsizetype sectionEnd(const QStringList& lines, qsizetype header)
{
    qsizetype i = header + 1;
    while (i < lines.size() && !sectionName(lines[i])) ++i;
    return i;
}

qsizetype findKey(const QStringList& lines, qsizetype header, qsizetype end, const QString& key)
{
    for (qsizetype i = header + 1; i < end; ++i) {
        std::optional<QString> name = keyName(lines[i]);
        if (name && sameName(*name, key)) return i;
    }
    return -1;
}

}

QString TIniFile::ReadString(const QString& section, const QString& key, const QString& defaultValue) const
{
    const QString local = Paths::Local(path_);
    // Taken so that no writer of ours is between its read and its replace;
    // a read goes on without it when it cannot be had.
    SettingsLock lock(local);
    std::optional<QByteArray> bytes;
    try {
        bytes = readNow(local, Paths::Display(path_));
    } catch (const VerixaError&) {
        return defaultValue;
    }
    if (!bytes) return defaultValue;
    const IniText text = decode(*bytes);
    qsizetype header = findSection(text.lines, section);
    if (header < 0) return defaultValue;
    qsizetype line = findKey(text.lines, header, sectionEnd(text.lines, header), key);
    if (line < 0) return defaultValue;
    return valueOf(text.lines[line]);
}

void TIniFile::WriteString(const QString& section, const QString& key, const QString& value) const
{
    const QString local = Paths::Local(path_);
    const QString refused = QStringLiteral("Unable to write to %1").arg(Paths::Display(path_));
    // Read, change and replace under the lock, so that a write never starts
    // from a file another writer is about to replace.
    SettingsLock lock(local);
    if (!lock.Held()) throw VerixaError(refused);
    IniText text;
    std::optional<QByteArray> bytes;
    try {
        bytes = readNow(local, Paths::Display(path_));
    } catch (const VerixaError&) {
        throw VerixaError(refused);
    }
    if (bytes) {
        // A read-only file refuses the write even where its folder would
        // let us replace it.
        if (!QFileInfo(local).isWritable()) throw VerixaError(refused);
        text = decode(*bytes);
    }

    qsizetype header = findSection(text.lines, section);
    if (header < 0) {
        text.lines.append(QLatin1Char('[') + section + QLatin1Char(']'));
        text.lines.append(key + u'=' + value);
        text.endsWithLineEnd = true;
    } else {
        qsizetype end = sectionEnd(text.lines, header);
        qsizetype line = findKey(text.lines, header, end, key);
        if (line >= 0) {
            // The key keeps the spelling it has in the file.
            text.lines[line] = *keyName(text.lines[line]) + u'=' + value;
        } else {
            // After the section's last non-blank line, before blank lines that
            // separate it from the next section.
            qsizetype insert = end;
            while (insert > header + 1 && text.lines[insert - 1].trimmed().isEmpty()) --insert;
            text.lines.insert(insert, key + u'=' + value);
            if (insert == text.lines.size() - 1) text.endsWithLineEnd = true;
        }
    }

    QSaveFile file(local);
    file.setDirectWriteFallback(true);
    const QByteArray encoded = encode(text);
    if (!file.open(QIODevice::WriteOnly) || file.write(encoded) != encoded.size() || !file.commit())
        throw VerixaError(refused);
}
