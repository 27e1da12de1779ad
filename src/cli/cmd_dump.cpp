// verixa-cli dump [--pretty] FILE...
//
// Writes one JSON array to standard output with one object per invoice
// document loaded, in file order (a file may hold several documents): "file"
// (the path as given) and every group and field of the document model. A file
// that fails to load writes "PATH: Arquivo NFe Inválido: ERROR TEXT" to
// standard error and contributes nothing; the other files are still dumped and
// the exit status is then 1, otherwise 0 (2 for a usage error).
#include "command.h"

#include "base/paths.h"
#include "base/verixaerror.h"
#include "nfe/invoiceloader.h"
#include "nfe/nfcesummary.h"
#include "nfe/nfejson.h"
#include "nfe/notasfiscais.h"

#include <cstdio>
#include <exception>

namespace {

void writeOut(const QByteArray& bytes)
{
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
}

void writeErr(const QString& line)
{
    std::fflush(stdout);
    QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
}

int runDump(const QStringList& args)
{
    bool pretty = false;
    QStringList files;
    bool badOption = false;
    for (const QString& a : args) {
        if (a == u"--pretty") pretty = true;
        else if (a.startsWith(u"--")) badOption = true;
        else files << a;
    }
    if (files.isEmpty() || badOption) {
        writeErr(QStringLiteral("usage: verixa-cli dump [--pretty] FILE..."));
        return 2;
    }

    JsonWriter json(pretty ? JsonWriter::Style::Pretty : JsonWriter::Style::Compact);
    json.BeginArray();
    int status = 0;
    TNotasFiscais notas;
    for (const QString& path : files) {
        const QString shown = Paths::Display(path);
        try {
            // Read as the listing reads: a regular file of bounded size only.
            LoadInvoiceBytes(notas, ReadInvoiceFileBytes(path), path);
        } catch (const VerixaError& e) {
            writeErr(shown + QStringLiteral(": Arquivo NFe Inválido: ") + e.Message());
            status = 1;
            continue;
        } catch (const std::exception& e) {
            writeErr(shown + QStringLiteral(": Arquivo NFe Inválido: ") + QString::fromLocal8Bit(e.what()));
            status = 1;
            continue;
        }
        for (int i = 0; i < notas.Count(); ++i) WriteNFeJson(json, notas[i].NFe, shown);
        writeOut(json.TakeText());
    }
    json.EndArray();
    writeOut(json.TakeText() + '\n');
    std::fflush(stdout);
    return status;
}

const CliCommand dumpCommand("dump", "dump [--pretty] FILE...", runDump);

}
