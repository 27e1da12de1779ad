// verixa-gendemo: writes demo NFC-e files and fills a point-of-sale and a
// back-office database (both already created from db/schema) for the audit,
// and optionally purchase NF-e files and the back-office rows for the import.
//
//   verixa-gendemo --xml FOLDER [--pos DATABASE] [--backoffice DATABASE]
//                  [--purchases FOLDER] [--sales N] [--seed S] [--month MM/YYYY]
//                  [--first N] [--terminal NAME] [--endereco TEXT] [--no-discrepancies]
//
// --pos and --backoffice name databases in the client's connection form
// ("localhost:/path/pos.fdb"); either may be left out. The TERMINAL row's
// ENDERECO is --endereco, else the --pos name. --purchases writes the
// purchase invoices into FOLDER and, with --backoffice, adds what the import
// needs to that database. Prints the period, one line per deliberate
// discrepancy and, with --purchases, one line per purchase file.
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
    std::fputs("usage: verixa-gendemo --xml FOLDER [--pos DATABASE] [--backoffice DATABASE] [--purchases FOLDER]\n"
                "                      [--sales N] [--seed S] [--month MM/YYYY] [--first N] [--terminal NAME]\n"
                "                      [--endereco TEXT] [--no-discrepancies]\n",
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
    QString xml, pos, backOffice, endereco, purchases;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        auto value = [&]() -> QString { return i + 1 < args.size() ? args[++i] : QString(); };
        if (a == u"--xml") xml = value();
        else if (a == u"--pos") pos = value();
        else if (a == u"--backoffice") backOffice = value();
        else if (a == u"--purchases") purchases = value();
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
        std::vector<DemoGen::PurchaseFile> purchaseFiles;
        if (!purchases.isEmpty()) {
            purchaseFiles = DemoGen::PurchaseFiles(o);
            DemoGen::WritePurchaseFiles(purchaseFiles, purchases);
            if (!backOffice.isEmpty()) {
                FbConnection c;
                login(c, backOffice);
                DemoGen::LoadPurchaseBackOffice(o, c);
                c.Disconnect();
            }
        }
        std::printf("files=%d\nperiod=%s %s\n", files,
                    qPrintable(data.periodStart().toString(QStringLiteral("dd/MM/yyyy"))),
                    qPrintable(data.periodEnd().toString(QStringLiteral("dd/MM/yyyy"))));
        for (const QString& note : data.notes) std::printf("%s\n", note.toUtf8().constData());
        for (const DemoGen::PurchaseFile& f : purchaseFiles)
            std::printf("%s: %s\n", f.name.toUtf8().constData(), f.note.toUtf8().constData());
    } catch (const VerixaError& e) {
        std::fprintf(stderr, "%s\n", e.Message().toUtf8().constData());
        return 2;
    }
    return 0;
}
