/*
 * Turns the facts read from a folder's files into sorted findings, and each finding into a line of
 * fields or an explanation in Portuguese. Compute passes over the facts twice, first for accepted
 * cancellations and voided ranges, then for the invoices, and derives gaps and duplicates from the
 * numbers gathered on the second pass. The overload without facts fetches them through the
 * read-ahead and hands them on. TComparisonFacts::Of takes from the two grids what Explain needs
 * to tell how a finding bears on the output book. Nothing is kept between calls.
 */
#include "nfcefindings.h"

#include "nfceeventfile.h"
#include "nfcereadahead.h"

#include "base/stringgrid.h"
#include "nfe/notasfiscais.h"

#include <QFileInfo>
#include <algorithm>
#include <map>
#include <tuple>

namespace {

// Pads but does not cut: 42 becomes 000000042, and a number of ten digits stays whole.
QString number9(int n) { return QString::number(n).rightJustified(9, u'0'); }
QString serie3(int s) { return QString::number(s).rightJustified(3, u'0'); }
QString dateText(const QDate& d) { return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString(); }

// Both ends belong to the period. An invalid date is never inside, so an invoice whose date could
// not be read ends up as FORA_DO_PERIODO.
bool inPeriod(const QDate& d, const QDate& from, const QDate& to) { return d.isValid() && d >= from && d <= to; }

}

QString TAuditFinding::KindName(Kind kind)
{
    switch (kind) {
    case Kind::Lacuna: return QStringLiteral("LACUNA");
    case Kind::Cancelada: return QStringLiteral("CANCELADA");
    case Kind::Contingencia: return QStringLiteral("CONTINGENCIA");
    case Kind::SemAutorizacao: return QStringLiteral("SEM_AUTORIZACAO");
    case Kind::Duplicada: return QStringLiteral("DUPLICADA");
    case Kind::ForaDoPeriodo: return QStringLiteral("FORA_DO_PERIODO");
    }
    return QString();
}

QString TAuditFinding::Line() const
{
    QStringList f{KindName(kind)};
    // The fields after the kind differ from kind to kind, so the first field tells how to read the
    // rest. Series 1 lacking 6 to 8 gives LACUNA;001;000000006;000000008.
    switch (kind) {
    case Kind::Lacuna: f << serie3(serie) << number9(number) << number9(numberTo); break;
    case Kind::Cancelada: f << number9(number) << key; break;
    case Kind::Contingencia:
        f << number9(number) << key << (authorised ? QStringLiteral("AUTORIZADA") : QStringLiteral("PENDENTE"));
        break;
    case Kind::SemAutorizacao: f << number9(number) << key << QString::number(status); break;
    case Kind::Duplicada: f << serie3(serie) << number9(number) << file << otherFile; break;
    case Kind::ForaDoPeriodo: f << number9(number) << dateText(date); break;
    }
    return f.join(u';');
}

bool TAuditFinding::operator<(const TAuditFinding& o) const
{
    // The kind compares by its place in the enum, so reordering Kind reorders the findings. Fields
    // that a kind does not use keep their defaults and tie, leaving the later ones to decide.
    return std::tie(kind, serie, number, numberTo, key, file, otherFile)
         < std::tie(o.kind, o.serie, o.number, o.numberTo, o.key, o.file, o.otherFile);
}

std::vector<TAuditFinding> TNFCeFindings::Compute(const QStringList& files, const QDate& from, const QDate& to)
{
    TNotasFiscais unused;  // the read-ahead parses no document for the findings
    TNFCeReadAhead read(files, TNFCeReadAhead::DefaultThreads(), unused, nullptr,
                        TNFCeReadAhead::Purpose::FindingsOnly);
    std::vector<TNFeFileFactsPtr> facts;
    facts.reserve(size_t(files.size()));
    // Taken in the order of the files, one for each, because the other overload matches facts to
    // names by index.
    for (qsizetype i = 0; i < files.size(); ++i) facts.push_back(read.Take(i).facts);
    return Compute(files, facts, from, to);
}

std::vector<TAuditFinding> TNFCeFindings::Compute(const QStringList& files, const std::vector<TNFeFileFactsPtr>& facts,
                                                  const QDate& from, const QDate& to)
{
    using Kind = TAuditFinding::Kind;
    // Lists of different lengths are read up to the shorter one, so neither index can run past its
    // end.
    const size_t count = std::min(size_t(files.size()), facts.size());

    QSet<QString> cancelled;
    std::map<int, std::vector<std::pair<int, int>>> voided;  // by series
    // Events need a pass of their own before the invoices: a cancellation may stand after its
    // invoice in the list, and the invoice pass must already know every cancelled key.
    for (size_t i = 0; i < count; ++i) {
        const TNFeFileFacts* f = facts[i].get();
        if (!f || !f->event) continue;
        if (f->event->AcceptedCancellation()) cancelled.insert(f->event->key);
        if (f->event->AcceptedVoiding()) voided[f->event->serie].emplace_back(f->event->numberFrom, f->event->numberTo);
    }

    std::vector<TAuditFinding> out;
    // Every NFC-e file: its series, number, place in `files` and whether it
    // is dated in the period; sorted below, it gives the numbers with a file
    // per series and the files of each number.
    struct Numbered {
        int serie, number;
        size_t file;
        bool inside;
    };
    std::vector<Numbered> numbered;
    numbered.reserve(count);
    // Per series: the lowest and highest number dated in the period.
    std::map<int, std::pair<int, int>> ofPeriod;
    for (size_t i = 0; i < count; ++i) {
        const TNFeFileFacts* f = facts[i].get();
        if (!f || !f->invoice || f->invoice->model != 65) continue;
        const TNFCeInvoiceFacts& nf = *f->invoice;
        const bool inside = inPeriod(nf.emitted, from, to);
        // Recorded before the period is checked, since an invoice dated outside it still fills a
        // gap and can still be half of a duplicate.
        numbered.push_back({nf.serie, nf.number, i, inside});

        TAuditFinding a;
        a.serie = nf.serie;
        a.number = nf.number;
        a.key = nf.key;
        // An invoice outside the period gets this finding alone. Leaving here also keeps its
        // number from widening the range in which gaps are sought.
        if (!inside) {
            a.kind = Kind::ForaDoPeriodo;
            a.date = nf.emitted;
            out.push_back(a);
            continue;
        }
        // The first invoice of a series sets both ends, later ones only push them apart: 12, 5, 9
        // gives 12-12, then 5-12, then 5-12 again.
        const auto [range, first] = ofPeriod.try_emplace(nf.serie, nf.number, nf.number);
        if (!first) {
            range->second.first = std::min(range->second.first, nf.number);
            range->second.second = std::max(range->second.second, nf.number);
        }
        // Does not end the checks: a cancelled invoice can also be reported as contingency or as
        // lacking authorisation, so one file may give two findings.
        if (cancelled.contains(nf.key)) {
            a.kind = Kind::Cancelada;
            out.push_back(a);
        }
        // Offline issue is tested first, so a contingency invoice without authorisation is
        // reported as PENDENTE and not a second time as SEM_AUTORIZACAO.
        if (nf.emissionType == 9) {
            a.kind = Kind::Contingencia;
            a.authorised = nf.Authorised();
            out.push_back(a);
        } else if (!nf.Authorised()) {
            a.kind = Kind::SemAutorizacao;
            a.status = nf.protocolStatus;
            out.push_back(a);
        }
    }
    // The gap search needs series and number in order, and the duplicate search needs equal pairs
    // side by side. Both loops below rely on this order.
    std::sort(numbered.begin(), numbered.end(), [](const Numbered& a, const Numbered& b) {
        return std::tie(a.serie, a.number, a.file) < std::tie(b.serie, b.number, b.file);
    });

    for (const auto& [serie, lowHigh] : ofPeriod) {
        const auto [low, high] = lowHigh;
        // The numbers of the series with a file, once each.
        std::vector<int> have;
        // Compares the series alone, which works because the series is the first sort key. The
        // zeros in the probe value play no part.
        const auto sameSerie = std::equal_range(numbered.begin(), numbered.end(), Numbered{serie, 0, 0, false},
                                                [](const Numbered& a, const Numbered& b) { return a.serie < b.serie; });
        for (auto n = sameSerie.first; n != sameSerie.second; ++n)
            if (have.empty() || have.back() != n->number) have.push_back(n->number);
        // A series without voidings gets an empty list here. Sorting by first number lets emitGap
        // walk the ranges once, from left to right.
        std::vector<std::pair<int, int>> covered = voided[serie];
        std::sort(covered.begin(), covered.end());
        // The missing stretches between consecutive numbers with a file,
        // less the voided ranges.
        const auto gap = [&](int from, int to) {
            TAuditFinding f;
            f.kind = Kind::Lacuna;
            f.serie = serie;
            f.number = from;
            f.numberTo = to;
            return f;
        };
        // Reports what is left of a to b once the voided ranges are cut out, with a moving past
        // each range. With files for 5 and 12 and a voiding of 7 to 8, the stretch 6 to 11 gives
        // the gaps 6-6 and 9-11. Overlapping ranges do no harm, as a only ever moves forward.
        auto emitGap = [&](int a, int b) {
            for (const auto& [vFrom, vTo] : covered) {
                if (vTo < a) continue;
                if (vFrom > b) break;
                if (vFrom > a) out.push_back(gap(a, vFrom - 1));
                a = std::max(a, vTo + 1);
                if (a > b) return;
            }
            out.push_back(gap(a, b));
        };
        // Both low and high come from invoices with a file, so both are in the list. That is why
        // the element after any number below high exists and can be read without a check.
        auto it = std::lower_bound(have.begin(), have.end(), low);
        for (; it != have.end() && *it < high; ++it) {
            const int next = *(it + 1);
            if (next > *it + 1) emitGap(*it + 1, std::min(next - 1, high));
        }
    }

    // Each series and number in more than one file, one of them at least in
    // the period: the first file by name paired with each other.
    for (size_t i = 0; i < numbered.size();) {
        // Finds the end of the run with the same series and number; i then jumps to it, so each
        // run is handled once.
        size_t end = i + 1;
        bool inside = numbered[i].inside;
        for (; end < numbered.size() && numbered[end].serie == numbered[i].serie
               && numbered[end].number == numbered[i].number;
             ++end)
            inside = inside || numbered[end].inside;
        if (end - i >= 2 && inside) {
            // Sorted by bare file name, not by path or place in the list, so the pairing does not
            // depend on the order of the files. Names a, b and c give the pairs a-b and a-c.
            QStringList names;
            for (size_t k = i; k < end; ++k) names.append(QFileInfo(files[qsizetype(numbered[k].file)]).fileName());
            std::sort(names.begin(), names.end());
            for (qsizetype k = 1; k < names.size(); ++k) {
                TAuditFinding d;
                d.kind = Kind::Duplicada;
                d.serie = numbered[i].serie;
                d.number = numbered[i].number;
                d.file = names[0];
                d.otherFile = names[k];
                out.push_back(d);
            }
        }
        i = end;
    }

    // The findings were appended per file, then per series, then per duplicate, so only this sort
    // brings them into the promised order.
    std::sort(out.begin(), out.end());
    return out;
}

QStringList TNFCeFindings::Lines(const std::vector<TAuditFinding>& findings)
{
    QStringList lines;
    lines.reserve(qsizetype(findings.size()));
    for (const TAuditFinding& f : findings) lines.append(f.Line());
    return lines;
}

namespace {

// The facts of the two grids, the numbers `keep` refuses left out of the sets.
template <typename Keep>
TComparisonFacts factsOf(const TStringGrid& listing, const TStringGrid& comparison, Keep keep)
{
    TComparisonFacts facts;
    // Row 0 is skipped in both grids. A row with an empty number cell counts for nothing, not even
    // as a sign that a comparison took place.
    for (int row = 1; row < comparison.RowCount(); ++row) {
        const QString& number = comparison.Cell(0, row);
        if (number.isEmpty()) continue;
        // Set before the filter is asked, so that a book whose numbers are all refused still
        // counts as compared. Explain would otherwise drop its remarks about the book.
        facts.compared = true;
        const int n = number.toInt();
        if (!keep(n)) continue;
        facts.inBook.insert(n);
        if (comparison.Cell(17, row) == u"<- DIF") facts.bookRowDif.insert(n);
    }
    for (int row = 1; row < listing.RowCount(); ++row) {
        const QString& mark = listing.Cell(6, row);
        // Any mark proves that a comparison ran, even when the book gave no rows; only DIF puts
        // the number in the set.
        if (mark.isEmpty()) continue;
        facts.compared = true;
        if (mark == u"DIF") {
            const int n = listing.Cell(1, row).toInt();
            if (keep(n)) facts.listingDif.insert(n);
        }
    }
    return facts;
}

}

TComparisonFacts TComparisonFacts::Of(const TStringGrid& listing, const TStringGrid& comparison)
{
    return factsOf(listing, comparison, [](int) { return true; });
}

TComparisonFacts TComparisonFacts::Of(const TStringGrid& listing, const TStringGrid& comparison,
                                      const std::vector<TAuditFinding>& findings)
{
    // The numbers named, as sorted ranges apart from one another.
    std::vector<std::pair<int, int>> named;
    named.reserve(findings.size());
    // Outside LACUNA, numberTo stays 0, so the larger of the two makes a range of one number.
    for (const TAuditFinding& f : findings) named.emplace_back(f.number, std::max(f.number, f.numberTo));
    std::sort(named.begin(), named.end());
    std::vector<std::pair<int, int>> ranges;
    for (const auto& range : named) {
        // Joins ranges that overlap or touch: 5-5, 6-8 and 12-12 become 5-8 and 12-12. The sum is
        // done in 64 bits because adding 1 to the largest int would overflow.
        if (!ranges.empty() && qint64(range.first) <= qint64(ranges.back().second) + 1)
            ranges.back().second = std::max(ranges.back().second, range.second);
        else
            ranges.push_back(range);
    }
    return factsOf(listing, comparison, [&ranges](int n) {
        // The ranges are sorted and disjoint, so only the last one starting at or before n can
        // hold it. With 5-8 and 12-12, 7 is kept, while 10 finds 5-8 and is refused.
        auto after = std::upper_bound(ranges.begin(), ranges.end(), n, [](int v, const auto& r) { return v < r.first; });
        return after != ranges.begin() && std::prev(after)->second >= n;
    });
}

QString TNFCeFindings::Explain(const TAuditFinding& f, const TComparisonFacts& facts)
{
    using Kind = TAuditFinding::Kind;
    const QString nfce = QStringLiteral("A NFC-e %1").arg(number9(f.number));
    QString text;
    QString effect;
    // The sets hold bare numbers without a series, so a sale is matched by its number alone.
    const bool inBook = facts.inBook.contains(f.number);
    switch (f.kind) {
    case Kind::Lacuna: {
        text = f.number == f.numberTo
                   ? QStringLiteral("Falta na pasta o arquivo da NFC-e %1 da série %2").arg(number9(f.number), serie3(f.serie))
                   : QStringLiteral("Faltam na pasta os arquivos das NFC-e %1 a %2 da série %3")
                         .arg(number9(f.number), number9(f.numberTo), serie3(f.serie));
        text += QStringLiteral(", e nenhum arquivo de inutilização cobre esses números. "
                               "Ou o XML não foi guardado, ou a numeração precisa ser inutilizada.");
        int booked = 0;
        // Counts the missing numbers that the book does have, and stops once the count has passed
        // a million.
        for (int n = f.number; n <= f.numberTo && booked <= 1000000; ++n)
            if (facts.inBook.contains(n)) ++booked;
        if (facts.compared)
            effect = booked > 0
                         ? QStringLiteral("%1 dessas vendas consta(m) no livro de saída sem arquivo: "
                                          "aparecem no memo como \"XML não encontrado\".").arg(booked)
                         : QStringLiteral("Nenhuma dessas vendas consta no livro de saída.");
        break;
    }
    case Kind::Cancelada:
        text = nfce + QStringLiteral(" foi cancelada: há na pasta um evento de cancelamento aceito pela SEFAZ para a chave %1. "
                                     "O arquivo da nota continua na pasta e entra na listagem.").arg(f.key);
        if (facts.compared)
            effect = inBook ? QStringLiteral("A venda ainda consta no livro de saída como não cancelada: "
                                             "o livro traz uma venda que não vale mais e o total do livro fica maior. "
                                             "Cancele a venda no terminal.")
                            : QStringLiteral("A venda já está fora do livro de saída; o arquivo fica na listagem "
                                             "sem venda correspondente e explica essa diferença de registros.");
        break;
    case Kind::Contingencia:
        text = nfce + (f.authorised
                           ? QStringLiteral(" foi emitida em contingência (offline) e depois autorizada.")
                           : QStringLiteral(" foi emitida em contingência (offline) e ainda não tem autorização: "
                                            "precisa ser transmitida à SEFAZ."));
        if (facts.compared)
            effect = inBook ? QStringLiteral("A venda consta no livro de saída.")
                            : QStringLiteral("O livro de saída só traz vendas autorizadas e fora de contingência: "
                                             "a venda não consta nele e o arquivo fica sem venda correspondente.");
        break;
    case Kind::SemAutorizacao:
        text = nfce + (f.status == 0 ? QStringLiteral(" foi emitida normalmente mas o arquivo não tem protocolo de autorização.")
                                     : QStringLiteral(" tem protocolo com situação %1, que não autoriza o uso da nota.")
                                           .arg(f.status))
             + QStringLiteral(" Sem autorização o documento não tem valor fiscal.");
        if (facts.compared)
            effect = inBook ? QStringLiteral("Mesmo assim a venda consta no livro de saída: confira o protocolo no terminal.")
                            : QStringLiteral("A venda não consta no livro de saída: o arquivo fica sem venda correspondente.");
        break;
    case Kind::Duplicada:
        // All four values go in with one arg call, so a file name that itself contains %1 is not
        // taken for a placeholder.
        text = QStringLiteral("O número %1 da série %2 aparece em dois arquivos (%3 e %4).")
                   .arg(number9(f.number), serie3(f.serie), f.file, f.otherFile);
        effect = QStringLiteral("A listagem conta os dois arquivos: o total dos XML e a contagem de registros "
                                "ficam maiores que os do livro.");
        break;
    case Kind::ForaDoPeriodo:
        text = nfce + QStringLiteral(" tem data de emissão %1, fora do período escolhido.").arg(dateText(f.date));
        effect = QStringLiteral("A listagem lê todos os arquivos da pasta, mas o livro de saída só traz as vendas do período: "
                                "o arquivo aparece sem venda correspondente.");
        break;
    }
    // Without a comparison only duplicates and invoices outside the period have an effect to tell,
    // as theirs follows from the files alone. The other kinds give just the text.
    if (!facts.compared && f.kind != Kind::Duplicada && f.kind != Kind::ForaDoPeriodo) return text;
    if (!facts.compared) return text + u' ' + effect;
    // A gap is left out because its numbers have no file of that series; a match could only come
    // from another series with the same number.
    if (facts.listingDif.contains(f.number) && f.kind != Kind::Lacuna)
        effect += QStringLiteral(" Na listagem, a linha desse número está marcada \"DIF\".");
    return effect.isEmpty() ? text : text + u' ' + effect;
}
