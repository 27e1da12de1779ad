/*
 * Draws report pages onto a PDF by placing glyphs itself, with Qt's text layout kept for text the
 * typeface cannot show. A sheet moves a vertical position down the page in layout units, which
 * Unit turns into device pixels. Text and row stripes are collected as they are placed and painted
 * by flush, stripes first, while rules and bands are painted at once and so lie beneath. NewPage
 * flushes before it leaves a page. A table places its rows through the sheet and repeats its heads
 * when a row lands on a new page.
 */
#include "reportpages.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPainter>
#include <QPdfWriter>
#include <QVarLengthArray>

#include <cmath>
#include <map>
#include <memory>
#include <mutex>

namespace ReportPages {

namespace {

const QColor BandColor(228, 234, 242);    // behind a table's column heads
const QColor StripeColor(243, 246, 250);  // behind every other row

QString typefaceFamily()
{
    static std::mutex lock;
    static int id = -1;
    std::lock_guard guard(lock);
    // A new application starts without the fonts an earlier one added.
    QStringList families = QFontDatabase::applicationFontFamilies(id);
    // Qt gives no families for id -1, so the first call loads the resource. When loading fails the
    // id is -1 again, the fallback family below is returned, and the next call tries once more.
    if (families.isEmpty()) {
        id = QFontDatabase::addApplicationFont(QStringLiteral(":/report/VerixaSans.ttf"));
        families = QFontDatabase::applicationFontFamilies(id);
    }
    return families.value(0, QStringLiteral("DejaVu Sans"));
}

// The table of a typeface, read once per process: the reports' is a
// resource of the program and does not change.
const Face::Metrics& metricsOf(const QRawFont& face)
{
    static std::mutex lock;
    static std::map<QString, std::unique_ptr<Face::Metrics>> known;
    std::lock_guard guard(lock);
    std::unique_ptr<Face::Metrics>& metrics = known[face.familyName()];
    if (metrics) return *metrics;
    // The entry is stored before it is filled, so a face that turns out invalid keeps an empty
    // table and is not examined again.
    metrics = std::make_unique<Face::Metrics>();
    if (!face.isValid()) return *metrics;
    QRawFont unscaled = face;
    // At a pixel size equal to the units per em, distances come out in design units, and dividing
    // by em makes them fractions of the type size: 1024 of 2048 units is 0.5.
    const qreal em = unscaled.unitsPerEm();
    unscaled.setPixelSize(em);
    // Control characters stand as spaces here, so that the glyph index at place c belongs to
    // character c. The size check below gives up when that one-to-one match does not hold.
    QString chars(Face::TableSize, QChar(u' '));
    for (int c = 0x21; c < Face::TableSize; ++c) chars[c] = QChar(char16_t(c));
    const QList<quint32> indexes = unscaled.glyphIndexesForString(chars);
    if (indexes.size() != Face::TableSize) return *metrics;
    const QList<QPointF> advances = unscaled.advancesForGlyphIndexes(indexes, QRawFont::UseDesignMetrics);
    for (int c = 0x20; c < Face::TableSize; ++c)
        if (QChar(char16_t(c)).isPrint()) metrics->table[size_t(c)] = Face::Glyph{indexes[c], advances[c].x() / em};
    metrics->ascent = unscaled.ascent() / em;
    metrics->descent = unscaled.descent() / em;
    return *metrics;
}

// Used where Qt lays out the text itself and can take missing characters from other fonts.
QFont foreignFont(Ink ink)
{
    QFont font = Typeface();
    font.setPointSizeF(Style(ink).size);
    return font;
}

}

QFont Typeface()
{
    QFont font(typefaceFamily());
    font.setStyleHint(QFont::SansSerif);
    return font;
}

const InkStyle& Style(Ink ink)
{
    // Indexed by the value of the ink, so the entries must stand in the order of the enumerators.
    // A new ink needs its entry at the same place.
    static const std::array<InkStyle, InkCount> styles{{
        {8, Qt::black},               // Row
        {8, MarkColor},               // RowMark
        {8.5, Qt::black},             // Value
        {8.5, QColor(90, 90, 90)},    // Label
        {7, QColor(70, 70, 70)},      // ColumnHead
        {7.5, QColor(70, 70, 70)},    // Note
        {16, AccentColor},            // Title
        {12, AccentColor},            // Heading
        {9.5, AccentColor},           // Subheading
        {6, QColor(100, 100, 100)},   // Axis
        {6, MarkColor},               // AxisMark
        {7, Qt::black},               // Legend
        {7, Qt::gray},                // Footer
    }};
    return styles[ink];
}

// The metrics are read from raw_, which must therefore be initialised first. The pixel size set
// here lets Of divide by it to get advances in ems.
Face::Face() : raw_(QRawFont::fromFont(Typeface())), metrics_(metricsOf(raw_))
{
    if (raw_.isValid()) raw_.setPixelSize(raw_.unitsPerEm());
}

// Characters beyond the table are looked up once and remembered, misses included. Glyph index 0
// means the face cannot show the character; a surrogate half gets it too, which sends its text to
// Qt.
Face::Glyph Face::Of(char16_t c) const
{
    if (c < TableSize) return metrics_.table[c];
    auto known = others_.constFind(c);
    if (known == others_.constEnd()) {
        Glyph g;
        const QChar ch(c);
        if (raw_.isValid() && ch.isPrint() && !ch.isSurrogate()) {
            const QList<quint32> index = raw_.glyphIndexesForString(QString(ch));
            if (index.size() == 1 && index[0] != 0)
                g = Glyph{index[0], raw_.advancesForGlyphIndexes(index, QRawFont::UseDesignMetrics).value(0).x() / raw_.pixelSize()};
        }
        known = others_.insert(c, g);
    }
    return *known;
}

qreal Face::Ascent() const { return metrics_.ascent; }
qreal Face::Descent() const { return metrics_.descent; }

const QRawFont& Face::At(qreal pixelSize)
{
    // Exact comparison is enough, since flush computes a size the same way every time; Row and
    // RowMark, both 8, share one font.
    for (const auto& [size, font] : sized_)
        if (size == pixelSize) return font;
    QRawFont font = raw_;
    font.setPixelSize(pixelSize);
    sized_.emplace_back(pixelSize, font);
    return sized_.back().second;
}

Sheet::Sheet(QPdfWriter& writer, QPainter& painter, Face& face, const QString& footer)
    : writer_(writer), p_(painter), face_(face), footer_(footer)
{
    // The width is what lies between the side margins, and footer needs it, so it is set before
    // the first footer is placed.
    width_ = writer.width() / Unit - 2 * Margin;
    bottom_ = writer.height() / Unit - Margin;
    y_ = Margin;
    this->footer();
}

void Sheet::NewPage()
{
    // What is collected belongs to the page being left, so it must be painted before the writer
    // moves on.
    flush();
    writer_.newPage();
    y_ = Margin;
    ++page_;
    footer();
}

// The meaning of x follows the alignment: left edge, right edge or centre. A text 2.5 em wide at
// size 8 measures 20, so at x = 100 it starts at 80 when right-aligned and at 90 when centred.
void Sheet::Put(Ink ink, qreal x, qreal baseline, QStringView text, Align align)
{
    if (text.isEmpty()) return;
    const qreal size = Style(ink).size;
    QVarLengthArray<Face::Glyph, 160> glyphs;
    qreal em = 0;
    for (QChar c : text) {
        const Face::Glyph g = glyphOf(c);
        // One missing glyph hands over the whole text. Nothing has been added to the run yet, so
        // no part of it is drawn twice.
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
            // Only the stored position is rounded; the pen keeps its fraction, so rounding errors
            // do not add up along the line.
            run.positions.append(QPointF(std::round(pen * Unit), y));
        }
        pen += glyphs[i].advance * size;
    }
}

// Breaks lines greedily at spaces, after semicolons and at newlines, or inside a word that has no
// earlier break. White space at the start of a line is skipped, newlines included, so blank lines
// vanish.
void Sheet::Paragraph(Ink ink, QStringView text, qreal indent)
{
    const qreal size = Style(ink).size, line = LineHeight(ink), limit = width_ - indent;
    for (QChar c : text)
        if (glyphOf(c).index == 0 && !c.isSpace()) return foreignParagraph(ink, text.toString(), indent);
    qsizetype start = 0;
    while (start < text.size() && text[start].isSpace()) ++start;
    while (start < text.size()) {
        qreal em = 0;
        // A line ends at end and the following one starts at next. They differ by one at a space,
        // which is dropped, and are equal after a semicolon, which stays: with room for four equal
        // characters, "ab;cd" gives "ab;" and "cd".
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
                // Requiring i > start leaves at least one character on a line, so the loop
                // advances even when the limit is narrower than a character.
                breakNext = i + 1;
            } else if (em * size > limit && i > start) {
                end = breakEnd > start ? breakEnd : i;
                next = breakEnd > start ? breakNext : i;
                break;
            } else if (c == u';') {
                breakEnd = breakNext = i + 1;
            }
        }
        // Need may start a new page and reset y_, so it comes before the baseline is computed.
        Need(line);
        Put(ink, Margin + indent, y_ + Ascent(ink), text.sliced(start, end - start));
        y_ += line;
        start = next;
        while (start < text.size() && text[start].isSpace()) ++start;
    }
    y_ += size * 0.15;
}

void Sheet::Title(const QString& text)
{
    Put(Ink::Title, Margin, y_ + Ascent(Ink::Title), text);
    y_ += LineHeight(Ink::Title);
    Rule(y_, AccentColor, 1.2);
    y_ += 10;
}

void Sheet::Heading(const QString& text)
{
    // Asking for three lines keeps a heading from standing alone at the foot of a page.
    Need(LineHeight(Ink::Heading) * 3);
    y_ += 8;
    Put(Ink::Heading, Margin, y_ + Ascent(Ink::Heading), text);
    y_ += LineHeight(Ink::Heading);
    Rule(y_ - 2, RuleColor, 0.6);
    y_ += 5;
}

void Sheet::Subheading(const QString& text)
{
    Need(LineHeight(Ink::Subheading) * 3);
    y_ += 6;
    Put(Ink::Subheading, Margin, y_ + Ascent(Ink::Subheading), text);
    y_ += LineHeight(Ink::Subheading) + 2;
}

// The label sits on the value's baseline so the two line up; valueAt counts from the left margin.
void Sheet::Pair(const QString& label, const QString& value, qreal valueAt)
{
    const qreal line = LineHeight(Ink::Value) * 1.05;
    Need(line);
    const qreal baseline = y_ + Ascent(Ink::Value);
    Put(Ink::Label, Margin, baseline, label);
    Put(Ink::Value, Margin + valueAt, baseline, value);
    y_ += line;
}

void Sheet::Line(qreal from, qreal to, qreal y)
{
    p_.setPen(QPen(RuleColor, 0.5 * Unit));
    p_.drawLine(Device(Margin + from, y), Device(Margin + to, y));
}

void Sheet::Rule(qreal y, const QColor& color, qreal width)
{
    p_.setPen(QPen(color, width * Unit));
    p_.drawLine(Device(Margin, y), Device(Margin + width_, y));
}

void Sheet::Band(qreal top, qreal height)
{
    p_.fillRect(Device(QRectF(Margin, top, width_, height)), BandColor);
}

// Collected and painted in one call at flush, before the text. A Line drawn across a stripe would
// be covered by it.
void Sheet::Stripe(qreal top, qreal height)
{
    stripes_.append(Device(QRectF(Margin, top, width_, height)));
}

QFontMetricsF Sheet::foreignMetrics(Ink ink) const
{
    // Measuring against the writer gives device pixels, which callers divide by Unit.
    return QFontMetricsF(foreignFont(ink), &writer_);
}

// Asks for room for the whole block at once, rather than line by line as Paragraph does. The width
// stored with it tells flush to wrap the text, and its position is the top of the block, not a
// baseline.
void Sheet::foreignParagraph(Ink ink, const QString& text, qreal indent)
{
    const qreal width = width_ - indent;
    const qreal height =
        foreignMetrics(ink).boundingRect(QRectF(0, 0, width * Unit, 1e7), Qt::TextWrapAnywhere, text).height() / Unit;
    Need(height);
    foreign_.push_back(Foreign{ink, QPointF(Margin + indent, y_), Align::Left, text, width});
    y_ += height + Style(ink).size * 0.15;
}

void Sheet::flush()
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
            // The glyph run shares the two lists, so its scope closes before they are cleared,
            // which lets them keep their memory for the next page.
            QGlyphRun glyphs;
            glyphs.setRawFont(face_.At(Style(Ink(ink)).size * Unit));
            glyphs.setGlyphIndexes(run.glyphs);
            glyphs.setPositions(run.positions);
            p_.setPen(Style(Ink(ink)).color);
            p_.drawGlyphRun(QPointF(), glyphs);
        }
        run.glyphs.clear();
        run.positions.clear();
    }
    for (const Foreign& f : foreign_) {
        p_.setFont(foreignFont(f.ink));
        p_.setPen(Style(f.ink).color);
        if (f.block > 0) {
            p_.drawText(Device(QRectF(f.at.x(), f.at.y(), f.block, 1e6)), Qt::AlignLeft | Qt::TextWrapAnywhere, f.text);
            continue;
        }
        // Put could not measure this text, so its alignment is settled here with Qt's own widths.
        const qreal width = f.align == Align::Left ? 0 : foreignMetrics(f.ink).horizontalAdvance(f.text) / Unit;
        const qreal x = f.at.x() - (f.align == Align::Right ? width : f.align == Align::Center ? width / 2 : 0);
        p_.drawText(Device(x, f.at.y()), f.text);
    }
    foreign_.clear();
}

void Sheet::footer()
{
    // Lies inside the bottom margin, below bottom_, and leaves y_ alone, so the footer takes no
    // room from the content.
    const qreal line = writer_.height() / Unit - Margin * 0.7;
    Rule(line - 4, RuleColor, 0.4);
    Put(Ink::Footer, Margin + width_, line + Ascent(Ink::Footer), footer_.arg(page_), Align::Right);
}

Table::Table(Sheet& sheet, std::vector<Column> columns, std::function<void(Table&)> heads)
    : sheet_(sheet), columns_(std::move(columns)), heads_(std::move(heads))
{
    // Room for four rows is requested before the heads, so that they are not left at the foot of a
    // page without rows.
    sheet_.Need(RowHeight * 4);
    heads_(*this);
}

void Table::Heads(std::initializer_list<QString> texts)
{
    sheet_.Band(sheet_.Y(), RowHeight);
    const qreal baseline = sheet_.Y() + RowHeight / 2 + sheet_.Centring(ColumnHead);
    int col = 0;
    for (const QString& text : texts) put(ColumnHead, col++, baseline, text);
    sheet_.Skip(RowHeight);
}

// Places captions over groups of columns, each centred between its two edges, which count from the
// left margin, with a line beneath.
void Table::Over(std::initializer_list<std::tuple<QString, qreal, qreal>> groups)
{
    const qreal baseline = sheet_.Y() + RowHeight / 2 + sheet_.Centring(ColumnHead);
    for (const auto& [text, from, to] : groups) {
        sheet_.Put(ColumnHead, Margin + (from + to) / 2, baseline, text, Align::Center);
        sheet_.Line(from, to, sheet_.Y() + RowHeight - 1);
    }
    sheet_.Skip(RowHeight);
}

// Bit n of marked puts column n in the marking ink: 5 marks columns 0 and 2.
void Table::Row(std::initializer_list<QStringView> cells, unsigned marked)
{
    const int page = sheet_.Page();
    sheet_.Need(RowHeight);
    // A changed page number shows that Need broke the page. The heads are repeated, and the count
    // restarts so that the first row under them has no stripe.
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

void Table::put(Ink ink, int col, qreal baseline, QStringView text)
{
    // Callers must pass no more texts than there are columns; the assertion checks this in debug
    // builds only.
    Q_ASSERT(size_t(col) < columns_.size());
    const Column& c = columns_[size_t(col)];
    sheet_.Put(ink, Margin + c.at, baseline, text, c.align);
}

}
