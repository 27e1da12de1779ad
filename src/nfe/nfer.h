#pragma once

#include "nfe/leitor.h"
#include "nfe/nfe.h"

// The XML reader of one invoice document: fills NFe field by field from the
// text in Leitor with substring searches (no XML tree, no schema, namespaces
// ignored, unknown tags skipped).
class TNFeR {
public:
    explicit TNFeR(TNFe& nfe) : NFe(&nfe) {}

    TLeitor Leitor;
    TNFe* NFe;  // not owned

    // Fills NFe from Leitor's Arquivo. Returns true or throws VerixaError:
    // "Não encontrei o atributo: Id", "Não encontrei o atributo: versao", or a
    // conversion error (dates, item number, retTransp/cMunFG). On an error the
    // document stays partly filled.
    bool LerXml();

private:
    void LerIde();
    void LerEmit();
    void LerAvulsa();
    void LerDest();
    void LerLocal(const char* grupo, TLocalNFe& local);
    void LerAutXML();
    void LerItens();
    void LerItem(TDetCollectionItem& det);
    void LerProd(TProd& prod);
    void LerImposto(TImposto& imposto);
    void LerTotal();
    void LerTransp();
    void LerCobr();
    void LerPag();
    void LerInfAdic();
    void LerOutros();
    void LerProtocolo();

    double Versao() const { return NFe->infNFe.GetVersao(); }
    char aspas_ = '"';
};
