#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <cstdint>

struct TNFe;
class TLayoutTXT;
struct TRegistroLayoutTXT;

// Reader of an invoice written in the pipe-separated TXT layout of NF-e, layout
// versions 1.10, 2.00, 3.10 and 4.00, into one invoice document.
//
// The reader fills the document it is created on and does not own it. Use:
// create it on a fresh document, CarregarArquivo, LerTxt, discard it. LerTxt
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
    bool CarregarArquivo(const QString& CaminhoArquivo);
    // Loads the lines from the bytes of a file (as CarregarArquivo does).
    void CarregarConteudo(QByteArrayView bytes);

    // False when the loaded lines are not a TXT invoice; otherwise reads every
    // record into the document and returns true.
    bool LerTxt();

    const QStringList& ConteudoArquivo() const { return FConteudoArquivo; }
    const QStringList& LayoutArquivoTXT() const { return FLayoutArquivoTXT; }

    // The text of a file's bytes: a byte-order mark (UTF-8, UTF-16 LE or BE)
    // selects the encoding; without one, bytes that form valid UTF-8 are read
    // as UTF-8 and anything else in the Windows code page 1252.
    static QString DecodificarTexto(QByteArrayView bytes);

    // Value kinds of a field (LerCampo).
    enum class Tipo : std::uint8_t {
        Texto,       // field-text decoded, then trimmed
        TextoOrig,   // as it stands after the leading blanks
        Inteiro,     // digits only, 32 bits
        Inteiro64,   // digits only, 64 bits
        Decimal,     // "." and "," as separator; fixed point of four places
        Double,      // the same number as floating point
        Data,        // AAAA-MM-DD
        DataHora,    // AAAA-MM-DDThh:mm:ss, a time-zone suffix ignored
        Hora,        // hh:mm:ss
    };

private:
    friend struct LeitorRegistrosTXT;

    bool EhArquivoTXT(QString& versao) const;
    void LerRegistro(const QString& Registro);
    // Raw text of field TAG of the current record.
    QString RetornarConteudoTag(QStringView TAG) const;
    // Position of field TAG (upper case) in the current record's layout; 0 when
    // the record or the field is not in the layout.
    int LocalizarPosicaoTAG(QStringView TAG) const;
    // The text of field TAG after the leading blanks; empty for a field the
    // layout does not have.
    QString TextoCampo(QStringView TAG) const;

    TNFe& FNFe;
    QStringList FConteudoArquivo;
    QStringList FLayoutArquivoTXT;
    QString FRegistro;
    QString FID;

    const TLayoutTXT* FLayout = nullptr;
    const TRegistroLayoutTXT* FRegistroLayout = nullptr;
    QStringList FCampos;  // the current record split at "|"; entry 0 is the marker and identifier
    int FVersao = 0;      // 110, 200, 310 or 400
};
