#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

// The Windows code page 1252 ("ANSI" on Brazilian Windows): the encoding of
// legacy settings files, databases in charset NONE and the CSV export.
QString DecodeCp1252(QByteArrayView bytes);
// Characters outside the code page become '?'.
QByteArray EncodeCp1252(QStringView text);
