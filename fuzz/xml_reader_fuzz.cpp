// Feeds arbitrary bytes to the invoice XML reader: the file path (declaration
// added when missing, then decoding and splitting) and the text-search
// primitives on the same bytes. A read may fail only with VerixaError. The
// stream path is read twice, with the tag index and by plain scanning, and
// both must give the same documents and the same error.
#include "base/verixaerror.h"
#include "nfe/notasfiscais.h"
#include "nfe/xmlscanner.h"

#include <QBuffer>
#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));

    {
        auto ler = [&](std::vector<TNFe>& docs) -> QString {
            TNotasFiscais notas;
            QBuffer buffer;
            buffer.setData(bytes);
            buffer.open(QIODevice::ReadOnly);
            QString erro;
            try {
                notas.LoadFromStream(buffer);
            } catch (const VerixaError& e) {
                erro = e.Message();
            }
            for (int i = 0; i < notas.Count(); ++i) {
                docs.push_back(notas.Items(i).NFe);
                (void)notas.Items(i).XMLOriginal();
            }
            return erro;
        };
        std::vector<TNFe> comIndice, semIndice;
        const QString e1 = ler(comIndice);
        xmlscan::SetMaxIndexedSize(0);
        const QString e2 = ler(semIndice);
        xmlscan::SetMaxIndexedSize(4 * 1024 * 1024);
        if (e1 != e2 || comIndice.size() != semIndice.size()) __builtin_trap();
        for (std::size_t i = 0; i < comIndice.size(); ++i)
            if (!(comIndice[i] == semIndice[i])) __builtin_trap();
    }
    {
        TNotasFiscais notas;
        QByteArray texto = bytes;
        if (!texto.contains("<?")) texto.prepend("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
        try {
            notas.LoadFromBytes(texto);
        } catch (const VerixaError&) {
        }
    }
    {
        TXmlScanner L;
        L.SetText(bytes);
        for (int n = 1; n <= 3; ++n) {
            if (L.Extract(1, "det", n).isEmpty()) break;
            (void)L.Str("xProd");
            (void)L.Dec("vProd");
            (void)L.Attribute("nItem");
            try {
                (void)L.DateTime("dhEmi");
                (void)L.Date("dVenc");
                (void)L.Time("hSaiEnt");
            } catch (const VerixaError&) {
            }
        }
        L.GroupWholeText();
        (void)L.Value("a", "b");
        (void)L.Attribute("versao=", "infNFe");
        (void)xmlscan::DecodeFieldText(bytes.left(4096));
        (void)xmlscan::ParseDecimal(bytes.left(64));
    }
    return 0;
}
