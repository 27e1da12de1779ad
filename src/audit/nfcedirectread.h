#pragma once

#include "nfcesummary.h"

#include <QByteArray>
#include <optional>
#include <vector>

// The listing's figures of a file read straight from its bytes, without
// building the invoice model: one pass that lists the document's elements,
// then a look-up of the few fields the listing shows.
//
// The full readers search the text field by field with plain substring
// searches. On a document of the plain shape that invoice writers produce
// (well nested, no comments or declarations left, no entities, no element
// inside one of the same name, ...) those searches find exactly the elements
// this reader looks up. For any file outside that shape, and for any file the
// full readers could refuse (a date or item number they cannot convert, a
// missing Id or versao, a TXT-layout header), the answer is nullopt and the
// caller reads the file fully. So an answer, when there is one, is what
// reading the file fully (LoadInvoiceBytes) and taking each document's
// figures gives, document by document; the file is then always accepted.
std::optional<std::vector<TNFCeSummary>> ReadNFCeSummariesDirect(const QByteArray& bytes);

// The same for the usual bytes of a single document (ASCII only, no '&', a
// UTF-8 declaration first or none, default namespace declarations only as
// attributes before "infNFe"), read where they are without preparing a text;
// nullopt for any other bytes. Exposed for its tests.
std::optional<std::vector<TNFCeSummary>> ReadNFCeSummariesInPlace(const QByteArray& bytes);

// For the usual bytes (ASCII only, no '&', no TXT-layout header words, a
// UTF-8 declaration first or none, one document), the text the document
// reader searches, made in one pass and one copy: the same bytes the
// general preparation (declaration, decoding, splitting, entities, default
// namespace) gives. False for any other bytes. Exposed for its tests.
bool PlainNFCeDocumentText(const QByteArray& bytes, QByteArray& text);
