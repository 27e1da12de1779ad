/*
 * Runs the program once as a child process with a prepared environment and collects its output,
 * exit status and duration.
 */
#include "clirun.h"

#include <QElapsedTimer>

CliResult RunCli(const CliRun& run)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("VERIXA_ROOT"));
    if (!run.root.isEmpty()) env.insert(QStringLiteral("VERIXA_ROOT"), run.root);
    for (const QString& name : run.envRemove) env.remove(name);
    for (const QString& name : run.extraEnv.keys()) env.insert(name, run.extraEnv.value(name));
    p.setProcessEnvironment(env);
    if (!run.workingDirectory.isEmpty()) p.setWorkingDirectory(run.workingDirectory);
    QElapsedTimer clock;
    clock.start();
    if (run.shellScript.isEmpty()) {
        p.start(QStringLiteral(VERIXA_CLI), run.args);
    } else {
        // After -c and the script, sh takes the next word as $0 and the rest as $@, which lets the
        // script start the program with its arguments intact.
        p.start(QStringLiteral("/bin/sh"),
                QStringList{QStringLiteral("-c"), run.shellScript, QStringLiteral(VERIXA_CLI)} + run.args);
    }
    CliResult r;
    if (!p.waitForStarted(30000)) return r;
    p.write(run.input);
    p.closeWriteChannel();
    if (run.whileRunning) run.whileRunning(p);
    r.finished = p.waitForFinished(run.timeoutMs);
    if (!r.finished) {
        // The second wait reaps the killed process, so the status and output read below are final;
        // finished stays false.
        p.kill();
        p.waitForFinished();
    }
    r.ms = clock.elapsed();
    r.crashed = p.exitStatus() == QProcess::CrashExit;
    r.exitCode = p.exitCode();
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}
