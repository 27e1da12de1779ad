#pragma once

#include "nfe/nfe.h"
#include "nfe/nfer.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <memory>
#include <vector>

// One loaded invoice document with its reader.
class NotaFiscal {
public:
    NotaFiscal();
    NotaFiscal(const NotaFiscal&) = delete;
    NotaFiscal& operator=(const NotaFiscal&) = delete;

    TNFe NFe;
    TNFeR NFeR{NFe};  // reads into NFe
    QString NomeArq;  // the file the document came from (LoadFromFile only)

    // The document's XML as handed to ReadXml, in UTF-8, with a UTF-8
    // declaration in front when it had none.
    QByteArray XMLOriginal() const;

    // Prepares one document's text (code page, entities, default namespace)
    // and reads it. Returns true or throws VerixaError.
    bool ReadXml(QByteArrayView texto);
    bool ReadXml(const QString& texto);

private:
    QByteArray original_;  // reading code page
};

// The invoice collection: owns its documents, in load order.
class TNotasFiscais {
public:
    TNotasFiscais() = default;
    TNotasFiscais(const TNotasFiscais&) = delete;
    TNotasFiscais& operator=(const TNotasFiscais&) = delete;

    void Clear();
    // Appends a document with the defaults of a new invoice (model 65, layout
    // 4.00, exit, cash, homologation, normal emission, addresses in Brazil).
    NotaFiscal& Add();
    int Count() const { return int(items_.size()); }
    NotaFiscal& Items(int i) { return *items_.at(std::size_t(i)); }
    const NotaFiscal& Items(int i) const { return *items_.at(std::size_t(i)); }
    NotaFiscal& operator[](int i) { return Items(i); }

    // Appends the documents of a file. Throws VerixaError when the file cannot
    // be opened and when a document fails to read (the failed document stays,
    // partly filled). True when the collection holds at least one document.
    bool LoadFromFile(const QString& path, bool gerarXML = false);
    // The same on the bytes of a file already read; `path` names the file.
    bool LoadFromFileBytes(QByteArray bytes, const QString& path, bool gerarXML = false);
    bool LoadFromStream(QIODevice& stream, bool gerarXML = false);
    // The text is taken in the reading code page (CP1252).
    bool LoadFromString(const QString& texto, bool gerarXML = false);
    // The same on text already in the reading code page, one byte per character.
    bool LoadFromBytes(QByteArray texto, bool gerarXML = false);

private:
    std::vector<std::unique_ptr<NotaFiscal>> items_;
};

// Text preparation steps, exposed for their tests and for readers that must
// see a document exactly as the document reader does.
namespace notasfiscais {
// LoadFromFileBytes's first step: a UTF-8 declaration in front of bytes that
// hold none.
QByteArray WithDeclaration(QByteArray bytes);
// LoadFromBytes's first step: a text that declares UTF-8 in its first 50
// characters decoded to the code page, its first declaration removed.
QByteArray DecodedText(QByteArray texto);
// The text a document's reader searches (ReadXml's preparation of one
// document cut by SplitDocuments).
QByteArray ReaderText(const QByteArray& documento);
// UTF-8 bytes to the reading code page (characters it lacks become '?', a
// leading byte-order mark is dropped); empty when the bytes are not valid UTF-8.
QByteArray Utf8ToCp1252(QByteArrayView utf8, bool* ok);
// Whether the bytes are well-formed UTF-8, as the preparation decodes them.
bool IsWellFormedUtf8(QByteArrayView bytes);
// Well-formed UTF-8 bytes to the reading code page character by character,
// '?' for the characters it lacks (a byte-order mark too, wherever it is).
QByteArray Utf8CharsToCp1252(QByteArrayView utf8);
// The document-wide entity replacements, in their documented order.
QByteArray DecodeEntities(QByteArray text);
// Removes every ` xmlns="http://www.portalfiscal.inf.br/nfe"`.
QByteArray RemoveDefaultNamespace(QByteArray text);
// The documents of a text: each up to the first "</nfeProc>", else "</procNFe>",
// else "</NFe>"; the rest trimmed. Stops when no "</NFe>" remains.
std::vector<QByteArrayView> SplitDocuments(QByteArrayView text);
// Where the three end markers stand in a text, ascending.
struct EndMarkers {
    std::vector<qsizetype> nfe, nfeProc, procNFe;
    // Lists the marker that starts at p, if one does; true when it did.
    bool AddAt(QByteArrayView text, qsizetype p);
    void Clear()
    {
        nfe.clear();
        nfeProc.clear();
        procNFe.clear();
    }
};
// SplitDocuments' cutting rule on markers already found.
std::vector<QByteArrayView> CutDocuments(QByteArrayView text, const EndMarkers& markers);
void CutDocuments(QByteArrayView text, const EndMarkers& markers, std::vector<QByteArrayView>& docs);
}
