#pragma once

#include "base/decimal.h"
#include "base/tdatetime.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <optional>
#include <vector>

class TNotasFiscais;

// The figures of one invoice document that the NFC-e listing uses, each the
// member of the invoice model it names. The document itself is not kept.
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

// Reads one file the way the NFC-e listing does. A file of one document in
// plain bytes (ReadNFCeSummaryFromPlainBytes) gives its figures straight from
// them; any other file is read by the full readers: the collection is
// cleared, the file is offered to the TXT-layout reader and then loaded as
// XML. On success `documents` receives the figures of every document the
// file held, in order, and the collection is cleared again (documents are
// not kept). Returns false when neither reader accepts the file. Throws
// VerixaError for any other failure, such as a file that cannot be opened.
bool ReadNFCeFile(TNotasFiscais& notas, const QString& path, std::vector<TNFCeSummary>& documents);

// The same on the bytes of the file already read (ReadInvoiceFileBytes);
// `path` names the file.
bool ReadNFCeDocuments(TNotasFiscais& notas, QByteArray bytes, const QString& path,
                       std::vector<TNFCeSummary>& documents);

// ReadNFCeDocuments with every file through the full readers: the reference
// the plain-bytes reading is tested against.
bool ReadNFCeDocumentsFully(TNotasFiscais& notas, QByteArray bytes, const QString& path,
                            std::vector<TNFCeSummary>& documents);

// The listing's fields of a file's one document, read where they stand in
// its bytes without building the invoice model: one pass lists the
// document's elements, then each field the listing shows is looked up by
// the tag and read the way the field schema (nfeschema.h) declares for it.
//
// The full XML reader searches its prepared text field by field with plain
// substring searches. On bytes of the plain shape invoice writers produce
// (well nested, a UTF-8 declaration first or none, no entity that makes a
// tag or a quote, no comment, no element inside one of the same name,
// default namespace declarations only as attributes, ...) those searches
// find exactly the elements this reading looks up, as the preparation
// (decoding, entities, namespace) changes nothing they see but the values'
// texts, which are decoded as it decodes them. For any other bytes, and for any
// file the full readers could refuse (a date or item number they cannot
// convert, a missing Id or versao, a TXT-layout header), the answer is
// nullopt. So an answer is what reading the file fully and taking its
// document's figures gives; the file is then always accepted.
std::optional<TNFCeSummary> ReadNFCeSummaryFromPlainBytes(QByteArrayView bytes);
