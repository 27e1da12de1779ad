#pragma once

#include "base/decimal.h"
#include "base/tdatetime.h"

#include <QString>
#include <vector>

// The figures of one invoice document that the NFC-e listing uses. Filled
// from a document of the invoice collection just after its file was read;
// the document itself is not kept.
struct TNFCeItemSummary {
    QString CFOP;       // Det[i].Prod.CFOP as read
    Decimal vProd;      // Det[i].Prod.vProd
    Decimal vDesc;      // Det[i].Prod.vDesc
};

struct TNFCeSummary {
    TDateTime dhRecbto;         // procNFe.dhRecbto
    int nNF = 0;                // Ide.nNF
    Decimal vProd;              // Total.ICMSTot.vProd
    Decimal vDesc;              // Total.ICMSTot.vDesc
    Decimal vNF;                // Total.ICMSTot.vNF
    QString chNFe;              // procNFe.chNFe
    QString emitCNPJCPF;        // Emit.CNPJCPF
    QString emitXNome;          // Emit.xNome
    std::vector<TNFCeItemSummary> items;
};
