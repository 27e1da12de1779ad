#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QStringView>

struct TNFe;
class TLayoutTXT;
struct TTxtRecordLayout;

// Reader of an invoice written in the pipe-separated TXT layout of NF-e, layout
// versions 1.10, 2.00, 3.10 and 4.00, into one invoice document.
//
// The reader fills the document it is created on and does not own it. Use:
// create it on a fresh document, LoadFile or LoadBytes, Read, discard it. Read
// returns false, leaving the document untouched, for anything that is not a
// TXT invoice (an XML file is declined at its first line), so every invoice
// file can be offered to this reader first.
//
// File format: line 1 is a header that starts with "NOTAFISCAL" or
// "NOTA FISCAL" (or contains "NOTAFISCAL|"); line 2 is record A:
// "A|" + version + "|" + the invoice identifier ("NFe" + access key). Every
// further line is a record: an identifier (any letter case), "|", the fields
// separated by "|". A field's meaning is its position, which the layout of the
// version fixes (layouttxt.h); fields beyond the end of a line are empty.
//
// Errors are VerixaError: a header without record A, a field whose text cannot
// be converted ("Erro ao ler o campo NAME. Conteúdo inválido = TEXT"), a record
// that belongs to a list entry that no earlier record opened. The records read
// before the error stay in the document.
class TNFeRTXT {
public:
    explicit TNFeRTXT(TNFe& nfe);
    ~TNFeRTXT();
    TNFeRTXT(const TNFeRTXT&) = delete;
    TNFeRTXT& operator=(const TNFeRTXT&) = delete;

    // Loads the lines of the file. Returns false, with no lines, when the file
    // does not exist; throws VerixaError when it exists but cannot be read.
    bool LoadFile(const QString& path);
    // Loads the lines from the bytes of a file (as LoadFile does).
    void LoadBytes(QByteArrayView bytes);

    // False when the loaded lines are not a TXT invoice; otherwise reads every
    // record into the document and returns true.
    bool Read();

    const QStringList& Lines() const { return lines_; }

    // The text of a file's bytes: a byte-order mark (UTF-8, UTF-16 LE or BE)
    // selects the encoding; without one, bytes that form valid UTF-8 are read
    // as UTF-8 and anything else in the Windows code page 1252.
    static QString DecodeText(QByteArrayView bytes);

private:
    friend struct TxtRecords;

    bool isTxtInvoice(QString& version) const;
    void readRecord(const QString& line);
    // Raw text of field `tag` of the current record.
    QString rawField(QStringView tag) const;
    // Position of field `tag` (upper case) in the current record's layout; 0 when
    // the record or the field is not in the layout.
    int fieldPosition(QStringView tag) const;
    // The text of field `tag` after the leading blanks; empty for a field the
    // layout does not have.
    QString fieldText(QStringView tag) const;

    TNFe& nfe_;
    QStringList lines_;
    QString id_;

    const TLayoutTXT* layout_ = nullptr;
    const TTxtRecordLayout* recordLayout_ = nullptr;
    QStringList fields_;  // the current record split at "|"; entry 0 is the marker and identifier
    int version_ = 0;      // 110, 200, 310 or 400
};
