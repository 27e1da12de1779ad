#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <vector>

// One record of a TXT layout: its identifier and its field names in order,
// both in upper case. Field positions start at 1 (the first field after the
// identifier); 0 means that the record has no field of that name.
struct TRegistroLayoutTXT {
    QString Id;
    QStringList Campos;

    // `nomeMaiusculo` must already be upper case.
    int Posicao(QStringView nomeMaiusculo) const;

private:
    friend class TLayoutTXT;
    QHash<QString, int> posicoes_;
};

// The layout of one version of the NF-e TXT layout: for every record identifier
// the ordered list of its field names. Constant data of the program; the four
// instances live for the whole run and are shared read-only.
class TLayoutTXT {
public:
    // The layout of "1.10", "2.00", "3.10" or "4.00" (exact text); nullptr for
    // any other text.
    static const TLayoutTXT* DaVersao(QStringView versao);

    const QString& Versao() const { return versao_; }

    // The layout lines in upper case, one per record, in layout order: a
    // reference in angle brackets padded with blanks, the identifier, "|", then
    // each field name followed by "¨" and "|". The first two lines are the
    // header ("NOTA FISCAL|1") and record A ("A|" + version + "|^ID^").
    const QStringList& Linhas() const { return linhas_; }

    // The record of that identifier, compared without regard to case; nullptr
    // when the version has no such record.
    const TRegistroLayoutTXT* Registro(QStringView id) const;

    // Position of field `campo` in record `registro`, both compared without
    // regard to case; 0 when the record or the field is not in the layout.
    int Posicao(QStringView registro, QStringView campo) const;

    const std::vector<TRegistroLayoutTXT>& Registros() const { return registros_; }

private:
    explicit TLayoutTXT(QString versao);
    void Adicionar(QString id, QStringList campos, const QString& resto = {});

    QString versao_;
    QStringList linhas_;
    std::vector<TRegistroLayoutTXT> registros_;
    QHash<QString, int> indice_;
};

// The layout lines of a version, as TLayoutTXT::Linhas(); empty for a version
// that is not one of the four.
QStringList LayoutTXT(QStringView versao);
