#pragma once

#include "nfceeventfile.h"

#include <QDate>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <vector>

class TStringGrid;

// One finding of an NFC-e folder: something about the files of a period that
// the comparison with the output book shows only as a difference, if at all.
struct TAuditFinding {
    // In the order the lines are sorted.
    enum class Kind { Lacuna, Cancelada, Contingencia, SemAutorizacao, Duplicada, ForaDoPeriodo };
    Kind kind = Kind::Lacuna;
    int serie = 0;
    int number = 0;         // LACUNA: the first missing number
    int numberTo = 0;       // LACUNA: the last missing number
    QString key{};          // CANCELADA, CONTINGENCIA, SEM_AUTORIZACAO
    bool authorised = false;// CONTINGENCIA
    int status = 0;         // SEM_AUTORIZACAO: the protocol's cStat, 0 without one
    QString file{}, otherFile{};  // DUPLICADA: the two file names
    QDate date{};           // FORA_DO_PERIODO: the invoice's date (invalid when unreadable)

    // The line form, fields joined by ";": numbers zero-padded to 9 digits,
    // series to 3, dates dd/mm/yyyy.
    QString Line() const;
    static QString KindName(Kind kind);
    bool operator<(const TAuditFinding& other) const;
};

// What the last comparison showed, as far as the explanations of the
// findings need it.
struct TComparisonFacts {
    bool compared = false;      // the output book was read
    QSet<int> inBook;           // NFC-e numbers of the output book's sales
    QSet<int> listingDif;       // numbers of listing rows marked "DIF"
    QSet<int> bookRowDif;       // numbers of book rows marked "<- DIF"
    // From the two grids of the audit (listing and comparison).
    static TComparisonFacts Of(const TStringGrid& listing, const TStringGrid& comparison);
    // The same with the sets holding only the numbers `findings` name (a
    // finding's number, the range of a LACUNA): all that
    // TNFCeFindings::Explain asks about them, without a set of every sale.
    static TComparisonFacts Of(const TStringGrid& listing, const TStringGrid& comparison,
                               const std::vector<TAuditFinding>& findings);
};

// The findings of an NFC-e folder's files for a period, for NFC-e (model 65):
//
// - LACUNA: numbers of a series missing between the lowest and the highest
//   number dated in the period, less the ranges an accepted voiding file of
//   the folder covers; a number counts as present when any file of the
//   folder carries it, whatever its date. Consecutive numbers form one line.
// - CANCELADA: an invoice of the period whose key has an accepted
//   cancellation event in the folder.
// - CONTINGENCIA: an invoice of the period issued offline (tpEmis 9),
//   AUTORIZADA with an authorising protocol, else PENDENTE.
// - SEM_AUTORIZACAO: an invoice of the period issued normally without an
//   authorising protocol; the protocol's cStat, 0 without one.
// - DUPLICADA: one series and number in two files, one of them at least
//   dated in the period; a number in n files gives n - 1 lines, the first
//   file by name paired with each other.
// - FORA_DO_PERIODO: an invoice dated outside the period.
//
// An invoice's date is the date of its emission (dhEmi). Files that cannot
// be read, TXT-layout files and invoices of other models are left out: the
// listing reports them as it always did.
class TNFCeFindings {
public:
    // The findings of `files` (full paths) from what each holds, `facts[i]`
    // being those of files[i] (null for a file that could not be read),
    // sorted by kind, series, number. Reads nothing: the names of `files`
    // are only used in DUPLICADA lines.
    static std::vector<TAuditFinding> Compute(const QStringList& files, const std::vector<TNFeFileFactsPtr>& facts,
                                              const QDate& from, const QDate& to);
    // The same, reading each file once for its facts, on the listing's
    // read-ahead (no document is parsed).
    static std::vector<TAuditFinding> Compute(const QStringList& files, const QDate& from, const QDate& to);

    // The lines of `findings`, in their order.
    static QStringList Lines(const std::vector<TAuditFinding>& findings);

    // A plain-language explanation of a finding for the user, with the
    // difference of the comparison it accounts for when `facts` come from a
    // comparison.
    static QString Explain(const TAuditFinding& finding, const TComparisonFacts& facts);
};
