/*
 * Pins down the edge cases of the text helpers in a single table. A row holds a name, a call and
 * the text that call must return; the loop runs the rows in order and prints the name on a
 * mismatch, then goes on, so one failing helper does not hide another.
 */
#include "base/texthelpers.h"

#include <gtest/gtest.h>
#include <functional>

namespace {

// The text must be a valid number, since the parsed result is dereferenced unchecked. Going
// through text keeps 1.005 an exact half, which a double cannot hold; it must round to 1.01.
Decimal amount(const char* text)
{
    return *Decimal::Parse(QString::fromLatin1(text));
}

// Padding treats the width as the exact length, so a longer text loses characters on its left:
// 1234567 at width 4 gives 4567. ZeroPadNumber counts the sign and the decimal point in the width:
// -5 at width 9 becomes seven zeros and -5. It rounds first, so 12.5 without decimals gives 0013
// and -0.2 gives 000 with no minus.
TEST(TextHelpers, EdgesOfEveryHelper)
{
    struct Case {
        const char* name;
        // Wrapping each call lets helpers with different parameters share the table; nothing runs
        // until the loop calls it.
        std::function<QString()> run;
        // TrimToSignificant drops leading zeros up to the first other character, a minus included,
        // and then keeps at most 20 characters: two zeros and 25 digits give the first 20 of those
        // digits.
        QString expected;
    } cases[] = {
        {"repeat 3", [] { return RepeatText("ab", 3); }, "ababab"},
        {"repeat 0", [] { return RepeatText("ab", 0); }, ""},
        {"repeat negative", [] { return RepeatText("ab", -2); }, ""},
        {"right part", [] { return RightChars("abcdef", 2); }, "ef"},
        {"right all", [] { return RightChars("abc", 3); }, "abc"},
        {"right more", [] { return RightChars("abc", 10); }, "abc"},
        {"right zero", [] { return RightChars("abc", 0); }, ""},
        {"right negative", [] { return RightChars("abc", -1); }, ""},
        {"pad amount", [] { return PadLeftWith("120,90", 12, u' '); }, "      120,90"},
        {"pad empty", [] { return PadLeftWith("", 3, u'0'); }, "000"},
        {"pad width 0", [] { return PadLeftWith("", 0, u'0'); }, ""},
        {"pad exact", [] { return PadLeftWith("abc", 3, u' '); }, "abc"},
        {"pad cuts left", [] { return PadLeftWith("1234567", 4, u' '); }, "4567"},
        {"zero pad nNF", [] { return ZeroPadNumber(9, 0, 1234); }, "000001234"},
        {"zero pad decimals", [] { return ZeroPadNumber(8, 2, 12.5); }, "00012.50"},
        {"zero pad too long", [] { return ZeroPadNumber(9, 0, 1234567890); }, "234567890"},
        {"zero pad negative", [] { return ZeroPadNumber(9, 0, -5); }, "0000000-5"},
        {"zero pad barcode", [] { return ZeroPadNumber(13, 0, 789123456); }, "0000789123456"},
        {"zero pad zero", [] { return ZeroPadNumber(3, 0, -0.0); }, "000"},
        {"zero pad rounds", [] { return ZeroPadNumber(4, 0, 12.5); }, "0013"},
        {"zero pad tiny negative", [] { return ZeroPadNumber(3, 0, -0.2); }, "000"},
        {"zero pad huge", [] { return ZeroPadNumber(3, 0, 1e16); }, "000"},
        {"digits CNPJ", [] { return DigitsOnly("12.345.678/0001-90"); }, "12345678000190"},
        {"digits none", [] { return DigitsOnly("S/N"); }, ""},
        {"digits empty", [] { return DigitsOnly(""); }, ""},
        {"replace date", [] { return ReplaceChar("14/11/2026", "/", "."); }, "14.11.2026"},
        {"replace long find", [] { return ReplaceChar("a//b", "//", "."); }, "a//b"},
        {"replace none", [] { return ReplaceChar("abc", ",", "."); }, "abc"},
        {"dot 1234.5", [] { return FormatDecimalDot(amount("1234.5")); }, "1234.50"},
        {"dot zero", [] { return FormatDecimalDot(amount("0")); }, "0.00"},
        {"dot negative", [] { return FormatDecimalDot(amount("-0.456")); }, "-0.46"},
        {"dot half away", [] { return FormatDecimalDot(amount("1.005")); }, "1.01"},
        {"dot no grouping", [] { return FormatDecimalDot(amount("1234567.891")); }, "1234567.89"},
        {"trim nNF", [] { return TrimToSignificant("000001234"); }, "1234"},
        {"trim minus", [] { return TrimToSignificant("00-12"); }, "-12"},
        {"trim zeros", [] { return TrimToSignificant("0000"); }, ""},
        {"trim empty", [] { return TrimToSignificant(""); }, ""},
        {"trim keeps rest", [] { return TrimToSignificant("0012A0"); }, "12A0"},
        {"trim 20", [] { return TrimToSignificant("00" + QString("1234567890").repeated(2) + "12345"); },
         QString("1234567890").repeated(2)},
    };
    for (const Case& c : cases) EXPECT_EQ(c.run(), c.expected) << c.name;
}

}
