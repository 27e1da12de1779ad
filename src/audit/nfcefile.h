#pragma once

#include "nfe/invoiceloader.h"

#include "nfcesummary.h"

#include <QByteArray>
#include <QString>
#include <vector>

class TNotasFiscais;

// Reads one file the way the NFC-e listing does: the collection is cleared,
// the file is offered to the TXT-layout reader and then loaded as XML. On
// success `documents` receives the figures of every document the file held,
// in order, and the collection is cleared again (documents are not kept).
// Returns false when neither reader accepts the file. Throws VerixaError for
// any other failure, such as a file that cannot be opened.
bool ReadNFCeFile(TNotasFiscais& notas, const QString& path, std::vector<TNFCeSummary>& documents);

// The two steps of reading a file of the listing: its bytes
// (ReadInvoiceFileBytes), then the documents read from them.
bool ReadNFCeDocuments(TNotasFiscais& notas, QByteArray bytes, const QString& path,
                       std::vector<TNFCeSummary>& documents);
// ReadNFCeDocuments with every file through the full readers (no reading
// straight from the bytes): the reference the shortcut is tested against.
bool ReadNFCeDocumentsFully(TNotasFiscais& notas, QByteArray bytes, const QString& path,
                            std::vector<TNFCeSummary>& documents);
