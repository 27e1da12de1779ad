// "verixa-cli list" end to end, as a user runs it: the process from its
// start to its exit with every row printed, against a process that only
// reads the same files' bytes (read_files). Prints, for N demo NFC-e files
// (10,000 unless given), each round's wall time of both and their ratio, the
// middle round of each and the middle of the ratios (target at most 2.0),
// and the size of what the command printed.
//
//   cli_list_bench [--files N] [--rounds R] [--cli PROGRAM]
//
// --cli times another build of verixa-cli (an older one, to compare).
// The two take turns, R rounds (7 unless given) after one round not counted
// that brings the files into the system's cache; both print into a pipe
// that this program empties, so that the printing is counted as a user's
// terminal or script would see it.
#include "demogen.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

struct Run {
    double seconds = 0;
    qint64 bytes = 0;
    int exitCode = -1;
};

Run timed(const QString& program, const QStringList& args)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::SeparateChannels);
    Run r;
    QElapsedTimer t;
    t.start();
    p.start(program, args);
    p.waitForStarted(-1);
    while (p.state() != QProcess::NotRunning) {
        p.waitForReadyRead(-1);
        r.bytes += p.readAllStandardOutput().size();
        p.readAllStandardError();
    }
    r.bytes += p.readAllStandardOutput().size();
    r.seconds = double(t.nsecsElapsed()) / 1e9;
    r.exitCode = p.exitCode();
    return r;
}

double middle(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    int files = 10000, rounds = 7;
    QString cli = QStringLiteral(VERIXA_CLI);
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == u"--files" && i + 1 < args.size()) files = args[++i].toInt();
        else if (args[i] == u"--rounds" && i + 1 < args.size()) rounds = std::max(1, args[++i].toInt());
        else if (args[i] == u"--cli" && i + 1 < args.size()) cli = args[++i];
        else {
            std::fputs("usage: cli_list_bench [--files N] [--rounds R] [--cli PROGRAM]\n", stderr);
            return 2;
        }
    }

    QTemporaryDir root, folder;
    DemoGen::Options o;
    o.sales = files;
    o.seed = 7;
    o.discrepancies = false;
    DemoGen::WriteXmlFiles(DemoGen::Generate(o), folder.path());
    qputenv("VERIXA_ROOT", root.path().toLocal8Bit());

    const QString reader = QStringLiteral(VERIXA_READ_FILES);
    const QStringList listArgs = {QStringLiteral("list"), folder.path()}, readArgs = {folder.path()};
    timed(reader, readArgs);
    const Run warm = timed(cli, listArgs);
    if (warm.exitCode != 0) {
        std::fprintf(stderr, "verixa-cli list ended with status %d\n", warm.exitCode);
        return 1;
    }

    std::printf("verixa-cli list of %d NFC-e files, end to end, against only reading their bytes\n", files);
    std::printf("round   list s   read s   ratio\n");
    std::vector<double> list, read, ratio;
    for (int r = 0; r < rounds; ++r) {
        const Run a = timed(cli, listArgs);
        const Run b = timed(reader, readArgs);
        list.push_back(a.seconds);
        read.push_back(b.seconds);
        ratio.push_back(a.seconds / b.seconds);
        std::printf("%5d  %7.3f  %7.3f  %6.2f\n", r + 1, a.seconds, b.seconds, ratio.back());
    }
    std::printf("middle round: list %.3f s, read %.3f s; middle ratio %.2f (target at most 2.0)\n", middle(list),
                middle(read), middle(ratio));
    std::printf("printed: %lld bytes\n", static_cast<long long>(warm.bytes));
    return 0;
}
