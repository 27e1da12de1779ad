#pragma once

#include <QString>

// A Windows INI settings file ("C:\Windows\Conf.ini" and the like): sections
// in square brackets, one key=value line per setting.
//
// Contract:
// - Section and key names are compared without regard to case; the first
//   matching section and the first matching key in it count.
// - A missing file, section or key reads as the default.
// - Nothing is cached: every call opens the file by its path, reads or writes
//   and closes it again, so changes made by other programs are seen at once.
// - A write reaches the file before WriteString returns. It creates the file,
//   the section and the key as needed and keeps every other section, key,
//   comment and line exactly as it was.
// - A file without a byte-order mark is text in the Windows code page 1252 and
//   is written back in it; a file with a UTF-8 or UTF-16 mark keeps its
//   encoding. New files are written in code page 1252 with CRLF line ends.
// - Writers of this program in any number of processes lose nothing of each
//   other: a write reads, changes and replaces the file while it holds a
//   lock file beside it (<file>.lck; in the temporary folder where none can
//   be made there), and the file is replaced whole, never seen half-written.
//   A file that exists but cannot be read at the moment is tried again for
//   up to two seconds; it is never taken for an empty one.
// - A write that the system refuses throws VerixaError
//   "Unable to write to <path>", the path as the user's system names it.
//
// The path may be in Windows form ("C:\...", mapped by Paths::Local) or a
// path of the user's own system.
class TIniFile {
public:
    explicit TIniFile(QString path) : path_(std::move(path)) {}

    const QString& FileName() const { return path_; }

    QString ReadString(const QString& section, const QString& key, const QString& defaultValue = {}) const;
    void WriteString(const QString& section, const QString& key, const QString& value) const;

private:
    QString path_;
};
