/*
 * Turns a vehicle item's fuel code into printable text: the code is parsed as a number, checked
 * against the bounds of a fixed table and used as an index into it.
 */
#include "nfe/nfe.h"

namespace {
// Fuel types of the vehicle layout, codes 1 to 18 in order.
constexpr const char* FuelDescriptions[] = {
    "01 - ALCOOL",
    "02 - GASOLINA",
    "03 - DIESEL",
    "04 - GASOGENIO",
    "05 - GAS METANO",
    "06 - ELETRICO/FONTE INTERNA",
    "07 - ELETRICO/FONTE EXTERNA",
    "08 - GASOL/GAS NATURAL COMBUSTIVEL",
    "09 - ALCOOL/GAS NATURAL COMBUSTIVEL",
    "10 - DIESEL/GAS NATURAL COMBUSTIVEL",
    "11 - VIDE/CAMPO/OBSERVACAO",
    "12 - ALCOOL/GAS NATURAL VEICULAR",
    "13 - GASOLINA/GAS NATURAL VEICULAR",
    "14 - DIESEL/GAS NATURAL VEICULAR",
    "15 - GAS NATURAL VEICULAR",
    "16 - ALCOOL/GASOLINA",
    "17 - GASOLINA/ALCOOL/GAS NATURAL",
    "18 - GASOLINA/ELETRICO",
};
}

QString TveicProd::CombDescricao() const
{
    bool ok = false;
    // Parsed in base 10, so "1" and "01" both give 1 and entry 0, while "19" and an empty text
    // fall through to the last return.
    int code = tpComb.toInt(&ok);
    if (!ok) code = 0;
    if (code >= 1 && code <= int(std::size(FuelDescriptions)))
        return QString::fromLatin1(FuelDescriptions[code - 1]);
    return tpComb;
}
