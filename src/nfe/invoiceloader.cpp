#include "nfe/invoiceloader.h"

#include "nfe/nfertxt.h"
#include "nfe/notasfiscais.h"
#include "nfe/xmlscanner.h"

#include "base/bytesearch.h"
#include "base/paths.h"
#include "base/verixaerror.h"

#include <algorithm>
#include <exception>

namespace {

// Offers the text to the TXT-layout reader on a fresh document of the cleared
// collection; true when the reader took it.
template <typename Load>
bool readAsTxt(TNotasFiscais& notas, Load load)
{
    notas.Clear();
    TNFeRTXT reader(notas.Add().NFe);
    load(reader);
    return reader.Read();
}

// Runs an XML load of the cleared collection, turning every failure into
// InvoiceXmlLoadError.
template <typename Load>
InvoiceReader readAsXml(TNotasFiscais& notas, Load load)
{
    notas.Clear();
    bool any = false;
    try {
        any = load();
    } catch (const VerixaError& e) {
        throw InvoiceXmlLoadError(e.Message());
    } catch (const std::exception& e) {
        throw InvoiceXmlLoadError(QString::fromLocal8Bit(e.what()));
    }
    if (!any) throw InvoiceXmlLoadError(QStringLiteral("nenhuma NF-e encontrada no arquivo"));
    return InvoiceReader::Xml;
}

}

InvoiceReader LoadInvoiceFile(TNotasFiscais& notas, const QString& path)
{
    QByteArray bytes;
    try {
        ReadInvoiceFileBytes(path, bytes);
    } catch (const VerixaError& e) {
        // A file that cannot be read is no invoice: the XML load's failure.
        notas.Clear();
        throw InvoiceXmlLoadError(e.Message());
    }
    return LoadInvoiceBytes(notas, std::move(bytes), path);
}

QByteArray ReadInvoiceFileBytes(const QString& path)
{
    QByteArray bytes;
    ReadInvoiceFileBytes(path, bytes);
    return bytes;
}

void ReadInvoiceFileBytes(const QString& path, QByteArray& into)
{
    const qint64 over = Paths::ReadRegularFile(path, into, MaxInvoiceFileBytes);
    if (over >= 0)
        throw VerixaError(QStringLiteral("Cannot read file \"%1\". %2 bytes: larger than any invoice file can be "
                                         "(at most %3 bytes)")
                              .arg(Paths::Display(path))
                              .arg(over)
                              .arg(MaxInvoiceFileBytes));
}

bool MayBeTxtInvoice(QByteArrayView bytes)
{
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) return true;
    // Every other decoding the TXT reader uses keeps ASCII letters as they are
    // and turns no other byte into one, so its header words appear in the
    // bytes whenever they appear in its first line.
    for (qsizetype p = bytesearch::IndexOf(bytes, "NOTA"); p >= 0; p = bytesearch::IndexOf(bytes, "NOTA", p + 1))
        if (TxtHeaderWordAt(bytes, p)) return true;
    return false;
}

bool TxtHeaderWordAt(QByteArrayView bytes, qsizetype p)
{
    const QByteArrayView rest = bytes.sliced(p);
    return rest.startsWith("NOTAFISCAL") || rest.startsWith("NOTA FISCAL");
}

InvoiceReader LoadInvoiceBytes(TNotasFiscais& notas, QByteArray bytes, const QString& path)
{
    if (MayBeTxtInvoice(bytes) && readAsTxt(notas, [&](TNFeRTXT& reader) { reader.LoadBytes(bytes); }))
        return InvoiceReader::Txt;
    return readAsXml(notas, [&] { return notas.LoadFromFileBytes(std::move(bytes), path, false); });
}
