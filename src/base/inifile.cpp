#include "inifile.h"

#include "cp1252.h"
#include "paths.h"
#include "verixaerror.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QStringList>

namespace {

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
    QFile file(Paths::Local(path_));
    if (!file.open(QIODevice::ReadOnly)) return defaultValue;
    const IniText text = decode(file.readAll());
    file.close();
    qsizetype header = findSection(text.lines, section);
    if (header < 0) return defaultValue;
    qsizetype line = findKey(text.lines, header, sectionEnd(text.lines, header), key);
    if (line < 0) return defaultValue;
    return valueOf(text.lines[line]);
}

void TIniFile::WriteString(const QString& section, const QString& key, const QString& value) const
{
    const QString local = Paths::Local(path_);
    IniText text;
    {
        QFile file(local);
        if (file.exists()) {
            // A read-only file refuses the write even where its folder would
            // let us replace it.
            if (!QFileInfo(local).isWritable() || !file.open(QIODevice::ReadOnly))
                throw VerixaError(QStringLiteral("Unable to write to %1").arg(Paths::Display(path_)));
            text = decode(file.readAll());
        }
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
    const QByteArray bytes = encode(text);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw VerixaError(QStringLiteral("Unable to write to %1").arg(Paths::Display(path_)));
}
