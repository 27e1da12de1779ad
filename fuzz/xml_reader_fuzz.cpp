// Feeds arbitrary bytes to the invoice XML reader: the file path (declaration
// added when missing, then decoding and splitting) and the text-search
// primitives on the same bytes. A read may fail only with VerixaError.
#include "base/verixaerror.h"
#include "nfe/leitor.h"
#include "nfe/notasfiscais.h"

#include <QBuffer>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));

    {
        TNotasFiscais notas;
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        try {
            notas.LoadFromStream(buffer);
        } catch (const VerixaError&) {
        }
        // Every document that was added can be walked and copied.
        for (int i = 0; i < notas.Count(); ++i) {
            TNFe copia = notas.Items(i).NFe;
            (void)copia.Det.Count();
            (void)notas.Items(i).XMLOriginal();
        }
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
        TLeitor L;
        L.SetArquivo(bytes);
        for (int n = 1; n <= 3; ++n) {
            if (L.Extrai(1, "det", n).isEmpty()) break;
            (void)L.Str("xProd");
            (void)L.Dec("vProd");
            (void)L.Atributo("nItem");
            try {
                (void)L.DatHor("dhEmi");
                (void)L.Dat("dVenc");
                (void)L.Hor("hSaiEnt");
            } catch (const VerixaError&) {
            }
        }
        L.GrupoArquivo();
        (void)L.Valor("a", "b");
        (void)L.Atributo("versao=", "infNFe");
        (void)leitor::DecodeFieldText(bytes.left(4096));
        (void)leitor::ParseDecimal(bytes.left(64));
    }
    return 0;
}
