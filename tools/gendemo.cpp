// verixa-gendemo: writes demo NFC-e files and fills a point-of-sale and a
// back-office database (both already created from db/schema) for the audit.
//
//   verixa-gendemo --xml FOLDER [--pos DATABASE] [--backoffice DATABASE]
//                  [--sales N] [--seed S] [--month MM/YYYY] [--first N]
//                  [--terminal NAME] [--endereco TEXT] [--no-discrepancies]
//
// --pos and --backoffice name databases in the client's connection form
// ("localhost:/path/pos.fdb"); either may be left out. The TERMINAL row's
// ENDERECO is --endereco, else the --pos name. Prints the period and one
// line per deliberate discrepancy.
#include "demogen.h"
#include "findingsdemo.h"

#include "base/verixaerror.h"
#include "db/dbcredentials.h"
#include "db/fbconnection.h"

#include <QCoreApplication>
#include <QDir>
#include <cstdio>

namespace {

int usage()
{
    std::fputs("usage: verixa-gendemo --xml FOLDER [--pos DATABASE] [--backoffice DATABASE] [--sales N] [--seed S]\n"
                "                      [--month MM/YYYY] [--first N] [--terminal NAME] [--endereco TEXT]\n"
                "                      [--no-discrepancies]\n",
                stderr);
    return 2;
}

void login(FbConnection& c, const QString& name)
{
    DbCredentials cred = LoadDbCredentials();
    c.SetUserName(cred.UserName);
    c.SetPassword(cred.Password);
    c.SetDatabaseName(name);
}

}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    DemoGen::Options o;
    QString xml, pos, backOffice, endereco;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        auto value = [&]() -> QString { return i + 1 < args.size() ? args[++i] : QString(); };
        if (a == u"--xml") xml = value();
        else if (a == u"--pos") pos = value();
        else if (a == u"--backoffice") backOffice = value();
        else if (a == u"--endereco") endereco = value();
        else if (a == u"--sales") o.sales = value().toInt();
        else if (a == u"--seed") o.seed = value().toUInt();
        else if (a == u"--first") o.firstNumber = value().toInt();
        else if (a == u"--terminal") o.terminal = value();
        else if (a == u"--no-discrepancies") o.discrepancies = false;
        else if (a == u"--month") {
            QDate d = QDate::fromString(QStringLiteral("01/") + value(), QStringLiteral("dd/MM/yyyy"));
            if (!d.isValid()) return usage();
            o.month = d;
        } else return usage();
    }
    if (xml.isEmpty() || o.sales < 0 || o.firstNumber < 1) return usage();
    o.posDatabase = endereco.isEmpty() ? pos : endereco;

    try {
        DemoGen::Data data = DemoGen::Generate(o);
        DemoGen::PlantFindings(data);
        int files = DemoGen::WriteXmlFiles(data, xml);
        files += DemoGen::WriteFindingFiles(data, xml);
        if (!pos.isEmpty()) {
            FbConnection c;
            login(c, pos);
            DemoGen::LoadPos(data, c);
            c.Disconnect();
        }
        if (!backOffice.isEmpty()) {
            FbConnection c;
            login(c, backOffice);
            DemoGen::LoadBackOffice(data, c);
            c.Disconnect();
        }
        std::printf("files=%d\nperiod=%s %s\n", files,
                    qPrintable(data.periodStart().toString(QStringLiteral("dd/MM/yyyy"))),
                    qPrintable(data.periodEnd().toString(QStringLiteral("dd/MM/yyyy"))));
        for (const QString& note : data.notes) std::printf("%s\n", note.toUtf8().constData());
    } catch (const VerixaError& e) {
        std::fprintf(stderr, "%s\n", e.Message().toUtf8().constData());
        return 2;
    }
    return 0;
}
