/*
 * Turns a finished NFC-e audit into a PDF report of totals, a daily chart, lists of differences
 * and explained findings. Write reads the audit's two grids through a Digest, which sums and
 * indexes them once. Part of that reading runs on a second thread, and the page code waits for it
 * through Book() and Facts(). Pages go into a save file that replaces the target only when it is
 * committed at the end, so an error on the way leaves an existing report as it was. Prepare can be
 * called earlier to load fonts and writer code in the background, and Write waits for that work
 * before it starts.
 */
#include "auditreport.h"

#include "reportpages.h"

#include "audit/nfceaudit.h"
#include "base/brformat.h"
#include "base/stringgrid.h"
#include "base/verixaerror.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QSaveFile>

#include <algorithm>
#include <future>
#include <mutex>
#include <optional>
#include <tuple>

// Reads a Brazilian-format amount in one pass with integer arithmetic and hands whatever does not
// fit the plain pattern to BrFormat::ParseAmount. For "1.234,56" the units become 1234 and the
// fraction 56, padded to 5600, so the raw value is 1234 * 10000 + 5600 = 12345600. Empty or blank
// text gives zero.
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
    // `group` counts the digits since the last point. The first point may follow one to three
    // digits, and a later one needs exactly three, so "12.345.678" passes while "1234.567" stops
    // at its point and goes to the fallback.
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
    // With at most 14 digits, units times the four-place scale stays below 10^18 and so fits 64
    // bits; a grouped number must also end in a full group, which sends "12.50" to the fallback.
    plain = plain && digits >= 1 && digits <= 14 && (!grouped || group == 3);
    std::int64_t fraction = 0;
    int places = 0;
    if (plain && i < n) {  // at the comma
        // A fifth decimal or a character that is not a digit clears `plain`; the fraction is then
        // meaningless, but the fallback below ignores it.
        for (++i; i < n && plain; ++i, ++places) {
            const char16_t c = text[i].unicode();
            plain = c >= u'0' && c <= u'9' && places < 4;
            fraction = fraction * 10 + (c - u'0');
        }
        // A comma with nothing after it, as in "12,", is not plain either.
        plain = plain && places >= 1;
    }
    // The fallback reads the whole trimmed text again, sign included, and text it cannot read
    // counts as zero, so one odd cell does not stop a column from being summed.
    if (!plain) return BrFormat::ParseAmount(text).value_or(Decimal());
    // Scales the fraction to four places: "5" after the comma becomes 5000, and no comma at all
    // leaves 0.
    for (; places < 4; ++places) fraction *= 10;
    const std::int64_t raw = units * Decimal::Scale + fraction;
    return Decimal::FromRaw(negative ? -raw : raw);
}

namespace {

using namespace ReportPages;

const QColor BookColor(46, 94, 170);
const QColor FileColor(240, 150, 40);

// Pads with zeros to nine characters, 123 becoming "000000123"; longer numbers are kept whole.
QString n9(int n) { return QString::number(n).rightJustified(9, u'0'); }

// Punctuates exactly 14 characters, so 12345678000100 is shown as 12.345.678/0001-00; text of
// another length is returned unchanged.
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
        // The bitmap is used while the span stays under 64 bits per number plus 4096: a hundred
        // numbers may span up to 10495. The subtraction is done in 64 bits because two distant
        // ints can differ by more than an int holds.
        if (qint64(*high) - *low < 64 * qint64(numbers.size()) + 4096) {
            low_ = *low;
            bits_.assign(size_t(*high - *low) + 1, false);
            for (int n : numbers) bits_[size_t(n - low_)] = true;
        } else {
            std::sort(numbers.begin(), numbers.end());
            sorted_ = std::move(numbers);
        }
    }
    // A filled bitmap marks which form was built. An empty set has neither, and the binary search
    // over its empty list answers false. The range tests come before the bit is read, since a
    // number asked about may lie outside the range the set was built from.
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
    // Sums over all the listing's data rows, including rows whose date is missing or outside the
    // period; the daily totals leave those rows out.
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

    // Starts the reader thread first, then reads the listing and the book's sales on the calling
    // thread. The thread keeps references to the audit's grids and to the findings, so both must
    // stay alive and unchanged while the Digest exists.
    Digest(const TNFCeAudit& audit, const QDate& from, const QDate& to, const std::vector<TAuditFinding>& findings)
    {
        using AuditReport::CellAmount;
        const TStringGrid& listing = audit.Listing();
        const TStringGrid& comparison = audit.Comparison();
        bookReady_ = bookRead_.get_future();
        reader_ = std::async(std::launch::async, [this, &listing, &comparison, &findings] {
            try {
                // Row 0 is passed over in both grids; the data begins at row 1.
                for (int row = 1; row < comparison.RowCount(); ++row) {
                    book_.book5102 += CellAmount(comparison.Cell(2, row));
                    book_.book5405 += CellAmount(comparison.Cell(4, row));
                    if (comparison.Cell(17, row) == u"<- DIF") book_.difRows.push_back(row);
                }
                // Releases Book() before the facts are worked out, so the summary and the
                // difference tables need not wait for them. From here on the thread must not touch
                // book_ again.
                bookRead_.set_value();
            } catch (...) {
                // Passes a failure to whoever calls Book(), who would otherwise wait on a promise
                // that was never kept. The facts are then not read.
                bookRead_.set_exception(std::current_exception());
                return;
            }
            // Outside the try block, because the promise is already fulfilled: an exception here
            // is held by reader_ and comes out of Facts().
            facts_ = TComparisonFacts::Of(listing, comparison, findings);
        });

        // Both ends count, so 01/01 to 31/01 gives 30 + 1 = 31 days. An invalid date or an end
        // before the start gives 0, and the daily vectors stay empty.
        const qint64 days = from.isValid() && to.isValid() ? std::max<qint64>(0, from.daysTo(to) + 1) : 0;
        bookDaily.resize(size_t(days));
        fileDaily.resize(size_t(days));
        // Turns a date into an index of the daily vectors, or -1 when it is invalid or outside the
        // period; callers must test for -1 before indexing.
        auto dayOf = [&](const QDate& date) -> qint64 {
            const qint64 day = date.isValid() ? from.daysTo(date) : -1;
            return day >= 0 && day < days ? day : -1;
        };
        // The listing's rows share a few date texts, one after another: a
        // text is read when it differs from the row before's.
        QString lastDate;
        // Agrees with the empty lastDate: a first row without a date compares equal to it, is not
        // parsed and belongs to no day.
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
            // Keeps the row beside its number so that the row's other cells can be printed later.
            // Rows with an empty number cell are left out of the comparison with the book
            // altogether.
            if (!number.isEmpty()) numberedRows.emplace_back(row, number.toInt());
            if (listing.Cell(6, row) == u"DIF") difRows.push_back(row);
        }
        std::vector<int> numbers;
        numbers.reserve(numberedRows.size());
        for (const auto& [row, number] : numberedRows) numbers.push_back(number);
        listed = NumberSet(std::move(numbers));

        // The vector was moved from just above; clearing it gives it a known empty state before it
        // is filled again.
        numbers.clear();
        for (const TNFCeAudit::BookSale& s : audit.BookSales()) {
            // The number is noted before the date is looked at, so a sale dated outside the period
            // still counts as present in the book, though it adds to no day.
            numbers.push_back(s.number);
            if (const qint64 day = dayOf(s.date); day >= 0) bookDaily[size_t(day)] += s.total;
        }
        inBook = NumberSet(std::move(numbers));

        dayDiffers.resize(size_t(days));
        // Compares the printed forms, as the amounts carry four decimals: 10,0012 and 10,0040 both
        // print as 10,00 and do not mark the day.
        for (size_t day = 0; day < size_t(days); ++day)
            dayDiffers[day] = BrFormat::Amount(bookDaily[day]) != BrFormat::Amount(fileDaily[day]);
    }
    // The thread writes through `this`, so the object must stay where it was built; deleting the
    // copy operations also keeps it from being moved.
    Digest(const Digest&) = delete;
    Digest& operator=(const Digest&) = delete;

    // Waits for the comparison grid on the first call and rethrows what went wrong while reading
    // it. Getting the result empties the future, so later calls return at once.
    const BookRows& Book()
    {
        if (bookReady_.valid()) bookReady_.get();
        return book_;
    }
    // Works like Book(), but waits for the whole thread to finish, the facts included.
    const TComparisonFacts& Facts()
    {
        if (reader_.valid()) reader_.get();
        return facts_;
    }

private:
    // book_ and facts_ belong to the reader thread until their futures are ready; read them
    // through Book() and Facts(), never directly.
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
    // Without a valid period, or with one longer than a leap year, nothing is drawn; the caller
    // still leaves the chart's space on the page.
    if (days <= 0 || days > 366) return;
    Decimal top;
    // `top` starts at zero and the scale at 1.0, so a period with no sales does not divide by zero
    // when the bars are sized.
    for (const Decimal& v : digest.bookDaily) top = std::max(top, v);
    for (const Decimal& v : digest.fileDaily) top = std::max(top, v);
    const double maxValue = std::max(1.0, top.ToDouble());

    const qreal left = area.left() + 48, bottom = area.bottom() - 26, right = area.right() - 4, topY = area.top() + 18;
    const qreal height = bottom - topY;
    // Scale: four lines with their amounts.
    QPainterPath scale;
    // Five labels but four lines: the one at zero is the axis, drawn after the bars. With a top of
    // 1000 the labels are 0, 250, 500, 750 and 1000.
    for (int i = 0; i <= 4; ++i) {
        const qreal y = bottom - height * i / 4;
        if (i > 0) {
            scale.moveTo(Sheet::Device(left, y));
            scale.lineTo(Sheet::Device(right, y));
        }
        sheet.Put(Axis, area.left() + 44, y + sheet.Centring(Axis), BrFormat::AmountGrouped(Decimal::FromDouble(maxValue * i / 4)),
                  Align::Right);
    }
    // Stroked before the bars are filled, so that the bars cover the scale lines.
    p.strokePath(scale, QPen(QColor(220, 220, 220), 0.5 * Unit));

    const qreal slot = (right - left) / qreal(days);
    // The pair takes 2 * 0.38 of a day's slot and starts 0.12 into it, which leaves 0.12 free on
    // the right too. The lower limit keeps the bars visible when a long period makes the slots
    // very narrow.
    const qreal bar = std::max<qreal>(0.5, slot * 0.38);
    QPainterPath bookBars, fileBars, marks;
    for (qsizetype d = 0; d < days; ++d) {
        const qreal x = left + slot * qreal(d) + slot * 0.12;
        const qreal hb = height * digest.bookDaily[size_t(d)].ToDouble() / maxValue;
        const qreal hf = height * digest.fileDaily[size_t(d)].ToDouble() / maxValue;
        // A day whose total is zero or negative gets no bar. Shapes given to the painter go
        // through Sheet::Device, while sheet.Put takes the page coordinates as they are.
        if (hb > 0) bookBars.addRect(Sheet::Device(QRectF(x, bottom - hb, bar, hb)));
        if (hf > 0) fileBars.addRect(Sheet::Device(QRectF(x + bar, bottom - hf, bar, hf)));
        const bool differs = digest.dayDiffers[size_t(d)];
        const qreal cx = left + slot * (qreal(d) + 0.5);
        // A small triangle pointing up at the middle of the day's slot; its first point is
        // repeated to close it.
        if (differs)
            marks.addPolygon(QPolygonF{Sheet::Device(cx, bottom + 2), Sheet::Device(cx - 3, bottom + 7),
                                       Sheet::Device(cx + 3, bottom + 7), Sheet::Device(cx, bottom + 2)});
        // Up to 31 days are all numbered; in a longer period each fifth day counted from the first
        // is, so that the numbers do not run together. The triangles are not thinned out.
        if (days <= 31 || d % 5 == 0)
            sheet.Put(differs ? AxisMark : Axis, cx, bottom + 8 + sheet.Ascent(Axis), QString::number(from.addDays(d).day()),
                      Align::Center);
    }
    p.fillPath(bookBars, BookColor);
    p.fillPath(fileBars, FileColor);
    p.fillPath(marks, MarkColor);
    // The axis comes last, over the feet of the bars.
    p.setPen(QPen(Qt::black, 0.7 * Unit));
    p.drawLine(Sheet::Device(left, bottom), Sheet::Device(right, bottom));
    // Legend.
    qreal lx = left;
    for (const auto& [color, text] : {std::pair{BookColor, QStringLiteral("Livro de saída")},
                                      std::pair{FileColor, QStringLiteral("Arquivos XML")},
                                      std::pair{MarkColor, QStringLiteral("Dia com diferença")}}) {
        p.fillRect(Sheet::Device(QRectF(lx, area.top() + 2, 8, 8)), color);
        sheet.Put(Legend, lx + 11, area.top() + 6 + sheet.Centring(Legend), text);
        lx += 110;
    }
}

// Makes the system's font list and the report's typeface ready, as the
// first report of a process would otherwise do itself, and sets a line on a
// page written to memory, so that the writer's code is loaded too.
void warmUp()
{
    QBuffer sink;
    sink.open(QIODevice::WriteOnly);
    QPdfWriter writer(&sink);
    writer.setResolution(Resolution);
    QPainter painter(&writer);
    Face face;
    Sheet sheet(writer, painter, face, QStringLiteral("%1"));
    sheet.Paragraph(Note, QStringLiteral("Relatório 0123456789"));
    sheet.End();
}

// Guards `preparation`, which Prepare sets and awaitPreparation takes, possibly from different
// threads.
std::mutex preparationLock;
std::future<void> preparation;

// Waits for AuditReport::Prepare's thread, if one runs.
void awaitPreparation()
{
    // The future is moved out under the lock and waited for after it is released, so the lock is
    // not held during the wait. A later call finds an empty future and returns at once.
    std::future<void> running;
    {
        std::lock_guard lock(preparationLock);
        running = std::move(preparation);
    }
    // wait() rather than get(): an exception from the warm-up is dropped here, since the report
    // does not depend on its result.
    if (running.valid()) running.wait();
}

}

void AuditReport::Prepare()
{
    // Fonts need a GUI application. The test comes before `started` is set, so a call made too
    // early does not use up the single start.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return;
    std::lock_guard lock(preparationLock);
    static bool started = false;
    if (started) return;
    started = true;
    preparation = std::async(std::launch::async, warmUp);
    // The thread uses the application's font database: the application
    // waits for it before it closes.
    qAddPostRoutine(awaitPreparation);
}

// Lays out the whole report from top to bottom and throws VerixaError when the file cannot be
// opened, drawn on or committed. The audit and the findings must not change during the call,
// because the Digest's thread reads them too.
void AuditReport::Write(const QString& path, const TAuditReportHeader& header, const TNFCeAudit& audit,
                        const std::vector<TAuditFinding>& findings)
{
    awaitPreparation();
    const TAuditFigures& figures = audit.Figures();
    const TStringGrid& listing = audit.Listing();
    const TStringGrid& comparison = audit.Comparison();
    const QDate from = QDate::fromString(header.periodStart, QStringLiteral("dd/MM/yyyy"));
    const QDate to = QDate::fromString(header.periodEnd, QStringLiteral("dd/MM/yyyy"));
    // Built before the file is opened, so the reader thread is already at work meanwhile. If
    // anything below throws, its destructor still waits for that thread.
    Digest digest(audit, from, to, findings);

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw VerixaError(QStringLiteral("Cannot create file \"%1\". %2").arg(QDir::toNativeSeparators(path), file.errorString()));
    {
        // The writer and the painter live in an inner scope, so both are gone before the file they
        // write to is committed.
        QPdfWriter writer(&file);
        writer.setResolution(Resolution);
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
        writer.setTitle(QStringLiteral("Auditoria NFC-e"));
        writer.setCreator(QStringLiteral("Verixa"));
        QPainter painter(&writer);
        if (!painter.isActive()) throw VerixaError(QStringLiteral("Cannot write file \"%1\".").arg(QDir::toNativeSeparators(path)));
        Face face;
        Sheet sheet(writer, painter, face, QStringLiteral("Verixa - auditoria NFC-e - página %1"));

        // Who, where and when.
        sheet.Title(QStringLiteral("Relatório de auditoria NFC-e"));
        sheet.Pair(QStringLiteral("Empresa:"), header.company, 90);
        sheet.Pair(QStringLiteral("CNPJ:"), cnpjText(header.cnpj), 90);
        sheet.Pair(QStringLiteral("Terminal:"), header.terminal, 90);
        sheet.Pair(QStringLiteral("Período:"), header.periodStart + QStringLiteral(" a ") + header.periodEnd, 90);
        sheet.Pair(QStringLiteral("Emitido em:"), header.made.toString(QStringLiteral("dd/MM/yyyy HH:mm")), 90);

        // Summary.
        const TAuditFigures::Summary summary = figures.summary.value_or(TAuditFigures::Summary{});
        // Both totals are rounded before they are subtracted, so that the three printed lines add
        // up: 10,004 and 5,006 print as 10,00 and 5,01 with a difference of 4,99, where
        // subtracting first would print 5,00.
        const Decimal bookTotal = summary.bookTotal.Round(2);
        const Decimal fileTotal = summary.filesTotal.Round(2);
        sheet.Heading(QStringLiteral("Resumo"));
        sheet.Pair(QStringLiteral("Total do livro de saída (com XML):"), BrFormat::AmountGrouped(bookTotal));
        sheet.Pair(QStringLiteral("Total dos XML correspondentes:"), BrFormat::AmountGrouped(fileTotal));
        sheet.Pair(QStringLiteral("Diferença livro - XML:"), BrFormat::AmountGrouped(bookTotal - fileTotal));
        sheet.Pair(QStringLiteral("Total de todos os XML da pasta:"), BrFormat::Amount(figures.listedTotal));
        // The first use of Book(), where the page code waits for the comparison grid if it is
        // still being read.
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
        // The list does not depend on the chart: a period too long to be drawn still has its
        // differing days named here. With no valid period the list is empty and "nenhum" is
        // printed.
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
            // The book's four columns stand at 110, 158, 206 and 254, and the file's at 318, 366,
            // 414 and 462, since the gap of 16 is added from the fifth on. The group headings span
            // 70 to 254 and 278 to 462 and must follow any change to these numbers.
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
            // A named string that outlives the loop, because the cells below are views that refer
            // to it.
            const QString missing = QStringLiteral("–");
            for (int row : digest.Book().difRows) {
                auto c = [&](int col) { return QStringView(comparison.Cell(col, row)).trimmed(); };
                // Takes a book column and its counterpart in the file: equal text gives a blank
                // cell, and an empty file cell gives the dash. The comparison is on trimmed text,
                // not on amounts. Inside this loop the name hides the save file.
                auto file = [&](int bookCol, int fileCol) {
                    const QStringView value = c(fileCol);
                    return value == c(bookCol) ? QStringView() : value.isEmpty() ? QStringView(missing) : value;
                };
                // Bits 5 to 8 of the mask, counted from the lowest, stand for the four file cells
                // that follow the five book cells; adding or moving a column means shifting the
                // mask.
                table.Row({c(0), c(2), c(4), c(5), c(7), file(2, 11), file(4, 13), file(5, 14),
                           file(7, 15)},
                          0b111100000);
            }
            table.End();
        }

        sheet.Subheading(QStringLiteral("Vendas do livro sem XML"));
        {
            // The table is made at the first row found, so a section without rows prints its note
            // and no column heads, and the sales are gone through just once.
            std::optional<Table> table;
            for (const TNFCeAudit::BookSale& s : audit.BookSales()) {
                // Matched by number alone; a sale whose date or amount differs from its file's is
                // not listed here.
                if (digest.listed.Contains(s.number)) continue;
                if (!table)
                    table.emplace(sheet, std::vector<Column>{{0, Align::Left}, {100, Align::Left}, {210, Align::Right}},
                                  [&](Table& t) { t.Heads({document, QStringLiteral("Data"), QStringLiteral("Valor")}); });
                // The sale holds its number as an int, so it is padded here; the listing's number
                // is already text and is printed as it stands.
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
                // The reverse question, over the listing's numbered rows: which of them the book
                // does not know.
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
            // Facts() is first called here, so the wait for the explanations' data falls after the
            // other sections are set; with no findings it is not called at all.
            sheet.Paragraph(Note, TNFCeFindings::Explain(f, digest.Facts()), 12);
            sheet.Skip(2.5);
        }
        sheet.End();
        // Ending the painter completes the PDF in the save file, which has to happen before the
        // commit.
        painter.end();
    }
    // Commit puts the finished file in the target's place; it fails if an earlier write failed,
    // and the previous file then stays.
    if (!file.commit())
        throw VerixaError(QStringLiteral("Cannot write file \"%1\". %2").arg(QDir::toNativeSeparators(path), file.errorString()));
}
