#include "nfe/invoiceloader.h"

#include "nfe/nfertxt.h"
#include "nfe/notasfiscais.h"

#include <exception>

InvoiceReader LoadInvoiceFile(TNotasFiscais& notas, const QString& path)
{
    notas.Clear();
    NotaFiscal& nota = notas.Add();
    {
        TNFeRTXT leitor(nota.NFe);
        leitor.CarregarArquivo(path);
        if (leitor.LerTxt())
            return InvoiceReader::Txt;
    }
    notas.Clear();
    try {
        notas.LoadFromFile(path, false);
    } catch (const VerixaError& e) {
        throw InvoiceXmlLoadError(e.Message());
    } catch (const std::exception& e) {
        throw InvoiceXmlLoadError(QString::fromLocal8Bit(e.what()));
    }
    return InvoiceReader::Xml;
}
