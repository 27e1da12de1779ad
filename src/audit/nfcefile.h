#pragma once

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

// The largest file the listing reads. The authorisation services refuse an
// invoice message above 500 KB, so an authorised invoice with its protocol
// stays well under 1 MB; 16 MiB leaves room for a TXT-layout file holding
// many invoices and for any formatting, and bounds what each reading thread
// holds (a link to /dev/zero or a runaway file is refused, not read whole).
inline constexpr qint64 MaxNFCeFileBytes = qint64(16) << 20;

// The two steps of ReadNFCeFile: the file's bytes, then the documents read
// from them. Reading the bytes throws VerixaError, naming the file, when it
// cannot be opened or read, is not a regular file (a FIFO, a device) or is
// larger than MaxNFCeFileBytes (found before reading it).
QByteArray ReadNFCeBytes(const QString& path);
// The same into `into`, whose room is reused when it is large enough: a
// listing reads thousands of files into one buffer per thread.
void ReadNFCeBytes(const QString& path, QByteArray& into);
bool ReadNFCeDocuments(TNotasFiscais& notas, QByteArray bytes, const QString& path,
                       std::vector<TNFCeSummary>& documents);
// ReadNFCeDocuments with every file through the full readers (no reading
// straight from the bytes): the reference the shortcut is tested against.
bool ReadNFCeDocumentsFully(TNotasFiscais& notas, QByteArray bytes, const QString& path,
                            std::vector<TNFCeSummary>& documents);
