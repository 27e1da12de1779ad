#pragma once

#include <QColor>
#include <QFont>
#include <QHash>
#include <QList>
#include <QPointF>
#include <QRawFont>
#include <QRectF>
#include <QString>
#include <QStringView>
#include <array>
#include <functional>
#include <initializer_list>
#include <tuple>
#include <vector>

class QFontMetricsF;
class QPainter;
class QPdfWriter;

// Setting a report's text on A4 pages drawn with Qt's PDF writer, cheaply:
// one typeface in one weight (one font subset in the file), set glyph by
// glyph from the face's own glyphs and advances, without Qt's text layout
// (no kerning, no ligatures: the reports are Latin text), and each page's
// text drawn as one glyph run per ink, so that the writer starts one text
// object per ink and page instead of one per line. A text with a character
// the typeface lacks is left to QPainter::drawText, which falls back to
// other fonts.
namespace ReportPages {

// The writer draws in tenths of a point: glyph positions rounded to them
// are written as short whole numbers, and the rounding never shows.
inline constexpr int Resolution = 720;
inline constexpr qreal Unit = Resolution / 72.0;  // device units per point
inline constexpr qreal Margin = 40;               // points, on every side

inline const QColor AccentColor{31, 58, 95};
inline const QColor MarkColor{200, 30, 30};
inline const QColor RuleColor{190, 198, 210};

// The reports' typeface, a resource of the program (see
// scripts/report-font.sh): the same on every system. Made known to the
// font database once per application; a system sans-serif stands in should
// that fail. Thread-safe.
QFont Typeface();

// What a text is drawn in: its size in points and its colour. A page's
// texts are drawn ink by ink in this order; the writer numbers the glyphs
// of the embedded font as they first come and looks each one up among
// those before it, so the inks of the numbers come first.
enum Ink { Row, RowMark, Value, Label, ColumnHead, Note, Title, Heading, Subheading, Axis, AxisMark, Legend, Footer, InkCount };
struct InkStyle {
    qreal size;
    QColor color;
};
const InkStyle& Style(Ink ink);

enum class Align { Left, Right, Center };

// The glyphs of the typeface. A QRawFont belongs to the thread that made
// it: each report makes its own Face; the glyphs and advances of the Latin
// characters are read once per process.
class Face {
public:
    struct Glyph {
        quint32 index = 0;  // 0: the face has none
        qreal advance = 0;  // em
    };
    Face();
    // The glyph of `c`, found once per face for characters past the table.
    Glyph Of(char16_t c) const;
    qreal Ascent() const;   // em
    qreal Descent() const;  // em
    // The face at a size in device units, for a glyph run.
    const QRawFont& At(qreal pixelSize);

    static constexpr int TableSize = 0x180;  // Basic Latin, Latin-1, Latin Extended-A
    struct Metrics {
        std::array<Glyph, TableSize> table{};
        qreal ascent = 0.93, descent = 0.24;  // em
    };

private:
    QRawFont raw_;
    const Metrics& metrics_;
    mutable QHash<char16_t, Glyph> others_;
    std::vector<std::pair<qreal, QRawFont>> sized_;
};

// Sets text and draws rules down the pages of a writer whose resolution is
// Resolution, with the footer `footer` (its "%1" the page's number) on each.
// Text is kept per ink and drawn when the page is done, over its shapes.
// Lengths are points from the page's top left corner.
class Sheet {
public:
    Sheet(QPdfWriter& writer, QPainter& painter, Face& face, const QString& footer);
    qreal Width() const { return width_; }
    qreal Y() const { return y_; }
    int Page() const { return page_; }
    void Skip(qreal h) { y_ += h; }
    void NewPage();
    // Room for `h` more points on this page, or a new page.
    void Need(qreal h)
    {
        if (y_ + h > bottom_) NewPage();
    }
    // Draws what the last page holds; the painter may then end.
    void End() { flush(); }

    qreal Ascent(Ink ink) const { return face_.Ascent() * Style(ink).size; }
    // From the middle of a line to the baseline that centres `ink` on it.
    qreal Centring(Ink ink) const { return (face_.Ascent() - face_.Descent()) / 2 * Style(ink).size; }
    qreal LineHeight(Ink ink) const { return Style(ink).size * 1.3; }

    // Sets `text` on the baseline `baseline`, starting at `x`, ending at it
    // or centred on it.
    void Put(Ink ink, qreal x, qreal baseline, QStringView text, Align align = Align::Left);
    // A paragraph wrapped to the width: at spaces, after the ";" of joined
    // fields, and anywhere in a word longer than a line.
    void Paragraph(Ink ink, QStringView text, qreal indent = 0);
    // The document's title, with a rule under it.
    void Title(const QString& text);
    // A section's title, with a thin rule under it.
    void Heading(const QString& text);
    // A part of a section.
    void Subheading(const QString& text);
    // Label and value columns.
    void Pair(const QString& label, const QString& value, qreal valueAt = 230);
    // A thin rule from `from` to `to`, points from the margin.
    void Line(qreal from, qreal to, qreal y);
    // A rule across the width.
    void Rule(qreal y, const QColor& color, qreal width);
    // A band behind a table's heads (drawn at once), a stripe behind a row
    // (drawn with the page, under its text).
    void Band(qreal top, qreal height);
    void Stripe(qreal top, qreal height);

    static QRectF Device(const QRectF& r) { return QRectF(r.x() * Unit, r.y() * Unit, r.width() * Unit, r.height() * Unit); }
    static QPointF Device(qreal x, qreal y) { return QPointF(x * Unit, y * Unit); }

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
    QFontMetricsF foreignMetrics(Ink ink) const;
    void foreignParagraph(Ink ink, const QString& text, qreal indent);
    void flush();
    void footer();

    QPdfWriter& writer_;
    QPainter& p_;
    Face& face_;
    QString footer_;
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
// goes on to another page repeats its heads there (`heads` draws them).
class Table {
public:
    static constexpr qreal RowHeight = 9.5;

    Table(Sheet& sheet, std::vector<Column> columns, std::function<void(Table&)> heads);
    // One line of heads, one per column, on a band.
    void Heads(std::initializer_list<QString> texts);
    // A line of group heads, each centred over the points `from` to `to`
    // (from the margin) with a rule under it.
    void Over(std::initializer_list<std::tuple<QString, qreal, qreal>> groups);
    // A row; the cells whose bit is set in `marked` in red.
    void Row(std::initializer_list<QStringView> cells, unsigned marked = 0);
    // After the last row.
    void End() { sheet_.Skip(4); }

private:
    void put(Ink ink, int col, qreal baseline, QStringView text);
    Sheet& sheet_;
    std::vector<Column> columns_;
    std::function<void(Table&)> heads_;
    int rows_ = 0;
};

}
