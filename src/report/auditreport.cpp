#include "auditreport.h"

#include "audit/nfceaudit.h"
#include "base/brformat.h"
#include "base/stringgrid.h"
#include "base/verixaerror.h"

#include <QDir>
#include <QFontMetricsF>
#include <QHash>
#include <QMap>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QSet>

namespace {

// Page geometry in points (the writer's resolution is 72 dots per inch).
constexpr int Resolution = 72;
constexpr qreal Margin = 40;

const QColor BookColor(46, 94, 170);
const QColor FileColor(240, 150, 40);
const QColor DiffColor(200, 30, 30);

}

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

QString n9(int n) { return QString::number(n).rightJustified(9, u'0'); }

QString cnpjText(const QString& digits)
{
    if (digits.size() != 14) return digits;
    return QStringLiteral("%1.%2.%3/%4-%5")
        .arg(digits.mid(0, 2), digits.mid(2, 3), digits.mid(5, 3), digits.mid(8, 4), digits.mid(12, 2));
}

// Writes lines down the pages, starting a page when the next line does not fit.
class Pages {
public:
    Pages(QPdfWriter& writer, QPainter& painter) : writer_(writer), p_(painter)
    {
        width_ = writer.width() - 2 * Margin;
        bottom_ = writer.height() - Margin;
        y_ = Margin;
    }
    qreal Width() const { return width_; }
    qreal Y() const { return y_; }
    void Skip(qreal h) { y_ += h; }
    void NewPage()
    {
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
    void Title(const QString& text, int size = 12)
    {
        QFont f(QStringLiteral("DejaVu Sans"), size, QFont::Bold);
        p_.setFont(f);
        const qreal h = QFontMetricsF(f, &writer_).height();
        Need(h * 2.5);
        y_ += h * 0.5;
        p_.setPen(Qt::black);
        p_.drawText(QRectF(Margin, y_, width_, h), Qt::AlignLeft, text);
        y_ += h * 1.2;
    }
    // A paragraph wrapped to the width (anywhere when a word is too long).
    void Text(const QString& text, int size = 9, bool mono = false, const QColor& color = Qt::black, qreal indent = 0)
    {
        QFont f(mono ? QStringLiteral("DejaVu Sans Mono") : QStringLiteral("DejaVu Sans"), size);
        p_.setFont(f);
        p_.setPen(color);
        const QRectF room(Margin + indent, 0, width_ - indent, 10000);
        const int flags = Qt::AlignLeft | Qt::TextWrapAnywhere;
        const QRectF need = p_.boundingRect(room, flags, text);
        Need(need.height());
        p_.drawText(QRectF(Margin + indent, y_, width_ - indent, need.height()), flags, text);
        y_ += need.height() + size * 0.25;
    }
    // Label and value columns.
    void Pair(const QString& label, const QString& value, qreal valueAt = 230)
    {
        QFont f(QStringLiteral("DejaVu Sans"), 9);
        p_.setFont(f);
        p_.setPen(Qt::black);
        const qreal h = QFontMetricsF(f, &writer_).height();
        Need(h);
        p_.drawText(QRectF(Margin, y_, valueAt, h), Qt::AlignLeft, label);
        p_.drawText(QRectF(Margin + valueAt, y_, width_ - valueAt, h), Qt::AlignLeft, value);
        y_ += h * 1.15;
    }
    void StartFooter() { footer(); }

private:
    // Leaves the painter's font and pen as they were: a page may start
    // between setting them and drawing.
    void footer()
    {
        p_.save();
        QFont f(QStringLiteral("DejaVu Sans"), 7);
        p_.setFont(f);
        p_.setPen(Qt::gray);
        p_.drawText(QRectF(Margin, writer_.height() - Margin * 0.7, width_, 12), Qt::AlignRight,
                    QStringLiteral("Verixa - auditoria NFC-e - página %1").arg(page_));
        p_.restore();
    }
    QPdfWriter& writer_;
    QPainter& p_;
    qreal width_ = 0, bottom_ = 0, y_ = 0;
    int page_ = 1;
};

// Daily totals of the book and of the files over the period, as bars side
// by side; the days whose totals differ get a red mark under their bars.
void drawChart(QPainter& p, const QRectF& area, const QDate& from, const QDate& to, const QMap<QDate, Decimal>& book,
               const QMap<QDate, Decimal>& files)
{
    const qint64 days = from.daysTo(to) + 1;
    if (days <= 0 || days > 366) return;
    Decimal top;
    for (const Decimal& v : book) top = std::max(top, v);
    for (const Decimal& v : files) top = std::max(top, v);
    const double maxValue = std::max(1.0, top.ToDouble());

    const qreal left = area.left() + 48, bottom = area.bottom() - 26, right = area.right() - 4, topY = area.top() + 18;
    const qreal height = bottom - topY;
    QFont small(QStringLiteral("DejaVu Sans"), 6);
    p.setFont(small);
    // Scale: four lines with their amounts.
    for (int i = 0; i <= 4; ++i) {
        const qreal y = bottom - height * i / 4;
        p.setPen(QPen(QColor(220, 220, 220), 0.5));
        p.drawLine(QPointF(left, y), QPointF(right, y));
        p.setPen(Qt::darkGray);
        p.drawText(QRectF(area.left(), y - 5, 44, 10), Qt::AlignRight | Qt::AlignVCenter,
                   BrFormat::AmountGrouped(Decimal::FromDouble(maxValue * i / 4)));
    }
    const qreal slot = (right - left) / qreal(days);
    const qreal bar = std::max<qreal>(0.5, slot * 0.38);
    for (qint64 d = 0; d < days; ++d) {
        const QDate day = from.addDays(d);
        const Decimal b = book.value(day), f = files.value(day);
        const qreal x = left + slot * qreal(d) + slot * 0.12;
        const qreal hb = height * b.ToDouble() / maxValue, hf = height * f.ToDouble() / maxValue;
        p.fillRect(QRectF(x, bottom - hb, bar, hb), BookColor);
        p.fillRect(QRectF(x + bar, bottom - hf, bar, hf), FileColor);
        const bool differs = BrFormat::Amount(b) != BrFormat::Amount(f);
        if (differs) {
            p.setBrush(DiffColor);
            p.setPen(Qt::NoPen);
            const qreal cx = left + slot * (qreal(d) + 0.5);
            p.drawPolygon(QPolygonF{QPointF(cx, bottom + 2), QPointF(cx - 3, bottom + 7), QPointF(cx + 3, bottom + 7)});
            p.setBrush(Qt::NoBrush);
        }
        p.setPen(differs ? DiffColor : Qt::darkGray);
        if (days <= 31 || d % 5 == 0)
            p.drawText(QRectF(left + slot * qreal(d), bottom + 8, slot, 9), Qt::AlignHCenter, QString::number(day.day()));
    }
    p.setPen(QPen(Qt::black, 0.7));
    p.drawLine(QPointF(left, bottom), QPointF(right, bottom));
    // Legend.
    p.setFont(QFont(QStringLiteral("DejaVu Sans"), 7));
    qreal lx = left;
    for (const auto& [color, text] : {std::pair{BookColor, QStringLiteral("Livro de saída")},
                                      std::pair{FileColor, QStringLiteral("Arquivos XML")},
                                      std::pair{DiffColor, QStringLiteral("Dia com diferença")}}) {
        p.fillRect(QRectF(lx, area.top() + 2, 8, 8), color);
        p.setPen(Qt::black);
        p.drawText(QRectF(lx + 11, area.top(), 120, 12), Qt::AlignLeft | Qt::AlignVCenter, text);
        lx += 110;
    }
}

}

void AuditReport::Write(const QString& path, const TAuditReportHeader& header, const TNFCeAudit& audit,
                        const std::vector<TAuditFinding>& findings)
{
    const TAuditFigures& figures = audit.Figures();
    const TStringGrid& listing = audit.Listing();
    const TStringGrid& comparison = audit.Comparison();
    const QDate from = QDate::fromString(header.periodStart, QStringLiteral("dd/MM/yyyy"));
    const QDate to = QDate::fromString(header.periodEnd, QStringLiteral("dd/MM/yyyy"));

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
        Pages pages(writer, painter);
        pages.StartFooter();

        // Who, where and when.
        pages.Title(QStringLiteral("Relatório de auditoria NFC-e"), 16);
        pages.Pair(QStringLiteral("Empresa:"), header.company, 90);
        pages.Pair(QStringLiteral("CNPJ:"), cnpjText(header.cnpj), 90);
        pages.Pair(QStringLiteral("Terminal:"), header.terminal, 90);
        pages.Pair(QStringLiteral("Período:"), header.periodStart + QStringLiteral(" a ") + header.periodEnd, 90);
        pages.Pair(QStringLiteral("Emitido em:"), header.made.toString(QStringLiteral("dd/MM/yyyy HH:mm")), 90);

        // Summary.
        Decimal book5102, book5405, file5102, file5405;
        for (int row = 1; row < comparison.RowCount(); ++row) {
            book5102 += CellAmount(comparison.Cell(2, row));
            book5405 += CellAmount(comparison.Cell(4, row));
        }
        for (int row = 1; row < listing.RowCount(); ++row) {
            file5102 += CellAmount(listing.Cell(10, row));
            file5405 += CellAmount(listing.Cell(12, row));
        }
        const TAuditFigures::Summary summary = figures.summary.value_or(TAuditFigures::Summary{});
        const Decimal bookTotal = summary.bookTotal.Round(2);
        const Decimal fileTotal = summary.filesTotal.Round(2);
        pages.Title(QStringLiteral("Resumo"));
        pages.Pair(QStringLiteral("Total do livro de saída (com XML):"), BrFormat::AmountGrouped(bookTotal));
        pages.Pair(QStringLiteral("Total dos XML correspondentes:"), BrFormat::AmountGrouped(fileTotal));
        pages.Pair(QStringLiteral("Diferença livro - XML:"), BrFormat::AmountGrouped(bookTotal - fileTotal));
        pages.Pair(QStringLiteral("Total de todos os XML da pasta:"), BrFormat::Amount(figures.listedTotal));
        pages.Pair(QStringLiteral("CFOP 5102 - livro / XML:"),
                   BrFormat::AmountGrouped(book5102) + QStringLiteral("  /  ") + BrFormat::AmountGrouped(file5102));
        pages.Pair(QStringLiteral("CFOP 5405 - livro / XML:"),
                   BrFormat::AmountGrouped(book5405) + QStringLiteral("  /  ") + BrFormat::AmountGrouped(file5405));
        pages.Pair(QStringLiteral("Descontos - livro / rateio / XML:"),
                   BrFormat::Amount(figures.bookDiscount) + QStringLiteral("  /  ")
                       + BrFormat::Amount(figures.bookDiscountShare) + QStringLiteral("  /  ")
                       + BrFormat::AmountGrouped(figures.listedDiscount));
        pages.Pair(QStringLiteral("Registros - livro / XML / diferença:"),
                   BrFormat::Count(figures.bookCount) + QStringLiteral("  /  ") + BrFormat::Count(figures.listedCount)
                       + QStringLiteral("  /  ") + BrFormat::Count(figures.countDifference));
        pages.Pair(QStringLiteral("Total geral do terminal no banco:"), BrFormat::Amount(figures.generalTotal));
        pages.Pair(QStringLiteral("Achados:"), QString::number(findings.size()));

        // Daily totals.
        QMap<QDate, Decimal> bookDaily, fileDaily;
        for (const TNFCeAudit::BookSale& s : audit.BookSales()) bookDaily[s.date] += s.total;
        // The listing's rows share a few date texts: each read once.
        QHash<QString, QDate> days;
        for (int row = 1; row < listing.RowCount(); ++row) {
            const QString& text = listing.Cell(0, row);
            auto known = days.constFind(text);
            if (known == days.constEnd())
                known = days.insert(text, QDate::fromString(text, QStringLiteral("dd/MM/yyyy")));
            const QDate day = *known;
            if (day.isValid() && day >= from && day <= to) fileDaily[day] += CellAmount(listing.Cell(4, row));
        }
        pages.Title(QStringLiteral("Totais diários: livro de saída x arquivos XML"));
        pages.Need(220);
        drawChart(painter, QRectF(Margin, pages.Y(), pages.Width(), 210), from, to, bookDaily, fileDaily);
        pages.Skip(215);
        QStringList differing;
        for (QDate day = from; day.isValid() && day <= to; day = day.addDays(1))
            if (BrFormat::Amount(bookDaily.value(day)) != BrFormat::Amount(fileDaily.value(day)))
                differing.append(day.toString(QStringLiteral("dd/MM")));
        pages.Text(QStringLiteral("Dias com diferença: ") + (differing.isEmpty() ? QStringLiteral("nenhum") : differing.join(u", ")), 8);

        // Differences.
        pages.NewPage();
        pages.Title(QStringLiteral("Diferenças"));
        pages.Title(QStringLiteral("NFC-e com valor diferente no banco (DIF)"), 10);
        QSet<int> listed;
        int count = 0;
        for (int row = 1; row < listing.RowCount(); ++row) {
            if (!listing.Cell(1, row).isEmpty()) listed.insert(listing.Cell(1, row).toInt());
            if (listing.Cell(6, row) != u"DIF") continue;
            ++count;
            pages.Text(QStringLiteral("NFC-e %1  XML: %2  BD: %3  Dif: %4")
                           .arg(listing.Cell(1, row), listing.Cell(4, row).trimmed(), listing.Cell(7, row), listing.Cell(8, row)),
                       8, true);
        }
        if (count == 0) pages.Text(QStringLiteral("Nenhuma."), 8);

        pages.Title(QStringLiteral("Livro de saída x XML (<- DIF)"), 10);
        count = 0;
        for (int row = 1; row < comparison.RowCount(); ++row) {
            if (comparison.Cell(17, row) != u"<- DIF") continue;
            ++count;
            auto c = [&](int col) { return comparison.Cell(col, row).trimmed(); };
            pages.Text(QStringLiteral("NFC-e %1  livro 5102 %2  5405 %3  desc. %4  total %5  |  XML 5102 %6  5405 %7  desc. %8  total %9  <- DIF")
                           .arg(n9(c(0).toInt()), c(2), c(4), c(5), c(7), c(11), c(13), c(14), c(15)),
                       8, true);
        }
        if (count == 0) pages.Text(QStringLiteral("Nenhuma."), 8);

        pages.Title(QStringLiteral("Vendas do livro sem XML"), 10);
        count = 0;
        QSet<int> inBook;
        for (const TNFCeAudit::BookSale& s : audit.BookSales()) {
            inBook.insert(s.number);
            if (listed.contains(s.number)) continue;
            ++count;
            pages.Text(QStringLiteral("NFC-e %1  %2  Valor: %3")
                           .arg(n9(s.number), s.date.toString(QStringLiteral("dd/MM/yyyy")), BrFormat::Amount(s.total)),
                       8, true);
        }
        if (count == 0) pages.Text(QStringLiteral("Nenhuma."), 8);

        pages.Title(QStringLiteral("XML sem venda no livro"), 10);
        count = 0;
        for (int row = 1; row < listing.RowCount(); ++row) {
            const QString& number = listing.Cell(1, row);
            if (number.isEmpty() || inBook.contains(number.toInt())) continue;
            ++count;
            pages.Text(QStringLiteral("NFC-e %1  %2  Valor: %3").arg(number, listing.Cell(0, row), listing.Cell(4, row).trimmed()),
                       8, true);
        }
        if (count == 0) pages.Text(QStringLiteral("Nenhum."), 8);

        // Findings.
        pages.Title(QStringLiteral("Achados"));
        if (findings.empty()) pages.Text(QStringLiteral("Nenhum."), 8);
        const TComparisonFacts facts = TComparisonFacts::Of(listing, comparison);
        for (const TAuditFinding& f : findings) {
            pages.Text(f.Line(), 8, true);
            pages.Text(TNFCeFindings::Explain(f, facts), 8, false, QColor(70, 70, 70), 12);
        }
        painter.end();
    }
    if (!file.commit())
        throw VerixaError(QStringLiteral("Cannot write file \"%1\". %2").arg(QDir::toNativeSeparators(path), file.errorString()));
}
