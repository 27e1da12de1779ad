// Feeds arbitrary bytes to the listing's direct reading of NFC-e figures and
// checks it against the full readers: whenever the direct reading answers
// (in place or after the one-pass preparation),
// the full readers must accept the bytes and give the same figures,
// document by document; and whenever the one-pass preparation answers, its
// text must be the general preparation's.
#include "audit/nfcedirectread.h"
#include "audit/nfcefile.h"
#include "nfe/invoiceloader.h"
#include "nfe/notasfiscais.h"

#include <cstddef>
#include <cstdint>

namespace {

bool Same(const TNFCeSummary& a, const TNFCeSummary& b)
{
    if (!(a.dhRecbto == b.dhRecbto) || a.nNF != b.nNF || a.vProd != b.vProd || a.vDesc != b.vDesc
        || a.vNF != b.vNF || a.chNFe != b.chNFe || a.emitCNPJCPF != b.emitCNPJCPF || a.emitXNome != b.emitXNome
        || a.items.size() != b.items.size())
        return false;
    for (std::size_t i = 0; i < a.items.size(); ++i)
        if (a.items[i].CFOP != b.items[i].CFOP || a.items[i].vProd != b.items[i].vProd
            || a.items[i].vDesc != b.items[i].vDesc)
            return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    // The one-pass preparation must give the general preparation's text.
    QByteArray plain;
    if (PlainNFCeDocumentText(bytes, plain)) {
        if (MayBeTxtInvoice(bytes)) __builtin_trap();
        const QByteArray text = notasfiscais::DecodedText(notasfiscais::WithDeclaration(bytes));
        const std::vector<QByteArrayView> docs = notasfiscais::SplitDocuments(text);
        if (docs.size() != 1 || notasfiscais::ReaderText(docs[0].toByteArray()) != plain) __builtin_trap();
    }
    const auto direct = ReadNFCeSummariesDirect(bytes);
    if (!direct) return 0;
    TNotasFiscais notas;
    std::vector<TNFCeSummary> full;
    bool accepted = false;
    try {
        accepted = ReadNFCeDocumentsFully(notas, bytes, QStringLiteral("fuzz.xml"), full);
    } catch (...) {
        __builtin_trap();  // the full readers raised what the direct reading did not
    }
    if (!accepted || full.size() != direct->size()) __builtin_trap();
    for (std::size_t i = 0; i < full.size(); ++i)
        if (!Same(full[i], (*direct)[i])) __builtin_trap();
    return 0;
}
