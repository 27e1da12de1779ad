#pragma once

#include "base/verixaerror.h"

#include <QByteArray>
#include <QString>

class TNotasFiscais;

// Which reader took an invoice file.
enum class InvoiceReader { Txt, Xml };

// The XML load of a file failed (the file cannot be read, or its text is not a
// readable invoice). Callers show "Arquivo NFe Inválido"; the message is the
// load error's own text.
class InvoiceXmlLoadError : public VerixaError {
public:
    using VerixaError::VerixaError;
};

// Loads one invoice file into `notas`, the way every command that opens an
// invoice file does it:
//  1. the collection is cleared and one empty document is added; the TXT-layout
//     reader is offered the file on that document;
//  2. when it takes the file, the document holds the invoice: Txt;
//  3. otherwise the collection is cleared again and the file is loaded as XML,
//     one document per invoice in the text: Xml.
// Errors: a failure of the XML load, whatever its kind, and a text that holds
// no invoice are thrown as InvoiceXmlLoadError. Errors of the TXT reader (a TXT invoice with a field it
// cannot convert, a header without record A, a file that exists but cannot be
// opened) are thrown as plain VerixaError; the documents read so far stay.
// The file's bytes are read with ReadInvoiceFileBytes, so a FIFO, a device or
// a file larger than any invoice is refused with its name, unread; a file
// that cannot be read fails as the XML load does (InvoiceXmlLoadError, the
// collection cleared).
InvoiceReader LoadInvoiceFile(TNotasFiscais& notas, const QString& path);
// The same on the bytes of a file already read; `path` names the file.
InvoiceReader LoadInvoiceBytes(TNotasFiscais& notas, QByteArray bytes, const QString& path);

// No invoice file is larger: the authorisation services refuse invoice
// messages of more than 500 KB, and a TXT file holding many invoices stays
// far below this; it also bounds what each reading thread holds.
inline constexpr qint64 MaxInvoiceFileBytes = qint64(16) << 20;

// The bytes of an invoice file. Only a regular file (or a link to one) is
// read; a FIFO, a device or a folder is refused without waiting on it, and so
// is a file larger than MaxInvoiceFileBytes (found before reading it). Throws
// VerixaError naming the file. `into` is reused: its room is kept.
QByteArray ReadInvoiceFileBytes(const QString& path);
void ReadInvoiceFileBytes(const QString& path, QByteArray& into);

// False when the TXT-layout reader is sure to refuse these bytes (its header
// words occur nowhere in them), so that they need not be decoded for it.
bool MayBeTxtInvoice(QByteArrayView bytes);
// Whether one of those header words ("NOTAFISCAL", "NOTA FISCAL") starts at p.
bool TxtHeaderWordAt(QByteArrayView bytes, qsizetype p);
