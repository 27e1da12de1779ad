/*
 * Converts between Windows-1252 bytes and UTF-16 one unit at a time, so output and input have
 * equal lengths. Both directions share one table for 0x80..0x9F, whose entries are all distinct,
 * so decoded bytes encode back unchanged.
 */
#include "cp1252.h"

namespace {

// 0x80..0x9F; the five unassigned positions map to the C1 control of the same value.
constexpr char16_t HighTable[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

}

QString DecodeCp1252(QByteArrayView bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    QChar* out = text.data();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        auto b = static_cast<unsigned char>(bytes[i]);
        out[i] = (b >= 0x80 && b < 0xA0) ? QChar(HighTable[b - 0x80]) : QChar(b);
    }
    return text;
}

QByteArray EncodeCp1252(QStringView text)
{
    QByteArray bytes(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i) {
        char16_t c = text[i].unicode();
        char b = '?';
        if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
            b = char(c);
        } else {
            // The euro sign 0x20AC sits at index 0 and becomes byte 0x80. A character outside the
            // code page that takes two UTF-16 units yields two question marks.
            for (int k = 0; k < 32; ++k)
                if (HighTable[k] == c) { b = char(0x80 + k); break; }
        }
        bytes[i] = b;
    }
    return bytes;
}
