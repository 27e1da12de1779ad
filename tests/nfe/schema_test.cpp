// The field schema's rows against the document and the TXT layouts: every
// named row fills its own member, every further source follows the row of its
// member, and every TXT source names a record field that the layout of some
// version in its range has (in one of its records).
#include "nfe/layouttxt.h"
#include "nfe/nfeschema.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using namespace schema;

void CheckGroup(std::span<const Field> rows, void* g, const std::string& caminho,
                std::set<const Field*>& vistos)
{
    std::set<void*> membros;
    void* anterior = nullptr;
    for (const Field& c : rows) {
        void* m = c.member(g);
        const std::string nome = caminho + "." + (c.name ? c.name : "(also)");
        if (c.name) {
            EXPECT_TRUE(membros.insert(m).second) << nome << " fills a member of another row";
        } else {
            EXPECT_EQ(m, anterior) << nome << " is not a source of the row before";
        }
        anterior = m;
        for (const TxtSource& t : c.txt) {
            if (t.records.empty()) continue;
            // A record family (the ICMS variants) reads each field from the
            // variants that have it: one of them must.
            std::string_view r = t.records;
            bool achou = false;
            const QString campo = QString::fromLatin1(t.field.data(), qsizetype(t.field.size()));
            while (!r.empty()) {
                const std::size_t b = r.find(' ');
                const QString id = QString::fromLatin1(r.substr(0, b).data(), qsizetype(r.substr(0, b).size()));
                for (const char* v : {"1.10", "2.00", "3.10", "4.00"}) {
                    const int n = QString::fromLatin1(v).remove(u'.').toInt();
                    if (t.range.Contains(n) && TLayoutTXT::ForVersion(QString::fromLatin1(v))->Position(id, campo) > 0)
                        achou = true;
                }
                if (b == std::string_view::npos) break;
                r.remove_prefix(b + 1);
            }
            EXPECT_TRUE(achou) << nome << ": no layout in its range has " << std::string(t.records) << "/"
                               << campo.toStdString();
        }
        if (c.kind == Kind::Group && vistos.insert(&c).second) CheckGroup(c.rows, m, nome, vistos);
    }
}

TEST(Schema, RowsFillTheirOwnMembersAndNameLayoutFields)
{
    TNFe nfe;
    // One item of each list, so that the list rows' tables are checked too.
    TDetCollectionItem& det = nfe.Det.New();
    std::set<const Field*> vistos;
    CheckGroup(kNFe, &nfe, "NFe", vistos);
    CheckGroup(kDet, &det, "Det", vistos);
    TProd& p = det.Prod;
    CheckGroup(kDI, &p.DI.New(), "DI", vistos);
    CheckGroup(kAdi, &p.DI.Last().adi.New(), "adi", vistos);
    CheckGroup(kNVE, &p.NVE.New(), "NVE", vistos);
    CheckGroup(kDetExport, &p.detExport.New(), "detExport", vistos);
    CheckGroup(kRastro, &p.rastro.New(), "rastro", vistos);
    CheckGroup(kMed, &p.med.New(), "med", vistos);
    CheckGroup(kArma, &p.arma.New(), "arma", vistos);
    CheckGroup(kOrigComb, &p.comb.origComb.New(), "origComb", vistos);
    CheckGroup(kNFref, &nfe.Ide.NFref.New(), "NFref", vistos);
    CheckGroup(kVol, &nfe.Transp.Vol.New(), "Vol", vistos);
    CheckGroup(kLacres, &nfe.Transp.Vol.Last().Lacres.New(), "Lacres", vistos);
    CheckGroup(kDup, &nfe.Cobr.Dup.New(), "Dup", vistos);
    CheckGroup(kPag, &nfe.pag.New(), "pag", vistos);
    CheckGroup(kTroco, &nfe.pag, "pag", vistos);
    CheckGroup(kProcRef, &nfe.InfAdic.procRef.New(), "procRef", vistos);
    CheckGroup(kForDia, &nfe.cana.fordia.New(), "fordia", vistos);
    CheckGroup(kDeduc, &nfe.cana.deduc.New(), "deduc", vistos);
    CheckGroup(kAutXML, &nfe.autXML.New(), "autXML", vistos);
}

}  // namespace
