// libFuzzer target: the TXT-layout reader on arbitrary file bytes. Every input
// must end in true, false or a VerixaError; anything else (a crash, a sanitizer
// report, another exception) is a finding.
#include "base/verixaerror.h"
#include "nfe/nfe.h"
#include "nfe/nfertxt.h"

#include <QByteArrayView>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Inputs that start with '!' get a valid header and record A of the version
    // named by the next byte, so that the fuzzer spends its time in the records.
    QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    if (!bytes.isEmpty() && bytes[0] == '!') {
        static const char* const versoes[] = {"1.10", "2.00", "3.10", "4.00"};
        const int v = bytes.size() > 1 ? (unsigned char)bytes[1] % 4 : 3;
        bytes = QByteArray("NOTAFISCAL|1|\nA|") + versoes[v] + "|NFe1|\n" + bytes.mid(2);
    }
    TNFe nfe;
    TNFeRTXT leitor(nfe);
    leitor.LoadBytes(bytes);
    try {
        leitor.Read();
    } catch (const VerixaError&) {
    }
    return 0;
}
