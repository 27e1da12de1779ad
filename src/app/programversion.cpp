/*
 * Holds the program's version text and derives its dotted form.
 */
#include "programversion.h"

QString ProgramVersion;

QString DottedVersion(const QString& digits)
{
    QString text = digits;
    // Each position already counts the dots inserted before it; "10" gives "1.0".
    for (int position : {1, 3, 5})
        if (position < text.size()) text.insert(position, u'.');
    return text;
}
