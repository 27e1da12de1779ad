#include "auditreport.h"

#include "audit/nfceaudit.h"
#include "base/brformat.h"
#include "base/stringgrid.h"
#include "base/verixaerror.h"

#include <QCoreApplication>
#include <QBuffer>
#include <QDir>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QHash>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QRawFont>
#include <QSaveFile>
#include <QVarLengthArray>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <tuple>

Decimal AuditReport::CellAmount(QStringView text)
{
    text = text.trimmed();
    if (text.isEmpty()) return Decimal();
    const qsizetype n = text.size();
    qsizetype i = 0;
    const bool negative = text[0] == u'-';
    if (negative) ++i;
    std::int64_t units = 0;
    int digits = 0, group = 0;
    bool grouped = false, plain = true;
    for (; i < n && text[i] != u','; ++i) {
        const char16_t c = text[i].unicode();
        if (c >= u'0' && c <= u'9') {
            units = units * 10 + (c - u'0');
            ++digits;
            ++group;
        } else if (c == u'.' && (grouped ? group == 3 : group >= 1 && group <= 3)) {
            grouped = true;
            group = 0;
        } else {
            plain = false;
            break;
        }
    }
    plain = plain && digits >= 1 && digits <= 14 && (!grouped || group == 3);
    std::int64_t fraction = 0;
    int places = 0;
    if (plain && i < n) {  // at the comma
        for (++i; i < n && plain; ++i, ++places) {
            const char16_t c = text[i].unicode();
            plain = c >= u'0' && c <= u'9' && places < 4;
            fraction = fraction * 10 + (c - u'0');
        }
        plain = plain && places >= 1;
    }
    if (!plain) return BrFormat::ParseAmount(text).value_or(Decimal());
    for (; places < 4; ++places) fraction *= 10;
    const std::int64_t raw = units * Decimal::Scale + fraction;
    return Decimal::FromRaw(negative ? -raw : raw);
}

namespace {

// The writer draws in tenths of a point: glyph positions rounded to them
// are written as short whole numbers, and the rounding never shows.
constexpr int Resolution = 720;
constexpr qreal Unit = Resolution / 72.0;  // device units per point
constexpr qreal Margin = 40;               // points, on every side

const QColor BookColor(46, 94, 170);
const QColor FileColor(240, 150, 40);
const QColor DiffColor(200, 30, 30);
const QColor AccentColor(31, 58, 95);
const QColor RuleColor(190, 198, 210);
const QColor BandColor(228, 234, 242);    // behind a table's column heads
const QColor StripeColor(243, 246, 250);  // behind every other row

// The report's typeface, a resource of the program (see
// scripts/report-font.sh): one family in one weight for the whole report,
// the same on every system, so that the file embeds one small font subset;
// titles stand out by size and colour. Made known to the font database once
// per application (a new application starts without it); should that fail,
// a system sans-serif stands in.
QString reportFamily()
{
    static std::mutex lock;
    static int id = -1;
    std::lock_guard guard(lock);
    QStringList families = QFontDatabase::applicationFontFamilies(id);
    if (families.isEmpty()) {
        id = QFontDatabase::addApplicationFont(QStringLiteral(":/report/VerixaSans.ttf"));
        families = QFontDatabase::applicationFontFamilies(id);
    }
    return families.value(0, QStringLiteral("DejaVu Sans"));
}

QFont reportFont()
{
    QFont font(reportFamily());
    font.setStyleHint(QFont::SansSerif);
    return font;
}

// What a text is drawn in: its size in points and its colour. A page's
// texts are drawn ink by ink in this order; the writer numbers the glyphs
// of the embedded font as they first come and looks each one up among
// those before it, so the inks of the numbers come first.
enum Ink { Row, RowMark, Value, Label, ColumnHead, Note, Title, Heading, Subheading, Axis, AxisMark, Legend, Footer, InkCount };
struct InkStyle {
    qreal size;
    QColor color;
};
const InkStyle& style(Ink ink)
{
    static const std::array<InkStyle, InkCount> styles{{
        {8, Qt::black},               // Row
        {8, DiffColor},               // RowMark
        {8.5, Qt::black},             // Value
        {8.5, QColor(90, 90, 90)},    // Label
        {7, QColor(70, 70, 70)},      // ColumnHead
        {7.5, QColor(70, 70, 70)},    // Note
        {16, AccentColor},            // Title
        {12, AccentColor},            // Heading
        {9.5, AccentColor},           // Subheading
        {6, QColor(100, 100, 100)},   // Axis
        {6, DiffColor},               // AxisMark
        {7, Qt::black},               // Legend
        {7, Qt::gray},                // Footer
    }};
    return styles[ink];
}

enum class Align { Left, Right, Center };

// The glyphs of the report's typeface, looked up without shaping: the
// report is Latin text, set glyph by glyph with the face's own advances (no
// kerning, no ligatures). A text with a character the face lacks is left to
// QPainter::drawText, which falls back to other fonts. A QRawFont belongs
// to the thread that made it: each report makes its own.
class Face {
public:
    struct Glyph {
        quint32 index = 0;  // 0: the face has none
        qreal advance = 0;  // em
    };

    Face() : raw_(QRawFont::fromFont(reportFont())), metrics_(metricsOf(raw_))
    {
        if (raw_.isValid()) raw_.setPixelSize(raw_.unitsPerEm());
    }

    // The glyph of `c`, found once per report for characters past the table.
    Glyph Of(char16_t c) const
    {
        if (c < TableSize) return metrics_.table[c];
        auto known = others_.constFind(c);
        if (known == others_.constEnd()) {
            Glyph g;
            const QChar ch(c);
            if (raw_.isValid() && ch.isPrint() && !ch.isSurrogate()) {
                const QList<quint32> index = raw_.glyphIndexesForString(QString(ch));
                if (index.size() == 1 && index[0] != 0)
                    g = Glyph{index[0], raw_.advancesForGlyphIndexes(index, QRawFont::UseDesignMetrics).value(0).x()
                                            / raw_.pixelSize()};
            }
            known = others_.insert(c, g);
        }
        return *known;
    }
    qreal Ascent() const { return metrics_.ascent; }    // em
    qreal Descent() const { return metrics_.descent; }  // em

    // The face at a size in device units, for a glyph run.
    const QRawFont& At(qreal pixelSize)
    {
        for (const auto& [size, font] : sized_)
            if (size == pixelSize) return font;
        QRawFont font = raw_;
        font.setPixelSize(pixelSize);
        sized_.emplace_back(pixelSize, font);
        return sized_.back().second;
    }

private:
    static constexpr int TableSize = 0x180;  // Basic Latin, Latin-1, Latin Extended-A
    struct Metrics {
        std::array<Glyph, TableSize> table{};
        qreal ascent = 0.93, descent = 0.24;  // em
    };

    // The table of a typeface, read once per process: the report's is a
    // resource of the program and does not change.
    static const Metrics& metricsOf(const QRawFont& face)
    {
        static std::mutex lock;
        static std::map<QString, std::unique_ptr<Metrics>> known;
        std::lock_guard guard(lock);
        std::unique_ptr<Metrics>& metrics = known[face.familyName()];
        if (metrics) return *metrics;
        metrics = std::make_unique<Metrics>();
        if (!face.isValid()) return *metrics;
        QRawFont unscaled = face;
        const qreal em = unscaled.unitsPerEm();
        unscaled.setPixelSize(em);
        QString chars(TableSize, QChar(u' '));
        for (int c = 0x21; c < TableSize; ++c) chars[c] = QChar(char16_t(c));
        const QList<quint32> indexes = unscaled.glyphIndexesForString(chars);
        if (indexes.size() != TableSize) return *metrics;
        const QList<QPointF> advances = unscaled.advancesForGlyphIndexes(indexes, QRawFont::UseDesignMetrics);
        for (int c = 0x20; c < TableSize; ++c)
            if (QChar(char16_t(c)).isPrint()) metrics->table[size_t(c)] = Glyph{indexes[c], advances[c].x() / em};
        metrics->ascent = unscaled.ascent() / em;
        metrics->descent = unscaled.descent() / em;
        return *metrics;
    }

    QRawFont raw_;
    const Metrics& metrics_;
    mutable QHash<char16_t, Glyph> others_;
    std::vector<std::pair<qreal, QRawFont>> sized_;
};

// Writes the report down the pages. Text is set into one glyph run per ink
// and page, drawn when the page is done (over its shapes): the writer then
// starts a text object per ink rather than per line. Lengths are points
// from the page's top left corner.
class Sheet {
public:
    Sheet(QPdfWriter& writer, QPainter& painter, Face& face) : writer_(writer), p_(painter), face_(face)
    {
        width_ = writer.width() / Unit - 2 * Margin;
        bottom_ = writer.height() / Unit - Margin;
        y_ = Margin;
        footer();
    }
    qreal Width() const { return width_; }
    qreal Y() const { return y_; }
    int Page() const { return page_; }
    void Skip(qreal h) { y_ += h; }
    void NewPage()
    {
        flush();
        writer_.newPage();
        y_ = Margin;
        ++page_;
        footer();
    }
    // Room for `h` more points on this page, or a new page.
    void Need(qreal h)
    {
        if (y_ + h > bottom_) NewPage();
    }
    void End() { flush(); }

    qreal Ascent(Ink ink) const { return face_.Ascent() * style(ink).size; }
    // From the middle of a line to the baseline that centres `ink` on it.
    qreal Centring(Ink ink) const { return (face_.Ascent() - face_.Descent()) / 2 * style(ink).size; }
    qreal LineHeight(Ink ink) const { return style(ink).size * 1.3; }

    // Draws `text` on the baseline `baseline`, starting at `x`, ending at it
    // or centred on it.
    void Put(Ink ink, qreal x, qreal baseline, QStringView text, Align align = Align::Left)
    {
        if (text.isEmpty()) return;
        const qreal size = style(ink).size;
        QVarLengthArray<Face::Glyph, 160> glyphs;
        qreal em = 0;
        for (QChar c : text) {
            const Face::Glyph g = glyphOf(c);
            if (g.index == 0 && !c.isSpace()) {
                foreign_.push_back(Foreign{ink, QPointF(x, baseline), align, text.toString()});
                return;
            }
            glyphs.push_back(g);
            em += g.advance;
        }
        qreal pen = align == Align::Left ? x : align == Align::Right ? x - em * size : x - em * size / 2;
        Run& run = runs_[ink];
        const qreal y = std::round(baseline * Unit);
        for (qsizetype i = 0; i < glyphs.size(); ++i) {
            if (!text[i].isSpace()) {
                run.glyphs.append(glyphs[i].index);
                run.positions.append(QPointF(std::round(pen * Unit), y));
            }
            pen += glyphs[i].advance * size;
        }
    }

    // A paragraph wrapped to the width: at spaces, after the ";" of joined
    // fields, and anywhere in a word longer than a line.
    void Paragraph(Ink ink, QStringView text, qreal indent = 0)
    {
        const qreal size = style(ink).size, line = LineHeight(ink), limit = width_ - indent;
        for (QChar c : text)
            if (glyphOf(c).index == 0 && !c.isSpace()) return foreignParagraph(ink, text.toString(), indent);
        qsizetype start = 0;
        while (start < text.size() && text[start].isSpace()) ++start;
        while (start < text.size()) {
            qreal em = 0;
            qsizetype end = text.size(), next = text.size(), breakEnd = -1, breakNext = -1;
            for (qsizetype i = start; i < text.size(); ++i) {
                const QChar c = text[i];
                if (c == u'\n') {
                    end = i;
                    next = i + 1;
                    break;
                }
                em += glyphOf(c).advance;
                if (c.isSpace()) {
                    breakEnd = i;
                    breakNext = i + 1;
                } else if (em * size > limit && i > start) {
                    end = breakEnd > start ? breakEnd : i;
                    next = breakEnd > start ? breakNext : i;
                    break;
                } else if (c == u';') {
                    breakEnd = breakNext = i + 1;
                }
            }
            Need(line);
            Put(ink, Margin + indent, y_ + Ascent(ink), text.sliced(start, end - start));
            y_ += line;
            start = next;
            while (start < text.size() && text[start].isSpace()) ++start;
        }
        y_ += size * 0.15;
    }

    // The report's title, with a rule under it.
    void Title(const QString& text)
    {
        Put(Ink::Title, Margin, y_ + Ascent(Ink::Title), text);
        y_ += LineHeight(Ink::Title);
        Rule(y_, AccentColor, 1.2);
        y_ += 10;
    }
    // A section's title, with a thin rule under it.
    void Heading(const QString& text)
    {
        Need(LineHeight(Ink::Heading) * 3);
        y_ += 8;
        Put(Ink::Heading, Margin, y_ + Ascent(Ink::Heading), text);
        y_ += LineHeight(Ink::Heading);
        Rule(y_ - 2, RuleColor, 0.6);
        y_ += 5;
    }
    // A part of a section.
    void Subheading(const QString& text)
    {
        Need(LineHeight(Ink::Subheading) * 3);
        y_ += 6;
        Put(Ink::Subheading, Margin, y_ + Ascent(Ink::Subheading), text);
        y_ += LineHeight(Ink::Subheading) + 2;
    }
    // Label and value columns.
    void Pair(const QString& label, const QString& value, qreal valueAt = 230)
    {
        const qreal line = LineHeight(Ink::Value) * 1.05;
        Need(line);
        const qreal baseline = y_ + Ascent(Ink::Value);
        Put(Ink::Label, Margin, baseline, label);
        Put(Ink::Value, Margin + valueAt, baseline, value);
        y_ += line;
    }
    // A thin rule under a run of columns, from `from` to `to` (points from the margin).
    void Line(qreal from, qreal to, qreal y)
    {
        p_.setPen(QPen(RuleColor, 0.5 * Unit));
        p_.drawLine(device(Margin + from, y), device(Margin + to, y));
    }
    void Rule(qreal y, const QColor& color, qreal width)
    {
        p_.setPen(QPen(color, width * Unit));
        p_.drawLine(QPointF(Margin * Unit, y * Unit), QPointF((Margin + width_) * Unit, y * Unit));
    }
    // A band behind a table's heads (drawn at once) or a row (with the page).
    void Band(qreal top, qreal height) { p_.fillRect(device(QRectF(Margin, top, width_, height)), BandColor); }
    void Stripe(qreal top, qreal height) { stripes_.append(device(QRectF(Margin, top, width_, height))); }

    static QRectF device(const QRectF& r) { return QRectF(r.x() * Unit, r.y() * Unit, r.width() * Unit, r.height() * Unit); }
    static QPointF device(qreal x, qreal y) { return QPointF(x * Unit, y * Unit); }

private:
    struct Run {
        QList<quint32> glyphs;
        QList<QPointF> positions;
    };
    // A text with a character the face lacks, drawn by QPainter::drawText.
    struct Foreign {
        Ink ink;
        QPointF at;  // the baseline's start, or with `block` the box's top left
        Align align;
        QString text;
        qreal block = 0;  // width of a wrapped paragraph, 0 for one line
    };

    Face::Glyph glyphOf(QChar c) const
    {
        if (c.isSpace()) return Face::Glyph{0, face_.Of(u' ').advance};
        return face_.Of(c.unicode());
    }
    QFont foreignFont(Ink ink) const
    {
        QFont font = reportFont();
        font.setPointSizeF(style(ink).size);
        return font;
    }
    QFontMetricsF foreignMetrics(Ink ink) const { return QFontMetricsF(foreignFont(ink), &writer_); }
    void foreignParagraph(Ink ink, const QString& text, qreal indent)
    {
        const qreal width = width_ - indent;
        const qreal height =
            foreignMetrics(ink).boundingRect(QRectF(0, 0, width * Unit, 1e7), Qt::TextWrapAnywhere, text).height() / Unit;
        Need(height);
        foreign_.push_back(Foreign{ink, QPointF(Margin + indent, y_), Align::Left, text, width});
        y_ += height + style(ink).size * 0.25;
    }

    void flush()
    {
        if (!stripes_.isEmpty()) {
            p_.setPen(Qt::NoPen);
            p_.setBrush(StripeColor);
            p_.drawRects(stripes_);
            p_.setBrush(Qt::NoBrush);
            stripes_.clear();
        }
        for (int ink = 0; ink < InkCount; ++ink) {
            Run& run = runs_[size_t(ink)];
            if (run.glyphs.isEmpty()) continue;
            {
                QGlyphRun glyphs;
                glyphs.setRawFont(face_.At(style(Ink(ink)).size * Unit));
                glyphs.setGlyphIndexes(run.glyphs);
                glyphs.setPositions(run.positions);
                p_.setPen(style(Ink(ink)).color);
                p_.drawGlyphRun(QPointF(), glyphs);
            }
            run.glyphs.clear();
            run.positions.clear();
        }
        for (const Foreign& f : foreign_) {
            p_.setFont(foreignFont(f.ink));
            p_.setPen(style(f.ink).color);
            if (f.block > 0) {
                p_.drawText(device(QRectF(f.at.x(), f.at.y(), f.block, 1e6)), Qt::AlignLeft | Qt::TextWrapAnywhere, f.text);
                continue;
            }
            const qreal width = f.align == Align::Left ? 0 : foreignMetrics(f.ink).horizontalAdvance(f.text) / Unit;
            const qreal x = f.at.x() - (f.align == Align::Right ? width : f.align == Align::Center ? width / 2 : 0);
            p_.drawText(device(x, f.at.y()), f.text);
        }
        foreign_.clear();
    }

    void footer()
    {
        const qreal line = writer_.height() / Unit - Margin * 0.7;
        Rule(line - 4, RuleColor, 0.4);
        Put(Ink::Footer, Margin + width_, line + Ascent(Ink::Footer), QStringLiteral("Verixa - auditoria NFC-e - página %1").arg(page_),
            Align::Right);
    }

    QPdfWriter& writer_;
    QPainter& p_;
    Face& face_;
    qreal width_ = 0, bottom_ = 0, y_ = 0;
    int page_ = 1;
    std::array<Run, InkCount> runs_;
    QList<QRectF> stripes_;
    std::vector<Foreign> foreign_;
};

// A table's column: where its texts start (left-aligned), end
// (right-aligned) or have their middle, points from the margin.
struct Column {
    qreal at;
    Align align;
};

// Rows under column heads, every other row on a light stripe; a table that
// goes on to another page repeats its heads there.
class Table {
public:
    static constexpr qreal RowHeight = 9.5;

    Table(Sheet& sheet, std::vector<Column> columns, std::function<void(Table&)> heads)
        : sheet_(sheet), columns_(std::move(columns)), heads_(std::move(heads))
    {
        sheet_.Need(RowHeight * 4);
        heads_(*this);
    }
    // One line of heads, one per column, on a band.
    void Heads(std::initializer_list<QString> texts)
    {
        sheet_.Band(sheet_.Y(), RowHeight);
        const qreal baseline = sheet_.Y() + RowHeight / 2 + sheet_.Centring(ColumnHead);
        int col = 0;
        for (const QString& text : texts) put(ColumnHead, col++, baseline, text);
        sheet_.Skip(RowHeight);
    }
    // A line of texts over a run of columns, each centred on `middle` with a
    // rule under it from `from` to `to`.
    void Over(std::initializer_list<std::tuple<QString, qreal, qreal>> groups)
    {
        const qreal baseline = sheet_.Y() + RowHeight / 2 + sheet_.Centring(ColumnHead);
        for (const auto& [text, from, to] : groups) {
            sheet_.Put(ColumnHead, Margin + (from + to) / 2, baseline, text, Align::Center);
            sheet_.Line(from, to, sheet_.Y() + RowHeight - 1);
        }
        sheet_.Skip(RowHeight);
    }
    // A row; the cells whose bit is set in `marked` in red.
    void Row(std::initializer_list<QStringView> cells, unsigned marked = 0)
    {
        const int page = sheet_.Page();
        sheet_.Need(RowHeight);
        if (sheet_.Page() != page) {
            heads_(*this);
            rows_ = 0;
        }
        if (rows_++ % 2 == 1) sheet_.Stripe(sheet_.Y(), RowHeight);
        const qreal baseline = sheet_.Y() + RowHeight / 2 + sheet_.Centring(Ink::Row);
        int col = 0;
        for (QStringView text : cells) {
            put(marked & (1u << col) ? RowMark : Ink::Row, col, baseline, text);
            ++col;
        }
        sheet_.Skip(RowHeight);
    }
    // After the last row.
    void End() { sheet_.Skip(4); }

private:
    void put(Ink ink, int col, qreal baseline, QStringView text)
    {
        const Column& c = columns_[size_t(col)];
        sheet_.Put(ink, Margin + c.at, baseline, text, c.align);
    }
    Sheet& sheet_;
    std::vector<Column> columns_;
    std::function<void(Table&)> heads_;
    int rows_ = 0;
};

QString n9(int n) { return QString::number(n).rightJustified(9, u'0'); }

QString cnpjText(const QString& digits)
{
    if (digits.size() != 14) return digits;
    return QStringLiteral("%1.%2.%3/%4-%5")
        .arg(digits.mid(0, 2), digits.mid(2, 3), digits.mid(5, 3), digits.mid(8, 4), digits.mid(12, 2));
}

// A set of invoice numbers asked about once per row of the other side: a
// bitmap over their range, or a sorted list when the numbers are too sparse
// for one.
class NumberSet {
public:
    explicit NumberSet(std::vector<int> numbers)
    {
        if (numbers.empty()) return;
        const auto [low, high] = std::minmax_element(numbers.begin(), numbers.end());
        if (qint64(*high) - *low < 64 * qint64(numbers.size()) + 4096) {
            low_ = *low;
            bits_.assign(size_t(*high - *low) + 1, false);
            for (int n : numbers) bits_[size_t(n - low_)] = true;
        } else {
            std::sort(numbers.begin(), numbers.end());
            sorted_ = std::move(numbers);
        }
    }
    bool Contains(int n) const
    {
        if (!bits_.empty()) return n >= low_ && qint64(n) - low_ < qint64(bits_.size()) && bits_[size_t(n - low_)];
        return std::binary_search(sorted_.begin(), sorted_.end(), n);
    }

private:
    int low_ = 0;
    std::vector<bool> bits_;
    std::vector<int> sorted_;
};

// What the report shows of the audit, read in one pass over each grid. The
// constructor reads the listing; the comparison grid, then the facts the
// findings' explanations need, are read meanwhile on a thread of their own,
// and Book() and Facts() wait for them: the first pages are set while the
// facts are read.
class Digest {
public:
    Decimal file5102, file5405;
    // Daily totals of the book and of the files, day 0 the period's first;
    // whether the two differ as amounts of two decimals.
    std::vector<Decimal> bookDaily, fileDaily;
    std::vector<bool> dayDiffers;
    std::vector<int> difRows;  // listing rows marked "DIF"
    // The listing's rows that carry a number, with it; the numbers of the
    // listing and of the book's sales.
    std::vector<std::pair<int, int>> numberedRows;
    NumberSet listed{{}}, inBook{{}};

    // What the report shows of the comparison grid.
    struct BookRows {
        Decimal book5102, book5405;
        std::vector<int> difRows;  // rows marked "<- DIF"
    };

    Digest(const TNFCeAudit& audit, const QDate& from, const QDate& to, const std::vector<TAuditFinding>& findings)
    {
        using AuditReport::CellAmount;
        const TStringGrid& listing = audit.Listing();
        const TStringGrid& comparison = audit.Comparison();
        bookReady_ = bookRead_.get_future();
        reader_ = std::async(std::launch::async, [this, &listing, &comparison, &findings] {
            try {
                for (int row = 1; row < comparison.RowCount(); ++row) {
                    book_.book5102 += CellAmount(comparison.Cell(2, row));
                    book_.book5405 += CellAmount(comparison.Cell(4, row));
                    if (comparison.Cell(17, row) == u"<- DIF") book_.difRows.push_back(row);
                }
                bookRead_.set_value();
            } catch (...) {
                bookRead_.set_exception(std::current_exception());
                return;
            }
            facts_ = TComparisonFacts::Of(listing, comparison, findings);
        });

        const qint64 days = from.isValid() && to.isValid() ? std::max<qint64>(0, from.daysTo(to) + 1) : 0;
        bookDaily.resize(size_t(days));
        fileDaily.resize(size_t(days));
        auto dayOf = [&](const QDate& date) -> qint64 {
            const qint64 day = date.isValid() ? from.daysTo(date) : -1;
            return day >= 0 && day < days ? day : -1;
        };
        // The listing's rows share a few date texts, one after another: a
        // text is read when it differs from the row before's.
        QString lastDate;
        qint64 lastDay = -1;
        numberedRows.reserve(size_t(listing.RowCount()));
        for (int row = 1; row < listing.RowCount(); ++row) {
            file5102 += CellAmount(listing.Cell(10, row));
            file5405 += CellAmount(listing.Cell(12, row));
            const QString& date = listing.Cell(0, row);
            if (date != lastDate) {
                lastDate = date;
                lastDay = dayOf(QDate::fromString(date, QStringLiteral("dd/MM/yyyy")));
            }
            if (lastDay >= 0) fileDaily[size_t(lastDay)] += CellAmount(listing.Cell(4, row));
            const QString& number = listing.Cell(1, row);
            if (!number.isEmpty()) numberedRows.emplace_back(row, number.toInt());
            if (listing.Cell(6, row) == u"DIF") difRows.push_back(row);
        }
        std::vector<int> numbers;
        numbers.reserve(numberedRows.size());
        for (const auto& [row, number] : numberedRows) numbers.push_back(number);
        listed = NumberSet(std::move(numbers));

        numbers.clear();
        for (const TNFCeAudit::BookSale& s : audit.BookSales()) {
            numbers.push_back(s.number);
            if (const qint64 day = dayOf(s.date); day >= 0) bookDaily[size_t(day)] += s.total;
        }
        inBook = NumberSet(std::move(numbers));

        dayDiffers.resize(size_t(days));
        for (size_t day = 0; day < size_t(days); ++day)
            dayDiffers[day] = BrFormat::Amount(bookDaily[day]) != BrFormat::Amount(fileDaily[day]);
    }
    Digest(const Digest&) = delete;
    Digest& operator=(const Digest&) = delete;

    const BookRows& Book()
    {
        if (bookReady_.valid()) bookReady_.get();
        return book_;
    }
    const TComparisonFacts& Facts()
    {
        if (reader_.valid()) reader_.get();
        return facts_;
    }

private:
    BookRows book_;
    TComparisonFacts facts_;
    std::promise<void> bookRead_;
    std::future<void> bookReady_;
    // Last, so that it is destroyed first: its thread writes the members
    // above, and its destructor waits for it.
    std::future<void> reader_;
};

// Daily totals of the book and of the files over the period, as bars side
// by side; the days whose totals differ get a red mark under their bars.
// Each kind of shape is one path.
void drawChart(Sheet& sheet, QPainter& p, const QRectF& area, const QDate& from, const Digest& digest)
{
    const qsizetype days = qsizetype(digest.bookDaily.size());
    if (days <= 0 || days > 366) return;
    Decimal top;
    for (const Decimal& v : digest.bookDaily) top = std::max(top, v);
    for (const Decimal& v : digest.fileDaily) top = std::max(top, v);
    const double maxValue = std::max(1.0, top.ToDouble());

    const qreal left = area.left() + 48, bottom = area.bottom() - 26, right = area.right() - 4, topY = area.top() + 18;
    const qreal height = bottom - topY;
    // Scale: four lines with their amounts.
    QPainterPath scale;
    for (int i = 0; i <= 4; ++i) {
        const qreal y = bottom - height * i / 4;
        if (i > 0) {
            scale.moveTo(Sheet::device(left, y));
            scale.lineTo(Sheet::device(right, y));
        }
        sheet.Put(Axis, area.left() + 44, y + sheet.Centring(Axis), BrFormat::AmountGrouped(Decimal::FromDouble(maxValue * i / 4)),
                  Align::Right);
    }
    p.strokePath(scale, QPen(QColor(220, 220, 220), 0.5 * Unit));

    const qreal slot = (right - left) / qreal(days);
    const qreal bar = std::max<qreal>(0.5, slot * 0.38);
    QPainterPath bookBars, fileBars, marks;
    for (qsizetype d = 0; d < days; ++d) {
        const qreal x = left + slot * qreal(d) + slot * 0.12;
        const qreal hb = height * digest.bookDaily[size_t(d)].ToDouble() / maxValue;
        const qreal hf = height * digest.fileDaily[size_t(d)].ToDouble() / maxValue;
        if (hb > 0) bookBars.addRect(Sheet::device(QRectF(x, bottom - hb, bar, hb)));
        if (hf > 0) fileBars.addRect(Sheet::device(QRectF(x + bar, bottom - hf, bar, hf)));
        const bool differs = digest.dayDiffers[size_t(d)];
        const qreal cx = left + slot * (qreal(d) + 0.5);
        if (differs)
            marks.addPolygon(QPolygonF{Sheet::device(cx, bottom + 2), Sheet::device(cx - 3, bottom + 7),
                                       Sheet::device(cx + 3, bottom + 7), Sheet::device(cx, bottom + 2)});
        if (days <= 31 || d % 5 == 0)
            sheet.Put(differs ? AxisMark : Axis, cx, bottom + 8 + sheet.Ascent(Axis), QString::number(from.addDays(d).day()),
                      Align::Center);
    }
    p.fillPath(bookBars, BookColor);
    p.fillPath(fileBars, FileColor);
    p.fillPath(marks, DiffColor);
    p.setPen(QPen(Qt::black, 0.7 * Unit));
    p.drawLine(Sheet::device(left, bottom), Sheet::device(right, bottom));
    // Legend.
    qreal lx = left;
    for (const auto& [color, text] : {std::pair{BookColor, QStringLiteral("Livro de saída")},
                                      std::pair{FileColor, QStringLiteral("Arquivos XML")},
                                      std::pair{DiffColor, QStringLiteral("Dia com diferença")}}) {
        p.fillRect(Sheet::device(QRectF(lx, area.top() + 2, 8, 8)), color);
        sheet.Put(Legend, lx + 11, area.top() + 6 + sheet.Centring(Legend), text);
        lx += 110;
    }
}

// Makes the system's font list and the report's typeface ready, as the
// first report of a process would otherwise do itself, and sets a line on a
// page written to memory, so that the writer's code is loaded too.
void warmFonts()
{
    QBuffer sink;
    sink.open(QIODevice::WriteOnly);
    QPdfWriter writer(&sink);
    writer.setResolution(Resolution);
    QPainter painter(&writer);
    Face face;
    Sheet sheet(writer, painter, face);
    sheet.Paragraph(Note, QStringLiteral("Relatório 0123456789"));
    sheet.End();
}

std::mutex preparationLock;
std::future<void> preparation;

// Waits for AuditReport::Prepare's thread, if one runs.
void awaitPreparation()
{
    std::future<void> running;
    {
        std::lock_guard lock(preparationLock);
        running = std::move(preparation);
    }
    if (running.valid()) running.wait();
}

}

void AuditReport::Prepare()
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return;
    std::lock_guard lock(preparationLock);
    static bool started = false;
    if (started) return;
    started = true;
    preparation = std::async(std::launch::async, warmFonts);
    // The thread uses the application's font database: the application
    // waits for it before it closes.
    qAddPostRoutine(awaitPreparation);
}

void AuditReport::Write(const QString& path, const TAuditReportHeader& header, const TNFCeAudit& audit,
                        const std::vector<TAuditFinding>& findings)
{
    awaitPreparation();
    const TAuditFigures& figures = audit.Figures();
    const TStringGrid& listing = audit.Listing();
    const TStringGrid& comparison = audit.Comparison();
    const QDate from = QDate::fromString(header.periodStart, QStringLiteral("dd/MM/yyyy"));
    const QDate to = QDate::fromString(header.periodEnd, QStringLiteral("dd/MM/yyyy"));
    Digest digest(audit, from, to, findings);

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw VerixaError(QStringLiteral("Cannot create file \"%1\". %2").arg(QDir::toNativeSeparators(path), file.errorString()));
    {
        QPdfWriter writer(&file);
        writer.setResolution(Resolution);
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
        writer.setTitle(QStringLiteral("Auditoria NFC-e"));
        writer.setCreator(QStringLiteral("Verixa"));
        QPainter painter(&writer);
        if (!painter.isActive()) throw VerixaError(QStringLiteral("Cannot write file \"%1\".").arg(QDir::toNativeSeparators(path)));
        Face face;
        Sheet sheet(writer, painter, face);

        // Who, where and when.
        sheet.Title(QStringLiteral("Relatório de auditoria NFC-e"));
        sheet.Pair(QStringLiteral("Empresa:"), header.company, 90);
        sheet.Pair(QStringLiteral("CNPJ:"), cnpjText(header.cnpj), 90);
        sheet.Pair(QStringLiteral("Terminal:"), header.terminal, 90);
        sheet.Pair(QStringLiteral("Período:"), header.periodStart + QStringLiteral(" a ") + header.periodEnd, 90);
        sheet.Pair(QStringLiteral("Emitido em:"), header.made.toString(QStringLiteral("dd/MM/yyyy HH:mm")), 90);

        // Summary.
        const TAuditFigures::Summary summary = figures.summary.value_or(TAuditFigures::Summary{});
        const Decimal bookTotal = summary.bookTotal.Round(2);
        const Decimal fileTotal = summary.filesTotal.Round(2);
        sheet.Heading(QStringLiteral("Resumo"));
        sheet.Pair(QStringLiteral("Total do livro de saída (com XML):"), BrFormat::AmountGrouped(bookTotal));
        sheet.Pair(QStringLiteral("Total dos XML correspondentes:"), BrFormat::AmountGrouped(fileTotal));
        sheet.Pair(QStringLiteral("Diferença livro - XML:"), BrFormat::AmountGrouped(bookTotal - fileTotal));
        sheet.Pair(QStringLiteral("Total de todos os XML da pasta:"), BrFormat::Amount(figures.listedTotal));
        sheet.Pair(QStringLiteral("CFOP 5102 - livro / XML:"),
                   BrFormat::AmountGrouped(digest.Book().book5102) + QStringLiteral("  /  ") + BrFormat::AmountGrouped(digest.file5102));
        sheet.Pair(QStringLiteral("CFOP 5405 - livro / XML:"),
                   BrFormat::AmountGrouped(digest.Book().book5405) + QStringLiteral("  /  ") + BrFormat::AmountGrouped(digest.file5405));
        sheet.Pair(QStringLiteral("Descontos - livro / rateio / XML:"),
                   BrFormat::Amount(figures.bookDiscount) + QStringLiteral("  /  ") + BrFormat::Amount(figures.bookDiscountShare)
                       + QStringLiteral("  /  ") + BrFormat::AmountGrouped(figures.listedDiscount));
        sheet.Pair(QStringLiteral("Registros - livro / XML / diferença:"),
                   BrFormat::Count(figures.bookCount) + QStringLiteral("  /  ") + BrFormat::Count(figures.listedCount)
                       + QStringLiteral("  /  ") + BrFormat::Count(figures.countDifference));
        sheet.Pair(QStringLiteral("Total geral do terminal no banco:"), BrFormat::Amount(figures.generalTotal));
        sheet.Pair(QStringLiteral("Achados:"), QString::number(findings.size()));

        // Daily totals.
        sheet.Heading(QStringLiteral("Totais diários: livro de saída x arquivos XML"));
        constexpr qreal chartHeight = 190;
        sheet.Need(chartHeight + 10);
        drawChart(sheet, painter, QRectF(Margin, sheet.Y(), sheet.Width(), chartHeight), from, digest);
        sheet.Skip(chartHeight + 5);
        QStringList differing;
        for (size_t day = 0; day < digest.dayDiffers.size(); ++day)
            if (digest.dayDiffers[day]) differing.append(from.addDays(qint64(day)).toString(QStringLiteral("dd/MM")));
        sheet.Paragraph(Note, QStringLiteral("Dias com diferença: ") + (differing.isEmpty() ? QStringLiteral("nenhum") : differing.join(u", ")));

        // Differences.
        sheet.Heading(QStringLiteral("Diferenças"));
        // The lists of documents name each one "NFC-e 000000123"; the wide
        // comparison of the book's rows has the book's number alone, under
        // "NFC-e".
        const QString nfce = QStringLiteral("NFC-e"), document = QStringLiteral("Documento");
        auto none = [&](const QString& text) { sheet.Paragraph(Note, text); };

        sheet.Subheading(QStringLiteral("NFC-e com valor diferente no banco (DIF)"));
        if (digest.difRows.empty()) none(QStringLiteral("Nenhuma."));
        else {
            Table table(sheet, {{0, Align::Left}, {170, Align::Right}, {250, Align::Right}, {330, Align::Right}},
                        [&](Table& t) { t.Heads({document, QStringLiteral("XML"), QStringLiteral("BD"), QStringLiteral("Diferença")}); });
            for (int row : digest.difRows)
                table.Row({QString(nfce + u' ' + listing.Cell(1, row)), QStringView(listing.Cell(4, row)).trimmed(),
                           listing.Cell(7, row), listing.Cell(8, row)});
            table.End();
        }

        // The book's rows whose breakdown differs from their files': of the
        // file only what differs, in red ("–" for a value the file lacks).
        sheet.Subheading(QStringLiteral("Livro de saída x XML (<- DIF)"));
        if (digest.Book().difRows.empty()) none(QStringLiteral("Nenhuma."));
        else {
            constexpr qreal first = 110, step = 48, gap = 16;
            std::vector<Column> columns{{44, Align::Right}};
            for (int k = 0; k < 8; ++k) columns.push_back({first + step * k + (k >= 4 ? gap : 0), Align::Right});
            const qreal bookFrom = first - step + 8, bookTo = first + step * 3, fileFrom = bookTo + gap + 8,
                        fileTo = first + step * 7 + gap;
            Table table(sheet, columns, [&](Table& t) {
                t.Over({{QStringLiteral("Livro de saída"), bookFrom, bookTo},
                        {QStringLiteral("Arquivo XML, onde difere do livro"), fileFrom, fileTo}});
                const QString a = QStringLiteral("5102"), b = QStringLiteral("5405"), c = QStringLiteral("Desc."),
                              d = QStringLiteral("Total");
                t.Heads({nfce, a, b, c, d, a, b, c, d});
            });
            const QString missing = QStringLiteral("–");
            for (int row : digest.Book().difRows) {
                auto c = [&](int col) { return QStringView(comparison.Cell(col, row)).trimmed(); };
                auto file = [&](int bookCol, int fileCol) {
                    const QStringView value = c(fileCol);
                    return value == c(bookCol) ? QStringView() : value.isEmpty() ? QStringView(missing) : value;
                };
                table.Row({c(0), c(2), c(4), c(5), c(7), file(2, 11), file(4, 13), file(5, 14),
                           file(7, 15)},
                          0b111100000);
            }
            table.End();
        }

        sheet.Subheading(QStringLiteral("Vendas do livro sem XML"));
        {
            std::optional<Table> table;
            for (const TNFCeAudit::BookSale& s : audit.BookSales()) {
                if (digest.listed.Contains(s.number)) continue;
                if (!table)
                    table.emplace(sheet, std::vector<Column>{{0, Align::Left}, {100, Align::Left}, {210, Align::Right}},
                                  [&](Table& t) { t.Heads({document, QStringLiteral("Data"), QStringLiteral("Valor")}); });
                table->Row({QString(nfce + u' ' + n9(s.number)), s.date.toString(QStringLiteral("dd/MM/yyyy")),
                            BrFormat::Amount(s.total)});
            }
            if (table) table->End();
            else none(QStringLiteral("Nenhuma."));
        }

        sheet.Subheading(QStringLiteral("XML sem venda no livro"));
        {
            std::optional<Table> table;
            for (const auto& [row, number] : digest.numberedRows) {
                if (digest.inBook.Contains(number)) continue;
                if (!table)
                    table.emplace(sheet, std::vector<Column>{{0, Align::Left}, {100, Align::Left}, {210, Align::Right}},
                                  [&](Table& t) { t.Heads({document, QStringLiteral("Data"), QStringLiteral("Valor")}); });
                table->Row({QString(nfce + u' ' + listing.Cell(1, row)), listing.Cell(0, row),
                            QStringView(listing.Cell(4, row)).trimmed()});
            }
            if (table) table->End();
            else none(QStringLiteral("Nenhum."));
        }

        // Findings.
        sheet.Heading(QStringLiteral("Achados"));
        if (findings.empty()) none(QStringLiteral("Nenhum."));
        for (const TAuditFinding& f : findings) {
            sheet.Paragraph(Ink::Row, f.Line());
            sheet.Paragraph(Note, TNFCeFindings::Explain(f, digest.Facts()), 12);
            sheet.Skip(2.5);
        }
        sheet.End();
        painter.end();
    }
    if (!file.commit())
        throw VerixaError(QStringLiteral("Cannot write file \"%1\". %2").arg(QDir::toNativeSeparators(path), file.errorString()));
}
