#pragma once

#include "nfe/nfe.h"
#include "nfe/xmlscanner.h"

// The XML reader of one invoice document: fills NFe field by field from the
// text in Scanner with substring searches (no XML tree, no schema, namespaces
// ignored, unknown tags skipped).
class TNFeR {
public:
    explicit TNFeR(TNFe& nfe) : NFe(&nfe) {}

    TXmlScanner Scanner;
    TNFe* NFe;  // not owned

    // Fills NFe from the Scanner's text. Returns true or throws VerixaError:
    // "Não encontrei o atributo: Id", "Não encontrei o atributo: versao", or a
    // conversion error (dates, item number, retTransp/cMunFG). On an error the
    // document stays partly filled.
    bool Read();

private:
    void readIde();
    void readEmit();
    void readAvulsa();
    void readDest();
    void readLocal(const char* grupo, TLocalNFe& local);
    void readAutXML();
    void readItems();
    void readItem(TDetCollectionItem& det);
    void readProd(TProd& prod);
    void readImposto(TImposto& imposto);
    void readTotal();
    void readTransp();
    void readCobr();
    void readPag();
    void readInfAdic();
    void readOthers();
    void readProtocol();

    double Versao() const { return NFe->infNFe.GetVersao(); }
    char aspas_ = '"';
};
