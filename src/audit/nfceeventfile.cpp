#include "nfceeventfile.h"

#include "base/bytesearch.h"

#include <QByteArray>

#include <cstring>

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The text of the first element `name` at or after `from`, up to the next
// '<' (its end tag); empty when there is none. `at` receives where the text
// starts (-1 when not found). `name` is one of this file's short tag names.
QByteArrayView textOf(QByteArrayView bytes, QByteArrayView name, qsizetype from = 0, qsizetype* at = nullptr)
{
    if (at) *at = -1;
    // "<name>" built on the stack: this runs several times per file of a
    // listing.
    char open[32];
    const qsizetype openSize = name.size() + 2;
    if (openSize > qsizetype(sizeof open)) return {};
    open[0] = '<';
    std::memcpy(open + 1, name.data(), std::size_t(name.size()));
    open[openSize - 1] = '>';
    const qsizetype start = bytesearch::IndexOf(bytes, QByteArrayView(open, openSize), from);
    if (start < 0) return {};
    const qsizetype textStart = start + openSize;
    qsizetype end = bytes.indexOf('<', textStart);
    if (end < 0) end = bytes.size();
    if (at) *at = textStart;
    return bytes.sliced(textStart, end - textStart).trimmed();
}

int intOf(QByteArrayView text)
{
    bool ok = false;
    const int v = text.toInt(&ok);
    return ok ? v : 0;
}

// The date of an ISO date or date-time text ("2026-11-14T10:20:30-03:00").
QDate dateOf(QByteArrayView text)
{
    if (text.size() < 10) return {};
    const char* t = text.data();
    auto digits = [t](int at, int count) {
        int v = 0;
        for (int i = at; i < at + count; ++i) {
            if (t[i] < '0' || t[i] > '9') return -1;
            v = v * 10 + (t[i] - '0');
        }
        return v;
    };
    // The usual digits straight to the date; any other text, or digits that
    // make no date, as the date parser reads them.
    const int y = digits(0, 4), m = digits(5, 2), d = digits(8, 2);
    if (y >= 0 && m >= 0 && d >= 0 && t[4] == '-' && t[7] == '-') {
        const QDate date(y, m, d);
        if (date.isValid()) return date;
    }
    return QDate::fromString(QString::fromLatin1(text.first(10)), QStringLiteral("yyyy-MM-dd"));
}
}

TNFeFileRoot NFeFileRootOf(QByteArrayView bytes)
{
    const char* p = bytes.data();
    const char* end = p + bytes.size();
    if (end - p >= 3 && p[0] == '\xEF' && p[1] == '\xBB' && p[2] == '\xBF') p += 3;
    // Past blanks, declarations, processing instructions and comments to the
    // first start tag.
    for (;;) {
        while (p < end && isBlank(*p)) ++p;
        if (end - p < 2 || *p != '<') return TNFeFileRoot::Other;
        if (p[1] == '?' || p[1] == '!') {
            const bool comment = end - p >= 4 && p[2] == '-' && p[3] == '-';
            const QByteArrayView rest(p, end - p);
            const qsizetype close = comment ? rest.indexOf("-->") : rest.indexOf('>');
            if (close < 0) return TNFeFileRoot::Other;
            p += close + (comment ? 3 : 1);
            continue;
        }
        break;
    }
    ++p;
    const char* nameStart = p;
    while (p < end && !isBlank(*p) && *p != '>' && *p != '/') {
        if (*p == ':') nameStart = p + 1;
        ++p;
    }
    const QByteArrayView name(nameStart, p - nameStart);
    if (name == "procEventoNFe") return TNFeFileRoot::Event;
    if (name == "procInutNFe" || name == "retInutNFe") return TNFeFileRoot::Voiding;
    return TNFeFileRoot::Other;
}

bool TNFeEventFacts::AcceptedCancellation() const
{
    return root == TNFeFileRoot::Event && (eventType == 110111 || eventType == 110112)
        && (status == 135 || status == 136 || status == 155);
}

bool TNFeEventFacts::AcceptedVoiding() const
{
    return root == TNFeFileRoot::Voiding && status == 102 && (model == 0 || model == 65) && numberFrom > 0
        && numberTo >= numberFrom;
}

std::optional<TNFeEventFacts> ReadNFeEventFacts(QByteArrayView bytes)
{
    TNFeEventFacts f;
    f.root = NFeFileRootOf(bytes);
    if (f.root == TNFeFileRoot::Other) return std::nullopt;
    if (f.root == TNFeFileRoot::Event) {
        // The request (evento) carries no cStat: the first one is the answer's.
        f.key = QString::fromLatin1(textOf(bytes, "chNFe"));
        f.eventType = intOf(textOf(bytes, "tpEvento"));
        qsizetype answer = bytesearch::IndexOf(bytes, "<retEvento");
        f.status = answer < 0 ? 0 : intOf(textOf(bytes, "cStat", answer));
    } else {
        // The request (inutNFe) carries no cStat either; the range is the
        // request's, or the answer's when the file is the bare answer.
        f.status = intOf(textOf(bytes, "cStat"));
        f.model = intOf(textOf(bytes, "mod"));
        f.serie = intOf(textOf(bytes, "serie"));
        f.numberFrom = intOf(textOf(bytes, "nNFIni"));
        f.numberTo = intOf(textOf(bytes, "nNFFin"));
    }
    return f;
}

std::optional<TNFCeInvoiceFacts> ReadNFCeInvoiceFacts(QByteArrayView bytes)
{
    const qsizetype inf = bytesearch::IndexOf(bytes, "<infNFe");
    if (inf < 0) return std::nullopt;
    TNFCeInvoiceFacts f;
    const qsizetype tagEnd = bytes.indexOf('>', inf);
    const qsizetype id = bytesearch::IndexOf(bytes, "Id=\"NFe", inf);
    if (id >= 0 && (tagEnd < 0 || id < tagEnd)) {
        const qsizetype start = id + 7;
        const qsizetype close = bytes.indexOf('"', start);
        if (close > start) f.key = QString::fromLatin1(bytes.sliced(start, close - start));
    }
    qsizetype at = -1;
    const QByteArrayView model = textOf(bytes, "mod", inf, &at);
    const qsizetype ide = at < 0 ? inf : at;
    f.model = intOf(model);
    f.serie = intOf(textOf(bytes, "serie", ide));
    f.number = intOf(textOf(bytes, "nNF", ide));
    f.emissionType = intOf(textOf(bytes, "tpEmis", ide));
    QByteArrayView date = textOf(bytes, "dhEmi", ide);
    if (date.isEmpty()) date = textOf(bytes, "dEmi", ide);
    f.emitted = dateOf(date);
    const qsizetype prot = bytesearch::IndexOf(bytes, "<protNFe", inf);
    if (prot >= 0) {
        f.hasProtocol = true;
        f.protocolStatus = intOf(textOf(bytes, "cStat", prot));
    }
    return f;
}

TNFeFileFacts ReadNFeFileFacts(QByteArrayView bytes)
{
    TNFeFileFacts f;
    if (IsNFeEventFile(bytes)) f.event = ReadNFeEventFacts(bytes);
    else f.invoice = ReadNFCeInvoiceFacts(bytes);
    return f;
}
