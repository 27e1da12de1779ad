#include "nfe/nfcesummary.h"

#include "nfe/invoiceloader.h"
#include "nfe/notasfiscais.h"

namespace {

TNFCeSummary summaryOf(const TNFe& nfe)
{
    TNFCeSummary s;
    s.dhRecbto = nfe.procNFe.dhRecbto;
    s.nNF = nfe.Ide.nNF;
    s.vProd = nfe.Total.ICMSTot.vProd;
    s.vDesc = nfe.Total.ICMSTot.vDesc;
    s.vNF = nfe.Total.ICMSTot.vNF;
    s.chNFe = nfe.procNFe.chNFe;
    s.emitCNPJCPF = nfe.Emit.CNPJCPF;
    s.emitXNome = nfe.Emit.xNome;
    s.items.reserve(size_t(nfe.Det.Count()));
    for (const TDetCollectionItem& det : nfe.Det)
        s.items.push_back(TNFCeItemSummary{det.Prod.CFOP, det.Prod.vProd, det.Prod.vDesc});
    return s;
}

// Clears the collection on every way out: the listing keeps no document.
struct ClearOnExit {
    TNotasFiscais& notas;
    ~ClearOnExit() { notas.Clear(); }
};

}

bool ReadNFCeDocuments(TNotasFiscais& notas, QByteArray bytes, const QString& path,
                       std::vector<TNFCeSummary>& documents)
{
    // Files of the usual plain shape are read straight from their bytes;
    // the others, and any file that could be refused, by the full readers.
    if (std::optional<TNFCeSummary> plain = ReadNFCeSummaryFromPlainBytes(bytes)) {
        documents.clear();
        documents.push_back(std::move(*plain));
        return true;
    }
    return ReadNFCeDocumentsFully(notas, std::move(bytes), path, documents);
}

bool ReadNFCeDocumentsFully(TNotasFiscais& notas, QByteArray bytes, const QString& path,
                            std::vector<TNFCeSummary>& documents)
{
    documents.clear();
    ClearOnExit clearOnExit{notas};
    notas.Clear();
    // The TXT-layout reader first, then XML; an XML load that fails in any
    // way makes the file invalid.
    try {
        LoadInvoiceBytes(notas, std::move(bytes), path);
    } catch (const InvoiceXmlLoadError&) {
        return false;
    }
    documents.reserve(size_t(notas.Count()));
    for (int i = 0; i < notas.Count(); ++i) documents.push_back(summaryOf(notas.Items(i).NFe));
    return true;
}

bool ReadNFCeFile(TNotasFiscais& notas, const QString& path, std::vector<TNFCeSummary>& documents)
{
    documents.clear();
    // The file is read once; both readers work on its bytes.
    return ReadNFCeDocuments(notas, ReadInvoiceFileBytes(path), path, documents);
}
