#pragma once

#include <QString>

// The program's version text: the four numbers of the executable's file
// version written one after the other ("1011"), set once at start-up; the
// main window replaces it by its dotted form when it is shown.
extern QString ProgramVersion;

// The application's title, shown on the taskbar and as the caption of the
// default error display.
inline const QString ApplicationTitle = QStringLiteral("Verixa Brumo NFC-e");

// A "." inserted before the 2nd, 4th and 6th characters, counted in the text
// as it grows: "1011" gives "1.0.1.1", "1000" gives "1.0.0.0".
QString DottedVersion(const QString& digits);
