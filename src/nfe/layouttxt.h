#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <vector>

// One record of a TXT layout: its identifier and its field names in order,
// both in upper case. Field positions start at 1 (the first field after the
// identifier); 0 means that the record has no field of that name.
struct TTxtRecordLayout {
    QString Id;
    QStringList Fields;

    // `nomeMaiusculo` must already be upper case.
    int Position(QStringView upperName) const;

private:
    friend class TLayoutTXT;
    QHash<QString, int> positions_;
};

// The layout of one version of the NF-e TXT layout: for every record identifier
// the ordered list of its field names. Constant data of the program; the four
// instances live for the whole run and are shared read-only.
class TLayoutTXT {
public:
    // The layout of "1.10", "2.00", "3.10" or "4.00" (exact text); nullptr for
    // any other text.
    static const TLayoutTXT* ForVersion(QStringView version);

    const QString& Version() const { return version_; }

    // The layout lines in upper case, one per record, in layout order: a
    // reference in angle brackets padded with blanks, the identifier, "|", then
    // each field name followed by "¨" and "|". The first two lines are the
    // header ("NOTA FISCAL|1") and record A ("A|" + version + "|^ID^").
    const QStringList& Lines() const { return lines_; }

    // The record of that identifier, compared without regard to case; nullptr
    // when the version has no such record.
    const TTxtRecordLayout* Record(QStringView id) const;

    // Position of field `campo` in record `registro`, both compared without
    // regard to case; 0 when the record or the field is not in the layout.
    int Position(QStringView record, QStringView field) const;

    const std::vector<TTxtRecordLayout>& Records() const { return records_; }

private:
    explicit TLayoutTXT(QString version);
    void add(QString id, QStringList fields, const QString& rest = {});

    QString version_;
    QStringList lines_;
    std::vector<TTxtRecordLayout> records_;
    QHash<QString, int> index_;
};

// The layout lines of a version, as TLayoutTXT::Lines(); empty for a version
// that is not one of the four.
QStringList LayoutLines(QStringView version);
