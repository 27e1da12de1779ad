#pragma once

// Runs the built verixa-cli as a user does: a child process with its own
// VERIXA_ROOT, arguments, standard input, and what it printed and returned.

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <functional>

struct CliResult {
    int exitCode = -1;
    bool finished = false;  // ended by itself within the time given
    bool crashed = false;
    QByteArray out, err;
    qint64 ms = 0;          // from start to end
    QString Out() const { return QString::fromUtf8(out); }
    QString Err() const { return QString::fromUtf8(err); }
    QStringList OutLines() const
    {
        QStringList lines = Out().split(u'\n');
        if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
        return lines;
    }
};

struct CliRun {
    QStringList args;
    QString root;                   // VERIXA_ROOT; empty: the variable is removed
    QByteArray input;               // standard input, then closed
    QString workingDirectory;
    // Run through `sh -c SCRIPT verixa-cli ARGS...`; the script ends with
    // `exec "$0" "$@"` to start the program (ulimit, traps, globbing).
    QString shellScript;
    QStringList envRemove;          // variables to remove besides
    QProcessEnvironment extraEnv;   // variables to set besides
    int timeoutMs = 60000;
    // Called once the process has started (send it signals, wait for it).
    std::function<void(QProcess&)> whileRunning;
};

CliResult RunCli(const CliRun& run);
