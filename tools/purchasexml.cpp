/*
 * Builds the XML text by string concatenation, from the innermost helper outward: tag() writes one
 * element, party() one address block, body() one complete nfeProc, and Documents() joins the
 * bodies and encodes them as UTF-8. The caller's Invoice is only read, so figures such as an
 * item's total or its taxes are taken as given; just the access key, the invoice totals and a few
 * codes are derived here. Key() ties the parts together, because the same 44 digits feed the Id,
 * cNF, cDV and chNFe elements.
 */
#include "purchasexml.h"

#include "base/texthelpers.h"

#include <QHash>

namespace PurchaseXml {

namespace {

// Without escaping, a name such as "A & B" or one holding "<" would make the document malformed.
QString esc(const QString& text) { return text.toHtmlEscaped(); }

QString tag(const char* name, const QString& value)
{
    // Both values go into a single arg() call, which replaces the markers in one pass, so a value
    // that itself contains "%1" is left intact. The tag name is not escaped and must be a valid
    // element name.
    return QStringLiteral("<%1>%2</%1>").arg(QLatin1String(name), esc(value));
}

QString amount(Decimal d) { return FormatDecimalDot(d); }

QString party(const char* cnpjTag, const Party& p, const char* addressTag)
{
    // The length alone decides the element: 11 characters give CPF, any other length gives the tag
    // passed in. The number must therefore come without punctuation.
    QString x = tag(p.cnpj.size() == 11 ? "CPF" : cnpjTag, p.cnpj) + tag("xNome", p.name);
    x += QStringLiteral("<%1>").arg(QLatin1String(addressTag));
    x += tag("xLgr", p.street) + tag("nro", p.number) + tag("xBairro", p.district)
        + tag("cMun", QString::number(p.cityCode)) + tag("xMun", p.city) + tag("UF", p.state)
        + tag("CEP", p.cep) + tag("cPais", QStringLiteral("1058")) + tag("xPais", QStringLiteral("BRASIL"))
        + tag("fone", p.phone);
    x += QStringLiteral("</%1>").arg(QLatin1String(addressTag));
    return x;
}

// Only the listed states are known; any other text, including an empty one, falls back to 31, the
// code for MG. Add a state here before using it in an invoice, as the result goes into both the
// key and cUF.
int stateCode(const QString& uf)
{
    static const QHash<QString, int> codes = {{"MG", 31}, {"ES", 32}, {"RJ", 33}, {"SP", 35}, {"PR", 41},
                                              {"SC", 42}, {"RS", 43}, {"BA", 29}, {"GO", 52}};
    return codes.value(uf, 31);
}

}

QString Invoice::Key() const
{
    // Fixed widths 2+4+14+2+3+9+1+8 make 43 digits: MG, November 2026, series 1 and number 1 give
    // 31, 2611, the CNPJ, 55, 001, 000000001, 1, 10000001. Padding never truncates, so a series
    // above 999 or a number above nine digits would shift what follows. The date must be valid and
    // the CNPJ all digits.
    QString key = QString::number(stateCode(emitter.state)) + issued.toString(QStringLiteral("yyMM"))
        + emitter.cnpj.rightJustified(14, u'0') + QString::number(model).rightJustified(2, u'0')
        + QString::number(series).rightJustified(3, u'0') + QString::number(number).rightJustified(9, u'0')
        + QStringLiteral("1") + QString::number(10000000 + number % 89999999).right(8);
    // Check digit: modulo 11 with weights 2..9 from the right.
    int sum = 0, weight = 2;
    for (int i = key.size() - 1; i >= 0; --i) {
        sum += key[i].digitValue() * weight;
        weight = weight == 9 ? 2 : weight + 1;
    }
    // A remainder of 0 or 1 would give 11 or 10, which is not a single digit, so both become 0. A
    // remainder of 5 gives 6.
    const int rest = sum % 11;
    return key + QString::number(rest < 2 ? 0 : 11 - rest);
}

static QString body(const Invoice& inv)
{
    const QString key = inv.Key();
    QString x = QStringLiteral("<nfeProc xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\">"
                               "<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\">");
    x += QStringLiteral("<infNFe Id=\"NFe%1\" versao=\"4.00\"><ide>").arg(key);
    // The eight digits of cNF start at offset 35, right after the emission type digit, so a change
    // to the layout in Key() must be matched here.
    x += tag("cUF", QString::number(stateCode(inv.emitter.state))) + tag("cNF", key.mid(35, 8))
        + tag("natOp", inv.nature) + tag("mod", QString::number(inv.model))
        + tag("serie", QString::number(inv.series)) + tag("nNF", QString::number(inv.number))
        + tag("dhEmi", inv.issued.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("T09:00:00-03:00"));
    if (inv.left.isValid())
        x += tag("dhSaiEnt", inv.left.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("T10:00:00-03:00"));
    // idDest is 1 when both parties are in the same state and 2 otherwise, compared as plain text.
    x += tag("tpNF", QStringLiteral("1")) + tag("idDest", inv.emitter.state == inv.recipient.state ? "1" : "2")
        + tag("cMunFG", QString::number(inv.emitter.cityCode)) + tag("tpImp", QStringLiteral("1"))
        + tag("tpEmis", QStringLiteral("1")) + tag("cDV", key.right(1)) + tag("tpAmb", QStringLiteral("1"))
        + tag("finNFe", QStringLiteral("1")) + tag("indFinal", QStringLiteral("0"))
        + tag("indPres", QStringLiteral("9")) + tag("procEmi", QStringLiteral("0"))
        + tag("verProc", QStringLiteral("GEN 1.0")) + QStringLiteral("</ide>");
    x += QStringLiteral("<emit>") + party("CNPJ", inv.emitter, "enderEmit") + tag("IE", inv.emitter.ie)
        + tag("CRT", QStringLiteral("3")) + QStringLiteral("</emit>");
    x += QStringLiteral("<dest>") + party("CNPJ", inv.recipient, "enderDest")
        + tag("indIEDest", QStringLiteral("1")) + tag("IE", inv.recipient.ie) + QStringLiteral("</dest>");

    Decimal vBC, vICMS, vBCST, vST, vProd, vDesc, vIPI, vFrete;
    for (std::size_t i = 0; i < inv.items.size(); ++i) {
        const Item& it = inv.items[i];
        x += QStringLiteral("<det nItem=\"%1\"><prod>").arg(i + 1);
        // Quantity and unit price are strings copied as they stand, and total is not computed from
        // them. For 3.0000 units at 10.00 the caller must set total to 30 itself.
        x += tag("cProd", it.code) + tag("cEAN", it.ean) + tag("xProd", it.name) + tag("NCM", it.ncm)
            + tag("CFOP", it.cfop) + tag("uCom", it.unit) + tag("qCom", it.quantity)
            + tag("vUnCom", it.unitPrice) + tag("vProd", amount(it.total)) + tag("cEANTrib", it.ean)
            + tag("uTrib", it.unit) + tag("qTrib", it.quantity) + tag("vUnTrib", it.unitPrice);
        if (it.freight != Decimal()) x += tag("vFrete", amount(it.freight));
        if (it.discount != Decimal()) x += tag("vDesc", amount(it.discount));
        x += tag("indTot", QStringLiteral("1")) + QStringLiteral("</prod><imposto><ICMS>");
        const QString orig = tag("orig", QString::number(it.origin));
        if (!it.cst.isEmpty()) {
            const bool st = it.stBase != Decimal() || it.stValue != Decimal();
            // CST 60 has its own group; any other code is placed by the ST amounts, ICMS10 if
            // either is nonzero and ICMS00 if both are zero.
            const QString group = QStringLiteral("ICMS") + (it.cst == u"60" ? QStringLiteral("60") : st ? QStringLiteral("10") : QStringLiteral("00"));
            x += QStringLiteral("<%1>").arg(group) + orig + tag("CST", it.cst);
            if (it.cst != u"60") {
                x += tag("modBC", QStringLiteral("3")) + tag("vBC", amount(it.icmsBase))
                    + tag("pICMS", amount(it.icmsRate)) + tag("vICMS", amount(it.icmsValue));
                if (st)
                    x += tag("modBCST", QStringLiteral("4")) + tag("vBCST", amount(it.stBase))
                        + tag("pICMSST", QStringLiteral("18.00")) + tag("vICMSST", amount(it.stValue));
            }
            x += QStringLiteral("</%1>").arg(group);
        } else {
            x += QStringLiteral("<ICMSSN102>") + orig + tag("CSOSN", it.csosn) + QStringLiteral("</ICMSSN102>");
        }
        x += QStringLiteral("</ICMS>");
        if (it.ipiValue != Decimal() || it.ipiBase != Decimal()) {
            x += QStringLiteral("<IPI>") + tag("cEnq", QStringLiteral("999")) + QStringLiteral("<IPITrib>")
                + tag("CST", QStringLiteral("50"));
            // A nonzero base selects the percentage form, a zero base the per-unit form. In both,
            // vIPI is ipiValue as given, not a product of the other fields.
            if (it.ipiBase != Decimal())
                x += tag("vBC", amount(it.ipiBase)) + tag("pIPI", amount(it.ipiRate));
            else
                x += tag("qUnid", it.quantity) + tag("vUnid", QStringLiteral("1.0000"));
            x += tag("vIPI", amount(it.ipiValue)) + QStringLiteral("</IPITrib></IPI>");
        }
        x += QStringLiteral("</imposto></det>");
        // The sums take every item's fields, even those its tax group left out, such as icmsBase
        // under CST 60. Leave such fields at zero if the totals are to match the lines.
        vBC += it.icmsBase;
        vICMS += it.icmsValue;
        vBCST += it.stBase;
        vST += it.stValue;
        vProd += it.total;
        vDesc += it.discount;
        vIPI += it.ipiValue;
        vFrete += it.freight;
    }
    // Freight may be set on the invoice, on items or on both, and the two are added, so the same
    // freight must not be entered twice. Products of 10.00 with discount 1.00, ST 2.00 and IPI
    // 0.50 give 11.50; vICMS is not added.
    const Decimal vNF = vProd - vDesc + vST + vIPI + inv.totalFreight + vFrete + inv.totalInsurance + inv.totalOther;
    x += QStringLiteral("<total><ICMSTot>") + tag("vBC", amount(vBC)) + tag("vICMS", amount(vICMS))
        + tag("vICMSDeson", QStringLiteral("0.00")) + tag("vFCP", QStringLiteral("0.00"))
        + tag("vBCST", amount(vBCST)) + tag("vST", amount(vST)) + tag("vFCPST", QStringLiteral("0.00"))
        + tag("vFCPSTRet", QStringLiteral("0.00")) + tag("vProd", amount(vProd))
        + tag("vFrete", amount(inv.totalFreight + vFrete)) + tag("vSeg", amount(inv.totalInsurance))
        + tag("vDesc", amount(vDesc)) + tag("vII", QStringLiteral("0.00")) + tag("vIPI", amount(vIPI))
        + tag("vIPIDevol", QStringLiteral("0.00")) + tag("vPIS", QStringLiteral("0.00"))
        + tag("vCOFINS", QStringLiteral("0.00")) + tag("vOutro", amount(inv.totalOther))
        + tag("vNF", amount(vNF)) + QStringLiteral("</ICMSTot></total>");
    x += QStringLiteral("<transp><modFrete>0</modFrete></transp>");
    x += QStringLiteral("</infNFe></NFe>");
    // Without a protocol the nfeProc holds just the NFe element.
    if (inv.protocol)
        x += QStringLiteral("<protNFe versao=\"4.00\"><infProt>") + tag("tpAmb", QStringLiteral("1"))
            + tag("verAplic", QStringLiteral("SVRS")) + tag("chNFe", key)
            + tag("dhRecbto", inv.issued.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("T09:01:00-03:00"))
            + tag("nProt", inv.protocolNumber) + tag("cStat", QStringLiteral("100"))
            + tag("xMotivo", QStringLiteral("Autorizado o uso da NF-e")) + QStringLiteral("</infProt></protNFe>");
    x += QStringLiteral("</nfeProc>");
    return x;
}

QByteArray Document(const Invoice& invoice) { return Documents({invoice}); }

QByteArray Documents(const std::vector<Invoice>& invoices)
{
    QString x = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
    // body() writes no XML declaration, so it appears once, ahead of the first invoice.
    for (const Invoice& inv : invoices) x += body(inv) + u'\n';
    return x.toUtf8();
}

}
