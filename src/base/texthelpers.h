#pragma once

#include "decimal.h"

#include <QChar>
#include <QString>

// Small text and number helpers of the grids, the database parameters and the
// cleaning of document numbers. No state. Their edges are part of the
// contract: left-filling never makes a text longer than the width, and a text
// too long for the width loses its left end.

// The text repeated `count` times; empty when count <= 0.
QString RepeatText(const QString& text, int count);

// The last `count` characters; the whole text when count >= its length, empty
// when count <= 0.
QString RightChars(const QString& text, int count);

// The text right-aligned in `width` characters: fill characters in front of a
// shorter text, a longer one cut at its left end.
QString PadLeftWith(const QString& text, int width, QChar fill);

// The value in fixed-point notation with `decimals` places after a "." (no
// point for 0 decimals, a leading "-" when negative), zero-filled on the left
// and cut to exactly `width` characters from the right: (9, 0, 1234) gives
// "000001234".
QString ZeroPadNumber(int width, int decimals, double value);

// The characters 0 to 9 of the text, in order; empty when there are none.
QString DigitsOnly(const QString& text);

// Each character equal to `find` replaced by `replacement`. Positions are
// visited over the text's original length; a `find` of more than one
// character never matches.
QString ReplaceChar(const QString& text, const QString& find, const QString& replacement);

// The amount with two decimals (halves away from zero), a dot and no grouping:
// 1234.5 gives "1234.50", -0.456 gives "-0.46".
QString FormatDecimalDot(Decimal amount);

// The text from its first "-" or "1".."9", at most 20 characters; empty when
// there is none: "000001234" gives "1234".
QString TrimToSignificant(const QString& text);
