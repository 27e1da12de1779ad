/*
 * Checks the exact results of Decimal, the Brazilian amount and date texts, and the code page 1252
 * conversion. Decimal keeps a 64-bit count of ten-thousandths, so 120.90 is raw 1209000, and most
 * expectations are given in that raw form. The tests share no state; most use fixed examples,
 * while one compares rounding and products with 128-bit arithmetic.
 */
#include "base/brformat.h"
#include "base/cp1252.h"
#include "base/decimal.h"
#include "base/verixaerror.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

TEST(Decimal, ParsesPlainNotationAndRoundsBeyondFourPlaces)
{
    // A nullopt means the text must be refused. A fifth decimal of 5 moves away from zero: 1.00005
    // is 10000.5 ten-thousandths and gives 10001, and its negative gives -10001.
    struct Case { const char* text; std::optional<std::int64_t> raw; } cases[] = {
        {"120.90", 1209000}, {"0", 0}, {"-0.5", -5000}, {"3251.92", 32519200},
        {"1.00005", 10001}, {"1.00004", 10000}, {"-1.00005", -10001}, {".5", 5000},
        {"", std::nullopt}, {"-", std::nullopt}, {"1,5", std::nullopt}, {"1e3", std::nullopt},
        {" 1", std::nullopt}, {"1.2.3", std::nullopt},
    };
    for (const auto& c : cases) {
        auto d = Decimal::Parse(QString::fromUtf8(c.text));
        // Agreement on presence is asserted first, so *c.raw below is read only when it holds a
        // value.
        ASSERT_EQ(d.has_value(), c.raw.has_value()) << c.text;
        if (d) {
            EXPECT_EQ(d->Raw(), *c.raw) << c.text;
        }
    }
}

TEST(Decimal, WritesShortestPlainTextAndRoundsHalvesAway)
{
    EXPECT_EQ(Decimal::FromRaw(1209000).ToString(), "120.9");
    EXPECT_EQ(Decimal().ToString(), "0");
    EXPECT_EQ(Decimal::FromRaw(-5).ToString(), "-0.0005");
    EXPECT_EQ(Decimal::FromRaw(10050).Round(2).Raw(), 10100);   // 1.005 -> 1.01
    EXPECT_EQ(Decimal::FromRaw(-4560).Round(2).Raw(), -4600);   // -0.456 -> -0.46
    EXPECT_EQ(Decimal::FromRaw(-10050).Round(2).Raw(), -10100);
    EXPECT_EQ((Decimal::FromInt(3) * Decimal::FromRaw(3333)).Raw(), 9999);
}

// Rounding and products agree with halves-away division done in 128 bits
// throughout, for values of every size and sign (products beyond 64 bits
// included) and at the exact halves.
TEST(Decimal, RoundingAndProductsMatchWideArithmetic)
{
    // Truncates toward zero, then steps one away from zero when the remainder is at least half of
    // d. For -4560 by 100, q is -45 and the remainder 60, giving -46. The step takes its sign from
    // v because q may be 0, as with -50 by 100, which gives -1.
    const auto divRound = [](__int128 v, std::int64_t d) {
        __int128 q = v / d, r = v % d;
        if (r < 0) r = -r;
        if (2 * r >= d) q += v < 0 ? -1 : 1;
        return std::int64_t(q);
    };
    std::mt19937_64 random(7);
    // Picked values sit on, or next to, exact halves and near both ends of the 64-bit range;
    // INT64_MIN itself is left out.
    std::vector<std::int64_t> raws = {0, 1, -1, 5, -5, 50, -50, 49, -49, 150, -150, 4999, 5000, -5000,
                                      INT64_MAX, INT64_MIN + 1, INT64_MAX - 49, INT64_MIN + 50};
    for (int i = 0; i < 20000; ++i) {
        const int bits = int(random() % 63);
        // The shift runs from 63 down to 1, so small and large magnitudes are equally represented
        // and the result always fits in 63 bits before the sign is applied.
        raws.push_back(std::int64_t(random() >> (63 - bits)) * (random() % 2 ? 1 : -1));
    }
    static constexpr std::int64_t unit[] = {10000, 1000, 100, 10};
    for (std::size_t i = 0; i < raws.size(); ++i) {
        const std::int64_t r = raws[i];
        for (int places = 0; places < 4; ++places) {
            const __int128 expected = __int128(divRound(r, unit[places])) * unit[places];
            // Rounding can leave the 64-bit range: INT64_MAX ends in 775807, and one place would
            // take it to 776000, so such pairs are passed over.
            if (expected < INT64_MIN || expected > INT64_MAX) continue;
            ASSERT_EQ(Decimal::FromRaw(r).Round(places).Raw(), std::int64_t(expected)) << r << " " << places;
        }
        // The stride pairs each value with a distant one. The remainder keeps the second factor
        // below 10000 in value, so that many products still fit.
        const std::int64_t other = raws[(i * 7919) % raws.size()] % 100000000;
        const __int128 product = __int128(r) * other;
        // The truncated quotient must stay one short of each limit, because rounding may still
        // move it by one.
        if (product / 10000 > INT64_MAX - 1 || product / 10000 < INT64_MIN + 1) continue;  // no Decimal holds it
        ASSERT_EQ((Decimal::FromRaw(r) * Decimal::FromRaw(other)).Raw(), divRound(product, 10000)) << r << " * " << other;
    }
}

TEST(BrFormat, AmountPatterns)
{
    EXPECT_EQ(BrFormat::Amount(Decimal::FromRaw(12345000)), "1234,50");
    EXPECT_EQ(BrFormat::Amount(Decimal()), "0,00");
    EXPECT_EQ(BrFormat::Amount(Decimal::FromRaw(-20000)), "-2,00");
    EXPECT_EQ(BrFormat::Amount(Decimal::FromRaw(10050)), "1,01");
    EXPECT_EQ(BrFormat::AmountGrouped(Decimal::FromRaw(12345000)), "1.234,50");
    EXPECT_EQ(BrFormat::AmountGrouped(Decimal::FromInt(1234567)), "1.234.567,00");
    EXPECT_EQ(BrFormat::AmountGrouped(Decimal::FromInt(-123456)), "-123.456,00");
    EXPECT_EQ(BrFormat::AmountGrouped(Decimal::FromInt(123)), "123,00");
    EXPECT_EQ(BrFormat::Count(-2), "-2");
    // Digits written by hand: signs, grouping boundaries, the int64 edges.
    EXPECT_EQ(BrFormat::Amount(Decimal::FromRaw(-50)), "-0,01");
    // -0.0049 rounds to zero, and a zero is written without a minus sign.
    EXPECT_EQ(BrFormat::Amount(Decimal::FromRaw(-49)), "0,00");
    // -999.9999 rounds to -1000, so grouping has to work on the rounded digits, which are one
    // longer here.
    EXPECT_EQ(BrFormat::AmountGrouped(Decimal::FromRaw(-9999999)), "-1.000,00");
    EXPECT_EQ(BrFormat::AmountGrouped(Decimal::FromInt(100000)), "100.000,00");
    EXPECT_EQ(BrFormat::AmountGrouped(Decimal::FromRaw(INT64_MAX - 9999)), "922.337.203.685.476,58");
    EXPECT_EQ(BrFormat::Amount(Decimal::FromRaw(INT64_MIN + 10000)), "-922337203685476,58");
}

TEST(BrFormat, ParseAmountAcceptsGroupingOnlyInGroupsOfThree)
{
    EXPECT_EQ(BrFormat::ParseAmount(u"1.234,50")->Raw(), 12345000);
    // Leading blanks are accepted here, although Decimal::Parse refuses them.
    EXPECT_EQ(BrFormat::ParseAmount(u"  120,90")->Raw(), 1209000);
    EXPECT_FALSE(BrFormat::ParseAmount(u"12.34,5").has_value());
    EXPECT_FALSE(BrFormat::ParseAmount(u"abc").has_value());
}

TEST(BrFormat, ShortDatesRoundTripAndRejectNonsense)
{
    TDateTime d = BrFormat::StrToDate("29/02/2024");
    EXPECT_EQ(BrFormat::ShortDate(d), "29/02/2024");
    // A default TDateTime is day zero of its count, 30/12/1899, and not an empty date.
    EXPECT_EQ(BrFormat::ShortDate(TDateTime{}), "30/12/1899");
    EXPECT_EQ(BrFormat::ShortDate(BrFormat::StrToDate("01/01/1000")), "01/01/1000");
    EXPECT_EQ(BrFormat::ShortDate(BrFormat::StrToDate("31/12/9999")), "31/12/9999");
    // Outside four-digit years the general formatter answers.
    EXPECT_EQ(BrFormat::ShortDate(TDateTime{BrFormat::StrToDate("01/01/1000").Value - 1}),
              ToQDate(TDateTime{BrFormat::StrToDate("01/01/1000").Value - 1}).toString("dd/MM/yyyy"));
    // These fail in different ways: a day its month lacks, no text, year-first order, a letter,
    // and month 13.
    for (const char* bad : {"31/02/2024", "", "2024-02-01", "1/x/2024", "01/13/2024"})
        EXPECT_THROW(BrFormat::StrToDate(bad), VerixaError) << bad;
    try {
        BrFormat::StrToDate("abc");
    } catch (const VerixaError& e) {
        EXPECT_EQ(e.Message(), "'abc' is not a valid date");
    }
}

TEST(Cp1252, RoundTripsTheWholeCodePage)
{
    QByteArray all;
    for (int b = 0; b < 256; ++b) all.append(char(b));
    // All 256 bytes must survive, including those such as 0x81 that code page 1252 leaves
    // unassigned, so decoding may not merge them into one replacement character.
    EXPECT_EQ(EncodeCp1252(DecodeCp1252(all)), all);
    EXPECT_EQ(DecodeCp1252("S\xC3O PAULO \x80"), QString::fromUtf8("SÃO PAULO €"));
    EXPECT_EQ(EncodeCp1252(u"\u4e2d"), QByteArray("?"));
}
