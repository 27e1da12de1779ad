// Feeds arbitrary bytes to the listing's reading of NFC-e figures from plain
// bytes and checks it against the full readers: whenever it answers, the
// full readers must accept the bytes and give the same figures for their one
// document.
#include "nfe/invoiceloader.h"
#include "nfe/nfcesummary.h"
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
    const std::optional<TNFCeSummary> plain = ReadNFCeSummaryFromPlainBytes(bytes);
    if (!plain) return 0;
    TNotasFiscais notas;
    std::vector<TNFCeSummary> full;
    bool accepted = false;
    try {
        accepted = ReadNFCeDocumentsFully(notas, bytes, QStringLiteral("fuzz.xml"), full);
    } catch (...) {
        __builtin_trap();  // the full readers raised what the plain reading did not
    }
    if (!accepted || full.size() != 1 || !Same(full[0], *plain)) __builtin_trap();
    return 0;
}
