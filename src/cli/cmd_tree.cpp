// verixa-cli tree FILE...
//
// Prints the invoice tree of every invoice document loaded, in file order (a
// file may hold several documents), as the import shows it in its window:
// one node per line, indented by two blanks per level below the top. Files
// are loaded as the import loads them (TXT layout first, then XML). A file
// that fails to load writes "PATH: Arquivo NFe Inválido: ERROR TEXT" to
// standard error and prints nothing; the other files are still printed and
// the exit status is then 1, otherwise 0 (2 for a usage error).
#include "command.h"

#include "base/verixaerror.h"
#include "import/invoicetree.h"
#include "nfe/invoiceloader.h"
#include "nfe/notasfiscais.h"

#include <cstdio>
#include <exception>

namespace {

void writeOut(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
}

void writeErr(const QString& line)
{
    std::fflush(stdout);
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
}

int runTree(const QStringList& args)
{
    QStringList files;
    bool badOption = false;
    for (const QString& a : args) {
        if (a.startsWith(u"--")) badOption = true;
        else files << a;
    }
    if (files.isEmpty() || badOption) {
        writeErr(QStringLiteral("usage: verixa-cli tree FILE..."));
        return 2;
    }

    int status = 0;
    TNotasFiscais notas;
    for (const QString& path : files) {
        try {
            LoadInvoiceFile(notas, path);
        } catch (const VerixaError& e) {
            writeErr(path + QStringLiteral(": Arquivo NFe Inválido: ") + e.Message());
            status = 1;
            continue;
        } catch (const std::exception& e) {
            writeErr(path + QStringLiteral(": Arquivo NFe Inválido: ") + QString::fromLocal8Bit(e.what()));
            status = 1;
            continue;
        }
        for (int i = 0; i < notas.Count(); ++i) writeOut(InvoiceTreeText(BuildInvoiceTree(notas[i].NFe)));
    }
    std::fflush(stdout);
    return status;
}

const CliCommand treeCommand("tree", "tree FILE...", runTree);

}
