#include "nfcefindings.h"

#include "nfceeventfile.h"
#include "nfcefile.h"
#include "nfcereadahead.h"

#include "base/stringgrid.h"

#include <QFileInfo>
#include <algorithm>
#include <atomic>
#include <map>
#include <optional>
#include <thread>
#include <tuple>

namespace {

QString number9(int n) { return QString::number(n).rightJustified(9, u'0'); }
QString serie3(int s) { return QString::number(s).rightJustified(3, u'0'); }
QString dateText(const QDate& d) { return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString(); }

// What one file of the folder is, for the findings.
struct FileFacts {
    QString name;
    std::optional<TNFCeInvoiceFacts> invoice;
    std::optional<TNFeEventFacts> event;
};

FileFacts readFacts(const QString& path, QByteArray& buffer)
{
    FileFacts f;
    f.name = QFileInfo(path).fileName();
    try {
        ReadInvoiceFileBytes(path, buffer);
    } catch (...) {
        return f;  // the listing reports the file
    }
    if (IsNFeEventFile(buffer)) f.event = ReadNFeEventFacts(buffer);
    else f.invoice = ReadNFCeInvoiceFacts(buffer);
    return f;
}

// The facts of every file, in the order of `files`, read on a few threads:
// a folder holds thousands of small files.
std::vector<FileFacts> readAll(const QStringList& files)
{
    std::vector<FileFacts> facts(size_t(files.size()));
    const int threads = int(std::min<qsizetype>(TNFCeReadAhead::DefaultThreads(), files.size() / 64 + 1));
    std::atomic<qsizetype> next{0};
    auto work = [&] {
        QByteArray buffer;
        for (qsizetype i; (i = next.fetch_add(1)) < files.size();) facts[size_t(i)] = readFacts(files[i], buffer);
    };
    std::vector<std::thread> workers;
    try {
        for (int t = 1; t < threads; ++t) workers.emplace_back(work);
    } catch (const std::system_error&) {
        // Fewer threads: the calling thread reads what is left.
    }
    work();
    for (std::thread& w : workers) w.join();
    return facts;
}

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
    return std::tie(kind, serie, number, numberTo, key, file, otherFile)
         < std::tie(o.kind, o.serie, o.number, o.numberTo, o.key, o.file, o.otherFile);
}

std::vector<TAuditFinding> TNFCeFindings::Compute(const QStringList& files, const QDate& from, const QDate& to)
{
    using Kind = TAuditFinding::Kind;
    const std::vector<FileFacts> facts = readAll(files);

    QSet<QString> cancelled;
    std::map<int, std::vector<std::pair<int, int>>> voided;  // by series
    for (const FileFacts& f : facts) {
        if (!f.event) continue;
        if (f.event->AcceptedCancellation()) cancelled.insert(f.event->key);
        if (f.event->AcceptedVoiding()) voided[f.event->serie].emplace_back(f.event->numberFrom, f.event->numberTo);
    }

    std::vector<TAuditFinding> out;
    // Per series: every number with a file, and the numbers of the period.
    std::map<int, std::vector<int>> present, ofPeriod;
    // Per series and number: the files, and whether one is of the period.
    std::map<std::pair<int, int>, std::pair<QStringList, bool>> byNumber;
    for (const FileFacts& f : facts) {
        if (!f.invoice || f.invoice->model != 65) continue;
        const TNFCeInvoiceFacts& nf = *f.invoice;
        const bool inside = inPeriod(nf.emitted, from, to);
        present[nf.serie].push_back(nf.number);
        auto& same = byNumber[{nf.serie, nf.number}];
        same.first.append(f.name);
        same.second = same.second || inside;

        TAuditFinding a;
        a.serie = nf.serie;
        a.number = nf.number;
        a.key = nf.key;
        if (!inside) {
            a.kind = Kind::ForaDoPeriodo;
            a.date = nf.emitted;
            out.push_back(a);
            continue;
        }
        ofPeriod[nf.serie].push_back(nf.number);
        if (cancelled.contains(nf.key)) {
            a.kind = Kind::Cancelada;
            out.push_back(a);
        }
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

    for (auto& [serie, numbers] : ofPeriod) {
        const auto [lo, hi] = std::minmax_element(numbers.begin(), numbers.end());
        const int low = *lo, high = *hi;
        std::vector<int>& have = present[serie];
        std::sort(have.begin(), have.end());
        have.erase(std::unique(have.begin(), have.end()), have.end());
        std::vector<std::pair<int, int>> covered = voided[serie];
        std::sort(covered.begin(), covered.end());
        // The missing stretches between consecutive numbers with a file,
        // less the voided ranges.
        auto emitGap = [&](int a, int b) {
            for (const auto& [vFrom, vTo] : covered) {
                if (vTo < a) continue;
                if (vFrom > b) break;
                if (vFrom > a) out.push_back(TAuditFinding{Kind::Lacuna, serie, a, vFrom - 1});
                a = std::max(a, vTo + 1);
                if (a > b) return;
            }
            out.push_back(TAuditFinding{Kind::Lacuna, serie, a, b});
        };
        auto it = std::lower_bound(have.begin(), have.end(), low);
        for (; it != have.end() && *it < high; ++it) {
            const int next = *(it + 1);
            if (next > *it + 1) emitGap(*it + 1, std::min(next - 1, high));
        }
    }

    for (const auto& [serieNumber, files] : byNumber) {
        if (files.first.size() < 2 || !files.second) continue;
        QStringList names = files.first;
        std::sort(names.begin(), names.end());
        for (qsizetype i = 1; i < names.size(); ++i) {
            TAuditFinding d;
            d.kind = Kind::Duplicada;
            d.serie = serieNumber.first;
            d.number = serieNumber.second;
            d.file = names[0];
            d.otherFile = names[i];
            out.push_back(d);
        }
    }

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

TComparisonFacts TComparisonFacts::Of(const TStringGrid& listing, const TStringGrid& comparison)
{
    TComparisonFacts facts;
    for (int row = 1; row < comparison.RowCount(); ++row) {
        const QString& number = comparison.Cell(0, row);
        if (number.isEmpty()) continue;
        facts.compared = true;
        facts.inBook.insert(number.toInt());
        if (comparison.Cell(17, row) == u"<- DIF") facts.bookRowDif.insert(number.toInt());
    }
    for (int row = 1; row < listing.RowCount(); ++row) {
        if (listing.Cell(6, row) == u"DIF") facts.listingDif.insert(listing.Cell(1, row).toInt());
        if (!listing.Cell(6, row).isEmpty()) facts.compared = true;
    }
    return facts;
}

QString TNFCeFindings::Explain(const TAuditFinding& f, const TComparisonFacts& facts)
{
    using Kind = TAuditFinding::Kind;
    const QString nfce = QStringLiteral("A NFC-e %1").arg(number9(f.number));
    QString text;
    QString effect;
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
    if (!facts.compared && f.kind != Kind::Duplicada && f.kind != Kind::ForaDoPeriodo) return text;
    if (!facts.compared) return text + u' ' + effect;
    if (facts.listingDif.contains(f.number) && f.kind != Kind::Lacuna)
        effect += QStringLiteral(" Na listagem, a linha desse número está marcada \"DIF\".");
    return effect.isEmpty() ? text : text + u' ' + effect;
}
