#include "notasfiscais.h"

#include "base/bytesearch.h"
#include "base/cp1252.h"
#include "base/verixaerror.h"

#include <QFile>
#include <array>
#include <cstdint>
#include <cstring>

namespace {

constexpr QByteArrayView DeclaracaoUtf8 = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

// Code page 1252 byte of a code point, or '?' when the code page lacks it.
char Cp1252Of(char32_t cp)
{
    static constexpr char16_t High[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
        0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
        0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
        0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
    };
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return char(cp);
    for (int k = 0; k < 32; ++k)
        if (High[k] == cp) return char(0x80 + k);
    return '?';
}

// Decodes well-formed UTF-8, appending to out (when given); false on any
// malformed sequence (overlong forms, surrogates, values above U+10FFFF,
// truncation). The output never has more bytes than the input.
bool Transcode(QByteArrayView in, QByteArray* out)
{
    const auto* p = reinterpret_cast<const unsigned char*>(in.data());
    const auto* end = p + in.size();
    const qsizetype base = out ? out->size() : 0;
    if (out) out->resize(base + in.size());
    char* w = out ? out->data() + base : nullptr;
    while (p < end) {
        unsigned char b = *p;
        if (b < 0x80) {
            // Runs of ASCII are the common case.
            const auto* q = p;
            // Eight bytes at a time while none has its high bit set.
            while (end - q >= 8) {
                std::uint64_t w;
                std::memcpy(&w, q, 8);
                if (w & 0x8080808080808080ull) break;
                q += 8;
            }
            while (q < end && *q < 0x80) ++q;
            if (w) {
                std::memcpy(w, p, std::size_t(q - p));
                w += q - p;
            }
            p = q;
            continue;
        }
        char32_t cp;
        int n;
        if (b >= 0xC2 && b <= 0xDF) { cp = b & 0x1F; n = 1; }
        else if (b >= 0xE0 && b <= 0xEF) { cp = b & 0x0F; n = 2; }
        else if (b >= 0xF0 && b <= 0xF4) { cp = b & 0x07; n = 3; }
        else return false;
        if (end - p <= n) return false;
        for (int k = 1; k <= n; ++k) {
            if ((p[k] & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (p[k] & 0x3F);
        }
        if ((n == 2 && cp < 0x800) || (n == 3 && cp < 0x10000) || cp > 0x10FFFF
            || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        if (w) {
            if (cp > 0xFFFF) {  // a surrogate pair: two characters
                *w++ = '?';
                *w++ = '?';
            } else {
                *w++ = Cp1252Of(cp);
            }
        }
        p += n + 1;
    }
    if (out) out->resize(w - out->data());
    return true;
}

// Byte range of the first declaration: from the first "<?" through the next "?>".
bool FindDeclaration(QByteArrayView text, qsizetype& from, qsizetype& to)
{
    from = bytesearch::IndexOf(text, "<?");
    if (from < 0) return false;
    qsizetype e = bytesearch::IndexOf(text, "?>", from + 2);
    if (e < 0) return false;
    to = e + 2;
    return true;
}

bool HasDeclaration(QByteArrayView text)
{
    qsizetype a, b;
    return FindDeclaration(text, a, b);
}

// The text as UTF-8 when it is valid, else as it stands (code page bytes);
// optionally without its first declaration, which is cut from the undecoded
// text so that no character of the code page's '?' stand-ins can end it early.
QByteArray DecodeUtf8OrKeep(QByteArrayView text, bool semDeclaracao)
{
    qsizetype d0 = 0, d1 = 0;
    const bool temDecl = semDeclaracao && FindDeclaration(text, d0, d1);
    QByteArray out;
    out.reserve(text.size());
    bool ok;
    if (temDecl) {
        ok = Transcode(text.first(d0), &out) && Transcode(text.sliced(d0, d1 - d0), nullptr)
             && Transcode(text.sliced(d1), &out);
    } else {
        ok = Transcode(text, &out);
    }
    // A byte-order mark decodes to nothing: drop it from the start.
    if (ok && out.startsWith("?") && text.startsWith("\xEF\xBB\xBF")) out.remove(0, 1);
    // Nothing decoded (invalid bytes, or an empty text): the code page text. A
    // text with a declaration never decodes to nothing.
    if (ok && out.isEmpty() && !temDecl) ok = false;
    if (ok) return out;
    QByteArray raw = text.toByteArray();
    if (temDecl) raw.remove(d0, d1 - d0);
    return raw;
}

// Document-wide entities after "&amp;": every remaining reference starts with
// '&' and ends at the next ';', and no replacement produces a '&', so one
// left-to-right pass gives the same text as one pass per entity.
struct Entidade {
    QByteArrayView nome;
    char letra;
};
constexpr Entidade Entidades[] = {
    {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&#39;", '\''}, {"&#45;", '-'},
    {"&aacute;", '\xE1'}, {"&Aacute;", '\xC1'}, {"&acirc;", '\xE2'}, {"&Acirc;", '\xC2'},
    {"&atilde;", '\xE3'}, {"&Atilde;", '\xC3'}, {"&agrave;", '\xE0'}, {"&Agrave;", '\xC0'},
    {"&eacute;", '\xE9'}, {"&Eacute;", '\xC9'}, {"&ecirc;", '\xEA'}, {"&Ecirc;", '\xCA'},
    {"&iacute;", '\xED'}, {"&Iacute;", '\xCD'}, {"&oacute;", '\xF3'}, {"&Oacute;", '\xD3'},
    {"&otilde;", '\xF5'}, {"&Otilde;", '\xD5'}, {"&ocirc;", '\xF4'}, {"&Ocirc;", '\xD4'},
    {"&uacute;", '\xFA'}, {"&Uacute;", '\xDA'}, {"&uuml;", '\xFC'}, {"&Uuml;", '\xDC'},
    {"&ccedil;", '\xE7'}, {"&Ccedil;", '\xC7'}, {"&apos;", '\''},
};

}  // namespace

namespace notasfiscais {

bool IsWellFormedUtf8(QByteArrayView bytes) { return Transcode(bytes, nullptr); }

QByteArray Utf8CharsToCp1252(QByteArrayView utf8)
{
    QByteArray out;
    out.reserve(utf8.size());
    Transcode(utf8, &out);
    return out;
}

QByteArray Utf8ToCp1252(QByteArrayView utf8, bool* ok)
{
    QByteArray out;
    out.reserve(utf8.size());
    const bool valid = Transcode(utf8, &out);
    if (valid && out.startsWith("?") && utf8.startsWith("\xEF\xBB\xBF")) out.remove(0, 1);
    if (ok) *ok = valid;
    return valid ? out : QByteArray();
}

QByteArray DecodeEntities(QByteArray text)
{
    if (!text.contains('&')) return text;
    text.replace("&amp;", "&");
    QByteArray out;
    out.reserve(text.size());
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        qsizetype amp = text.indexOf('&', i);
        if (amp < 0) {
            out.append(text.constData() + i, n - i);
            break;
        }
        out.append(text.constData() + i, amp - i);
        const QByteArrayView resto = QByteArrayView(text).sliced(amp);
        const Entidade* hit = nullptr;
        for (const Entidade& e : Entidades)
            if (resto.startsWith(e.nome)) { hit = &e; break; }
        if (hit) {
            out.append(hit->letra);
            i = amp + hit->nome.size();
        } else {
            out.append('&');
            i = amp + 1;
        }
    }
    return out;
}

QByteArray RemoveDefaultNamespace(QByteArray text)
{
    static constexpr QByteArrayView ns = " xmlns=\"http://www.portalfiscal.inf.br/nfe\"";
    qsizetype p = bytesearch::IndexOf(text, ns);
    if (p < 0) return text;
    // One copy with every occurrence left out, found left to right.
    QByteArray out;
    out.reserve(text.size());
    qsizetype from = 0;
    for (; p >= 0; p = bytesearch::IndexOf(text, ns, from)) {
        out.append(text.constData() + from, p - from);
        from = p + ns.size();
    }
    out.append(text.constData() + from, text.size() - from);
    return out;
}

QByteArray WithDeclaration(QByteArray bytes)
{
    if (!HasDeclaration(bytes)) bytes.prepend(DeclaracaoUtf8.data(), DeclaracaoUtf8.size());
    return bytes;
}

QByteArray DecodedText(QByteArray texto)
{
    return xmlscan::IsUtf8Declared(texto) ? DecodeUtf8OrKeep(texto, true) : texto;
}

QByteArray ReaderText(const QByteArray& documento)
{
    QByteArray t = xmlscan::IsUtf8Declared(documento) ? DecodeUtf8OrKeep(documento, false) : documento;
    t = DecodeEntities(std::move(t));
    return RemoveDefaultNamespace(std::move(t));
}

std::vector<QByteArrayView> CutDocuments(QByteArrayView text, const EndMarkers& markers)
{
    std::vector<QByteArrayView> docs;
    CutDocuments(text, markers, docs);
    return docs;
}

void CutDocuments(QByteArrayView text, const EndMarkers& markers, std::vector<QByteArrayView>& docs)
{
    // Each marker yields its next occurrence at or after the current start.
    // Trimming the text's end never cuts a marker (they end in '>'), so the
    // positions stay valid.
    struct Marca {
        const std::vector<qsizetype>& pos;
        std::size_t next = 0;
        qsizetype Em(qsizetype de)
        {
            while (next < pos.size() && pos[next] < de) ++next;
            return next < pos.size() ? pos[next] : -1;
        }
    };
    Marca nfe{markers.nfe}, nfeProc{markers.nfeProc}, procNFe{markers.procNFe};
    docs.clear();
    qsizetype ini = 0;
    qsizetype fim = text.size();
    while (nfe.Em(ini) >= 0) {
        qsizetype corte;
        if (qsizetype p = nfeProc.Em(ini); p >= 0) corte = p + 10;
        else if (qsizetype q = procNFe.Em(ini); q >= 0) corte = q + 10;
        else corte = nfe.Em(ini) + 6;
        docs.push_back(text.sliced(ini, corte - ini));
        ini = corte;
        while (ini < fim && static_cast<unsigned char>(text[ini]) <= ' ') ++ini;
        while (fim > ini && static_cast<unsigned char>(text[fim - 1]) <= ' ') --fim;
        text = text.first(fim);
    }
}

bool EndMarkers::AddAt(QByteArrayView text, qsizetype p)
{
    // A marker starts "</" and its third byte tells which one it is.
    if (text.size() - p < 3 || text[p] != '<' || text[p + 1] != '/') return false;
    static constexpr QByteArrayView tags[] = {"</NFe>", "</nfeProc>", "</procNFe>"};
    const char c = text[p + 2];
    const int k = c == 'N' ? 0 : c == 'n' ? 1 : c == 'p' ? 2 : -1;
    if (k < 0 || !text.sliced(p).startsWith(tags[k])) return false;
    (k == 0 ? nfe : k == 1 ? nfeProc : procNFe).push_back(p);
    return true;
}

std::vector<QByteArrayView> SplitDocuments(QByteArrayView text)
{
    // Every position of the three end markers, listed in one pass over the
    // closing tags, then the documents cut at them.
    EndMarkers markers;
    const char* d = text.data();
    const qsizetype n = text.size();
    qsizetype p = 0;
#if defined(__SSE2__) || defined(_M_X64) || defined(_M_AMD64)
    // Sixteen places at a time: a '/' with 'N', 'n' or 'p' after it, the
    // few places where a marker's second and third bytes can be.
    const __m128i slash = _mm_set1_epi8('/');
    const __m128i bigN = _mm_set1_epi8('N'), smallN = _mm_set1_epi8('n'), smallP = _mm_set1_epi8('p');
    for (; p + 18 <= n; p += 16) {
        const __m128i x1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + p + 1));
        const __m128i x2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + p + 2));
        const __m128i third = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(x2, bigN), _mm_cmpeq_epi8(x2, smallN)),
                                           _mm_cmpeq_epi8(x2, smallP));
        unsigned m = unsigned(_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(x1, slash), third)));
        for (; m; m &= m - 1) markers.AddAt(text, p + bytesearch::CountTrailingZeros(m));
    }
#endif
    for (; p + 2 < n; ++p) markers.AddAt(text, p);
    return CutDocuments(text, markers);
}

}  // namespace notasfiscais

// ============================================================================

NotaFiscal::NotaFiscal() = default;

QByteArray NotaFiscal::XMLOriginal() const
{
    QByteArray utf8 = DecodeCp1252(original_).toUtf8();
    if (!HasDeclaration(utf8)) utf8.prepend(DeclaracaoUtf8.data(), DeclaracaoUtf8.size());
    return utf8;
}

bool NotaFiscal::ReadXml(const QString& texto) { return ReadXml(QByteArrayView(EncodeCp1252(texto))); }

bool NotaFiscal::ReadXml(QByteArrayView texto)
{
    original_ = texto.toByteArray();
    NFeR.Scanner.SetText(notasfiscais::ReaderText(original_));
    return NFeR.Read();
}

void TNotasFiscais::Clear() { items_.clear(); }

NotaFiscal& TNotasFiscais::Add()
{
    auto nota = std::make_unique<NotaFiscal>();
    TNFe& n = nota->NFe;
    n.Ide.modelo = 65;
    n.infNFe.Versao = 4.00;
    n.Ide.tpNF = tnSaida;
    n.Ide.indPag = ipVista;
    n.Ide.verProc = QStringLiteral("Verixa " VERIXA_VERSION);
    n.Ide.tpAmb = taHomologacao;
    n.Ide.tpEmis = teNormal;
    n.Emit.EnderEmit.xPais = QStringLiteral("BRASIL");
    n.Emit.EnderEmit.cPais = 1058;
    n.Emit.EnderEmit.nro = QStringLiteral("SEM NUMERO");
    n.Dest.EnderDest.xPais = QStringLiteral("BRASIL");
    n.Dest.EnderDest.cPais = 1058;
    items_.push_back(std::move(nota));
    return *items_.back();
}

bool TNotasFiscais::LoadFromBytes(QByteArray texto, bool /*gerarXML*/)
{
    // Regenerating the XML is never asked for in this system; the flag is accepted and ignored.
    texto = notasfiscais::DecodedText(std::move(texto));
    for (QByteArrayView doc : notasfiscais::SplitDocuments(texto)) Add().ReadXml(doc);
    return Count() > 0;
}

bool TNotasFiscais::LoadFromString(const QString& texto, bool gerarXML)
{
    return LoadFromBytes(EncodeCp1252(texto), gerarXML);
}

bool TNotasFiscais::LoadFromStream(QIODevice& stream, bool gerarXML)
{
    if (!stream.isSequential()) stream.seek(0);
    return LoadFromBytes(stream.readAll(), gerarXML);
}

bool TNotasFiscais::LoadFromFile(const QString& path, bool gerarXML)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw VerixaError(QStringLiteral("Cannot open file \"%1\". %2").arg(path, f.errorString()));
    QByteArray bytes = f.readAll();
    f.close();
    return LoadFromFileBytes(std::move(bytes), path, gerarXML);
}

bool TNotasFiscais::LoadFromFileBytes(QByteArray bytes, const QString& path, bool gerarXML)
{
    const int antes = Count();
    const bool ok = LoadFromBytes(notasfiscais::WithDeclaration(std::move(bytes)), gerarXML);
    if (ok)
        for (int i = antes; i < Count(); ++i) Items(i).NomeArq = path;
    return ok;
}
