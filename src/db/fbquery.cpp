/*
 * Runs SQL text with named parameters on a Firebird connection and holds the whole result in
 * memory, with a current row. Changing the text only marks it unparsed; ParseParameters later
 * turns each :name into a "?", and Prepare gets a statement from the server or keeps the one it
 * has. Run ties the steps together: it closes the old result, starts the transaction, prepares,
 * binds the values into an input message, decodes the rows and announces them by signal. Field
 * access then reads memory only, until the result is closed or replaced.
 */
#include "fbquery.h"

#include <QCoreApplication>
#include <QThread>

#include "base/cp1252.h"
#include "base/verixaerror.h"
#include "fbapi.h"
#include "fbconnection.h"
#include "fbtransaction.h"

#include <QHash>
#include <QRegularExpression>
#include <cmath>
#include <cstring>
#include <limits>

using namespace Firebird;

namespace {

constexpr unsigned CharSetOctets = 1;

// A digit does not start a name, so ":1" is no parameter and stays in the text as it stands.
bool IsNameStart(QChar c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_';
}

bool IsNameChar(QChar c)
{
    return IsNameStart(c) || (c >= u'0' && c <= u'9') || c == u'$';
}

// Where the statement's own parameters can stand. In an EXECUTE BLOCK,
// ":name" in the body is one of the block's variables; the statement's
// parameters are only those of the block's input list, up to its closing
// parenthesis. Anywhere in any other statement.
qsizetype ParameterScopeEnd(const QString& sql)
{
    static const QRegularExpression block(QStringLiteral("^\\s*execute\\s+block\\s*(\\()?"),
                                          QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = block.match(sql);
    if (!m.hasMatch()) return sql.size();
    // No input list follows, as in "execute block returns (...)": the scope ends here, so no later
    // ":name" is taken for a parameter.
    if (!m.hasCaptured(1)) return m.capturedEnd();
    int depth = 0;
    // Nested parentheses are counted. In "(a decimal(15,2) = :a, b integer = :b)" the depth goes
    // 1, 2, 1, 0, and only the last parenthesis ends the list.
    for (qsizetype i = m.capturedStart(1); i < sql.size(); ++i) {
        if (sql[i] == u'(') ++depth;
        else if (sql[i] == u')' && --depth == 0) return i;
    }
    return sql.size();
}

// Gives 1 for a zero or negative n. The largest power that fits the result is 10^18.
std::int64_t PowerOfTen(int n)
{
    std::int64_t p = 1;
    while (n-- > 0) p *= 10;
    return p;
}

// A scaled integer of the server (value * 10^scale) as a four-place Decimal.
Decimal ScaledToDecimal(std::int64_t value, int scale)
{
    const int places = -scale;
    // Up to four places the value is multiplied up: 1234 with scale -2 is 12.34, the factor is 100
    // and the raw value 123400. The range is checked by division first, because the product itself
    // could overflow.
    if (places <= 4) {
        const std::int64_t factor = PowerOfTen(4 - places);
        if (value > std::numeric_limits<std::int64_t>::max() / factor
            || value < std::numeric_limits<std::int64_t>::min() / factor)
            throw VerixaError(QStringLiteral("Numeric value out of range"));
        return Decimal::FromRaw(value * factor);
    }
    const std::int64_t divisor = PowerOfTen(places - 4);
    // More than four places are rounded half away from zero. For 123455 with scale -5 the divisor
    // is 10, q is 12345 and r is 5, so q becomes 12346 (1.2346). Division truncates towards zero,
    // so r has the sign of the value and -123455 gives -12346.
    std::int64_t q = value / divisor;
    const std::int64_t r = value % divisor;
    if (r * 2 >= divisor) ++q;
    else if (r * 2 <= -divisor) --q;
    return Decimal::FromRaw(q);
}

TDateTime DateFromIsc(ISC_DATE date)
{
    unsigned y = 0, m = 0, d = 0;
    FbApi::Util()->decodeDate(date, &y, &m, &d);
    TDateTime result;
    TryEncodeDate(int(y), int(m), int(d), result);
    return result;
}

// Noon is 432,000,000 units and becomes 0.5, half a day.
double TimeFractionFromIsc(ISC_TIME time)
{
    // ISC_TIME counts ten-thousandths of a second since midnight.
    return double(time) / (86400.0 * 10000.0);
}

ISC_DATE DateToIsc(TDateTime value)
{
    const QDate d = ToQDate(value);
    return FbApi::Util()->encodeDate(unsigned(d.year()), unsigned(d.month()), unsigned(d.day()));
}

ISC_TIME TimeToIsc(TDateTime value)
{
    // QTime resolves milliseconds while the last argument of encodeTime counts ten-thousandths of
    // a second: 250 ms are passed as 2500.
    const QTime t = ToQTime(value);
    return FbApi::Util()->encodeTime(unsigned(t.hour()), unsigned(t.minute()), unsigned(t.second()),
                                     unsigned(t.msec()) * 10);
}

QString TextFromBytes(const char* data, unsigned length, unsigned charSet)
{
    // Octets map one byte to one character, so binary content survives unchanged. Everything else
    // is read in the connection's character set.
    if (charSet == CharSetOctets) return QString::fromLatin1(data, qsizetype(length));
    return DecodeCp1252(QByteArrayView(data, qsizetype(length)));
}

// What decoding needs to know of one output column, copied once in Prepare so that reading a row
// asks the metadata nothing. The two offsets are byte positions in the output message.
struct Column {
    unsigned type = 0;
    int subType = 0;
    int scale = 0;
    unsigned length = 0;
    unsigned charSet = 0;
    unsigned offset = 0;
    unsigned nullOffset = 0;
};

}

// A prepared statement with its metadata. It owns the three interface references and gives them
// back when destroyed; generation and text are what Prepare compares to see whether it can be used
// again.
struct FbQuery::Statement {
    IStatement* handle = nullptr;
    unsigned generation = 0;
    QString text;
    unsigned type = 0;
    IMessageMetadata* input = nullptr;
    IMessageMetadata* output = nullptr;
    unsigned outputLength = 0;
    std::vector<Column> columns;
    QStringList names;

    ~Statement()
    {
        if (input) input->release();
        if (output) output->release();
        if (handle) {
            FbApi::Status statusHolder;
    Firebird::ThrowStatusWrapper* status = statusHolder.Get();
            try {
                // On success free gives up the handle itself, so release is left to the failure.
                // The exception must not leave the destructor.
                handle->free(status);
            } catch (const FbException&) {
                handle->release();
            }
        }
    }
};

FbQuery::FbQuery(FbConnection& connection, FbTransaction& transaction, const QString& sql)
    : connection_(connection), transaction_(transaction)
{
    // The attachment and the transaction handle are used together in one call, so both must come
    // from the same connection.
    Q_ASSERT(&transaction.Connection() == &connection);
    // Registration lets the transaction reach this query when it ends. The destructor uses the
    // transaction again, so the transaction must outlive the query.
    transaction_.Register(this);
    if (!sql.isEmpty()) SetSql(sql);
}

FbQuery::~FbQuery()
{
    transaction_.Unregister(this);
}

void FbQuery::SetSql(const QString& text)
{
    // Setting the same text again keeps the parse and the bound values. An open result stays open
    // in either case, until the next run closes it.
    if (text == Sql()) return;
    lines_ = text.split(u'\n');
    parsed_ = false;
}

void FbQuery::ClearSql()
{
    // Names and values stay until the next parse, which carries over those the new text still
    // uses. Asking for a parameter while the text is empty already parses it and so drops them
    // all.
    lines_.clear();
    parsed_ = false;
}

void FbQuery::AddSql(const QString& line)
{
    lines_.append(line);
    parsed_ = false;
}

QString FbQuery::Sql() const
{
    return lines_.join(u'\n');
}

void FbQuery::ParseParameters()
{
    if (parsed_) return;
    const QString sql = Sql();
    // names holds each name once, in order of first use; positions has one entry for each "?". The
    // text "a = :x and b = :y or c = :X" gives the names X and Y and the positions 0, 1, 0.
    QStringList names;
    std::vector<FbValue> values;
    std::vector<int> positions;
    QString out;
    out.reserve(sql.size());
    const qsizetype n = sql.size();
    const qsizetype scopeEnd = ParameterScopeEnd(sql);
    qsizetype i = 0;
    while (i < n) {
        const QChar c = sql[i];
        if (c == u'\'' || c == u'"') {
            // A literal or a quoted name, doubled quotes included, as it stands.
            qsizetype j = i + 1;
            while (j < n && sql[j] != c) ++j;
            // A doubled quote needs no case of its own: 'it''s' is copied as two literals standing
            // side by side. When the closing quote is missing, the rest of the text is copied and
            // the loop ends.
            out += QStringView(sql).mid(i, std::min(j + 1, n) - i);
            i = j + 1;
        } else if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
            // Comments are copied whole, so a colon inside one does not start a parameter. The
            // line break is left for the next round.
            qsizetype j = sql.indexOf(u'\n', i);
            if (j < 0) j = n;
            out += QStringView(sql).mid(i, j - i);
            i = j;
        } else if (c == u'/' && i + 1 < n && sql[i + 1] == u'*') {
            qsizetype j = sql.indexOf(QStringLiteral("*/"), i + 2);
            j = j < 0 ? n : j + 2;
            out += QStringView(sql).mid(i, j - i);
            i = j;
        } else if (c == u':' && i + 1 < n && i < scopeEnd && IsNameStart(sql[i + 1])) {
            qsizetype j = i + 1;
            while (j < n && IsNameChar(sql[j])) ++j;
            // Upper case makes names independent of case; ParamByName converts what it is asked
            // for in the same way.
            const QString name = sql.mid(i + 1, j - i - 1).toUpper();
            int index = int(names.indexOf(name));
            if (index < 0) {
                index = int(names.size());
                names.append(name);
                // A value bound under the same name before the text changed stays.
                const int old = int(paramNames_.indexOf(name));
                values.push_back(old >= 0 ? paramValues_[size_t(old)] : FbValue());
            }
            positions.push_back(index);
            out += u'?';
            i = j;
        } else {
            out += c;
            ++i;
        }
    }
    // Replaced only after the loop, which still looks up the earlier names and values.
    paramNames_ = names;
    paramValues_ = std::move(values);
    positions_ = std::move(positions);
    translated_ = out;
    parsed_ = true;
}

FbValue& FbQuery::ParamByName(const QString& name)
{
    ParseParameters();
    const int index = int(paramNames_.indexOf(name.toUpper()));
    if (index < 0) throw VerixaError(QStringLiteral("Parameter '%1' not found").arg(name));
    // The reference points into paramValues_, so it is good only until a changed text is parsed.
    return paramValues_[size_t(index)];
}

int FbQuery::ParamCount() const
{
    // Parsing is put off until something needs it, so even this const call may have to do it.
    const_cast<FbQuery*>(this)->ParseParameters();
    return int(paramNames_.size());
}

QString FbQuery::ParamName(int index) const
{
    const_cast<FbQuery*>(this)->ParseParameters();
    return paramNames_.at(index);
}

void FbQuery::Prepare()
{
    // A statement lives on one attachment, hence the generation test beside the text. The
    // translated text is compared, so a change of parameter names alone, from "a = :x" to "a =
    // :y", does not cost a new prepare.
    if (statement_ && statement_->generation == connection_.Generation() && statement_->text == translated_)
        return;
    statement_.reset();
    // Filled aside and stored only at the end: if a call fails, statement_ stays empty and the
    // next run prepares again.
    auto s = std::make_unique<Statement>();
    s->generation = connection_.Generation();
    s->text = translated_;
    FbApi::Status statusHolder;
    Firebird::ThrowStatusWrapper* status = statusHolder.Get();
    try {
        const QByteArray text = EncodeCp1252(translated_);
        // The length is that of the encoded bytes. The 3 is the SQL dialect, the same one the
        // connection is opened with.
        s->handle = connection_.Attachment()->prepare(status, transaction_.Handle(), unsigned(text.size()),
                                                      text.constData(), 3, IStatement::PREPARE_PREFETCH_METADATA);
        s->type = s->handle->getType(status);
        s->input = s->handle->getInputMetadata(status);
        s->output = s->handle->getOutputMetadata(status);
        const unsigned count = s->output->getCount(status);
        s->outputLength = s->output->getMessageLength(status);
        for (unsigned i = 0; i < count; ++i) {
            Column c;
            // The lowest bit only says that the column may be NULL. It is cleared so that decoding
            // can compare with the plain SQL_ constants.
            c.type = s->output->getType(status, i) & ~1u;
            c.subType = s->output->getSubType(status, i);
            c.scale = s->output->getScale(status, i);
            c.length = s->output->getLength(status, i);
            c.charSet = s->output->getCharSet(status, i);
            c.offset = s->output->getOffset(status, i);
            c.nullOffset = s->output->getNullOffset(status, i);
            s->columns.push_back(c);
            s->names.append(DecodeCp1252(s->output->getAlias(status, i)));
        }
    } catch (const FbException& e) {
        FbApi::Raise(e);
    }
    statement_ = std::move(s);
}

namespace {

// Reads a whole blob as text.
QString ReadBlob(IAttachment* attachment, ITransaction* transaction, ISC_QUAD id, unsigned charSet)
{
    FbApi::Status statusHolder;
    Firebird::ThrowStatusWrapper* status = statusHolder.Get();
    // The id is read within the transaction that produced the row, so this must run while that
    // transaction is still active.
    IBlob* blob = attachment->openBlob(status, transaction, &id, 0, nullptr);
    QByteArray bytes;
    char buffer[16384];
    for (;;) {
        unsigned got = 0;
        // RESULT_SEGMENT means the segment was larger than the buffer; the bytes received count,
        // and the next call brings more of it.
        const int result = blob->getSegment(status, sizeof buffer, buffer, &got);
        if (result == IStatus::RESULT_OK || result == IStatus::RESULT_SEGMENT)
            bytes.append(buffer, got);
        else
            break;
    }
    blob->close(status);
    return TextFromBytes(bytes.constData(), unsigned(bytes.size()), charSet);
}

ISC_QUAD WriteBlob(IAttachment* attachment, ITransaction* transaction, const QByteArray& bytes)
{
    FbApi::Status statusHolder;
    Firebird::ThrowStatusWrapper* status = statusHolder.Get();
    ISC_QUAD id{};
    IBlob* blob = attachment->createBlob(status, transaction, &id, 0, nullptr);
    // Written in pieces, since the length of one segment is limited: 70000 bytes go as 32768,
    // 32768 and 4464. Empty input writes no segment and leaves an empty blob, which is not NULL.
    for (qsizetype at = 0; at < bytes.size(); at += 32768) {
        const qsizetype part = std::min<qsizetype>(32768, bytes.size() - at);
        blob->putSegment(status, unsigned(part), bytes.constData() + at);
    }
    blob->close(status);
    return id;
}

}

namespace {

FbQuery::Waiter& waiter()
{
    // One waiter serves all queries of the program.
    static FbQuery::Waiter w;
    return w;
}

// Runs the round trips of a statement through the waiter, when one is set
// and the caller is the thread that owns the application's event loop.
void Wait(const std::function<void()>& work)
{
    const FbQuery::Waiter& w = waiter();
    // The waiter must not return before work has finished, and must let its exceptions through:
    // work refers to the caller's local variables, and the caller reads the results right
    // afterwards. On other threads, or without an application object, work runs directly.
    if (w && QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread())
        w(work);
    else
        work();
}

}

void FbQuery::SetWaiter(Waiter w)
{
    waiter() = std::move(w);
}

void FbQuery::Await(const std::function<void()>& work)
{
    Wait(work);
}

void FbQuery::Run(bool wantRows)
{
    // Closed before anything can fail, so after an error the query is left closed and does not
    // show rows of the previous run.
    Close();
    ParseParameters();
    if (translated_.trimmed().isEmpty()) throw VerixaError(QStringLiteral("SQL statement is empty"));
    // Has to come before Prepare, which uses the transaction's handle and the connection's
    // attachment and generation.
    transaction_.StartTransaction();
    Prepare();

    IAttachment* attachment = connection_.Attachment();
    ITransaction* transaction = transaction_.Handle();
    Statement& s = *statement_;
    FbApi::Status statusHolder;
    Firebird::ThrowStatusWrapper* status = statusHolder.Get();
    // These three are plain references without an owner. Each is set back to nullptr as soon as it
    // is given up, so the handlers below release just what is still held.
    IMetadataBuilder* builder = nullptr;
    IMessageMetadata* input = nullptr;
    IResultSet* cursor = nullptr;
    std::vector<std::vector<FbValue>> rows;
    try {
        // Input message: each "?" takes the type of the value bound to it and
        // the server converts it to what the statement needs.
        const unsigned inputCount = s.input->getCount(status);
        // The counts differ, for instance, when the text holds a bare "?", which the parser copies
        // without recording a position.
        if (inputCount != positions_.size())
            throw VerixaError(QStringLiteral("The statement has %1 parameters, the text names %2")
                                  .arg(inputCount).arg(positions_.size()));
        std::vector<QByteArray> texts(inputCount);
        std::vector<ISC_QUAD> blobs(inputCount);
        // An empty text for a parameter that is not a text stores NULL, as
        // the back-office programs expect.
        std::vector<FbValue> bound(inputCount);
        for (unsigned i = 0; i < inputCount; ++i) {
            // One named value can serve several "?", and each is judged by its own declared type:
            // an empty text may become NULL in one place and stay a text in another. The caller's
            // parameter itself is not changed.
            const FbValue& v = paramValues_[size_t(positions_[i])];
            const unsigned declared = s.input->getType(status, i) & ~1u;
            const bool textual = declared == SQL_TEXT || declared == SQL_VARYING || declared == SQL_BLOB;
            if (!(v.GetKind() == FbValue::Kind::Text && v.TextValue().isEmpty() && !textual)) bound[i] = v;
        }
        // The builder starts from the declared types, so a NULL needs no type of its own. This
        // first pass settles types and lengths; the second copies the data, once the offsets are
        // known.
        builder = s.input->getBuilder(status);
        for (unsigned i = 0; i < inputCount; ++i) {
            const FbValue& v = bound[i];
            const unsigned declared = s.input->getType(status, i) & ~1u;
            auto set = [&](unsigned type, unsigned length, int scale = 0) {
                // The added 1 is the bit that marks the type as nullable.
                builder->setType(status, i, type + 1);
                builder->setSubType(status, i, 0);
                builder->setLength(status, i, length);
                builder->setScale(status, i, scale);
            };
            switch (v.GetKind()) {
            case FbValue::Kind::Null: break;  // the declared type, flagged NULL
            case FbValue::Kind::Integer: set(SQL_INT64, 8); break;
            // Sent as a whole number of ten-thousandths: with scale -4 the server reads 123400 as
            // 12.34.
            case FbValue::Kind::Decimal: set(SQL_INT64, 8, -4); break;
            case FbValue::Kind::Double: set(SQL_DOUBLE, 8); break;
            case FbValue::Kind::Date: set(SQL_TYPE_DATE, 4); break;
            case FbValue::Kind::Time: set(SQL_TYPE_TIME, 4); break;
            case FbValue::Kind::Timestamp: set(SQL_TIMESTAMP, 8); break;
            case FbValue::Kind::Boolean: set(SQL_BOOLEAN, 1); break;
            case FbValue::Kind::Text:
                texts[i] = EncodeCp1252(v.TextValue());
                if (declared == SQL_BLOB) {
                    // The message carries only the blob's id, so the content has to be written
                    // before the statement runs, and in the same transaction.
                    blobs[i] = WriteBlob(attachment, transaction, texts[i]);
                    builder->setType(status, i, SQL_BLOB + 1);
                    builder->setLength(status, i, sizeof(ISC_QUAD));
                    builder->setScale(status, i, 0);
                } else {
                    // The limit applies to the encoded bytes. An empty text is declared with
                    // length 1 below, while its actual length in the message is 0.
                    if (texts[i].size() > 32765)
                        throw VerixaError(QStringLiteral("String parameter too long"));
                    set(SQL_VARYING, unsigned(std::max<qsizetype>(1, texts[i].size())));
                    // Tells the server which character set the bytes are in, so that it can
                    // convert them to that of the column.
                    builder->setCharSet(status, i, FbApi::ConnectionCharSetId);
                }
                break;
            }
        }
        // Changed types and lengths move the fields, so the offsets used below must come from this
        // metadata and not from s.input.
        input = builder->getMetadata(status);
        builder->release();
        builder = nullptr;

        // Zero-filled, so the bytes behind a NULL are defined. The spare 8 keep the buffer from
        // being empty when there are no parameters.
        std::vector<unsigned char> in(input->getMessageLength(status) + 8);
        for (unsigned i = 0; i < inputCount; ++i) {
            const FbValue& v = bound[i];
            unsigned char* p = in.data() + input->getOffset(status, i);
            auto* nullFlag = reinterpret_cast<short*>(in.data() + input->getNullOffset(status, i));
            *nullFlag = v.IsNull() ? -1 : 0;
            switch (v.GetKind()) {
            case FbValue::Kind::Null: break;
            case FbValue::Kind::Integer:
            case FbValue::Kind::Decimal: {
                // Copied with memcpy, as are the other values, because the message is a plain byte
                // buffer.
                const std::int64_t x = v.IntegerValue();
                std::memcpy(p, &x, sizeof x);
                break;
            }
            case FbValue::Kind::Double: {
                const double x = v.DoubleValue();
                std::memcpy(p, &x, sizeof x);
                break;
            }
            case FbValue::Kind::Date: {
                const ISC_DATE x = DateToIsc(v.DateTimeValue());
                std::memcpy(p, &x, sizeof x);
                break;
            }
            case FbValue::Kind::Time: {
                const ISC_TIME x = TimeToIsc(v.DateTimeValue());
                std::memcpy(p, &x, sizeof x);
                break;
            }
            case FbValue::Kind::Timestamp: {
                const ISC_TIMESTAMP x{DateToIsc(v.DateTimeValue()), TimeToIsc(v.DateTimeValue())};
                std::memcpy(p, &x, sizeof x);
                break;
            }
            case FbValue::Kind::Boolean: *p = v.IntegerValue() ? 1 : 0; break;
            case FbValue::Kind::Text:
                if ((input->getType(status, i) & ~1u) == SQL_BLOB) {
                    std::memcpy(p, &blobs[i], sizeof(ISC_QUAD));
                } else {
                    // A VARYING field is a two-byte length followed by the bytes, without a
                    // terminator: "abc" takes 5 bytes. The check in the first pass makes sure that
                    // the length fits.
                    const auto length = static_cast<unsigned short>(texts[i].size());
                    std::memcpy(p, &length, sizeof length);
                    std::memcpy(p + sizeof length, texts[i].constData(), length);
                }
                break;
            }
        }

        std::vector<unsigned char> out(s.outputLength + 8);
        // Turns the message in out into one row of values. The next fetch overwrites the buffer,
        // so everything has to be copied out of it here.
        auto decode = [&]() {
            std::vector<FbValue> row;
            row.reserve(s.columns.size());
            for (const Column& c : s.columns) {
                const unsigned char* p = out.data() + c.offset;
                short isNull = 0;
                std::memcpy(&isNull, out.data() + c.nullOffset, sizeof isNull);
                // The flag is tested first, because the data bytes of a NULL mean nothing; a
                // default FbValue stands for NULL.
                if (isNull) {
                    row.emplace_back();
                    continue;
                }
                switch (c.type) {
                case SQL_TEXT: {
                    QString t = TextFromBytes(reinterpret_cast<const char*>(p), c.length, c.charSet);
                    // CHAR values come back padded to their length; the
                    // programs compare them as plain texts.
                    qsizetype end = t.size();
                    while (end > 0 && t[end - 1] == u' ') --end;
                    t.truncate(end);
                    row.push_back(FbValue::FromText(std::move(t)));
                    break;
                }
                case SQL_VARYING: {
                    unsigned short length = 0;
                    std::memcpy(&length, p, sizeof length);
                    row.push_back(FbValue::FromText(
                        TextFromBytes(reinterpret_cast<const char*>(p) + sizeof length, length, c.charSet)));
                    break;
                }
                case SQL_SHORT:
                case SQL_LONG:
                case SQL_INT64: {
                    std::int64_t x = 0;
                    if (c.type == SQL_SHORT) {
                        std::int16_t y;
                        std::memcpy(&y, p, sizeof y);
                        x = y;
                    } else if (c.type == SQL_LONG) {
                        std::int32_t y;
                        std::memcpy(&y, p, sizeof y);
                        x = y;
                    } else {
                        std::memcpy(&x, p, sizeof x);
                    }
                    // A negative scale gives a four-place Decimal, as for NUMERIC(15,2) with scale
                    // -2. Scale 0 multiplies by 1 and leaves the integer as it is.
                    row.push_back(c.scale < 0 ? FbValue::FromDecimal(ScaledToDecimal(x, c.scale))
                                              : FbValue::FromInteger(x * PowerOfTen(c.scale)));
                    break;
                }
                case SQL_FLOAT: {
                    float x;
                    std::memcpy(&x, p, sizeof x);
                    row.push_back(FbValue::FromDouble(x));
                    break;
                }
                case SQL_DOUBLE:
                case SQL_D_FLOAT: {
                    double x;
                    std::memcpy(&x, p, sizeof x);
                    row.push_back(FbValue::FromDouble(x));
                    break;
                }
                case SQL_TYPE_DATE: {
                    ISC_DATE x;
                    std::memcpy(&x, p, sizeof x);
                    row.push_back(FbValue::FromDate(DateFromIsc(x)));
                    break;
                }
                case SQL_TYPE_TIME: {
                    ISC_TIME x;
                    std::memcpy(&x, p, sizeof x);
                    row.push_back(FbValue::FromTime(TDateTime{TimeFractionFromIsc(x)}));
                    break;
                }
                case SQL_TIMESTAMP: {
                    ISC_TIMESTAMP x;
                    std::memcpy(&x, p, sizeof x);
                    // Day 2 at 06:00 gives 2.25, and day -2 at 06:00 gives -2.25, not -1.75.
                    const double day = DateFromIsc(x.timestamp_date).Value;
                    const double time = TimeFractionFromIsc(x.timestamp_time);
                    // Before the date system's day zero the time counts away from it.
                    row.push_back(FbValue::FromTimestamp(TDateTime{day < 0 ? day - time : day + time}));
                    break;
                }
                case SQL_BOOLEAN: row.push_back(FbValue::FromBoolean(*p != 0)); break;
                case SQL_BLOB: {
                    ISC_QUAD id;
                    std::memcpy(&id, p, sizeof id);
                    // The row holds only the blob's id. Fetching the content here means that each
                    // blob costs further calls to the server during the fetch.
                    row.push_back(FbValue::FromText(ReadBlob(attachment, transaction, id, c.charSet)));
                    break;
                }
                default: row.emplace_back(); break;  // SQL_NULL, arrays
                }
            }
            return row;
        };

        const bool selects = s.type == isc_info_sql_stmt_select || s.type == isc_info_sql_stmt_select_for_upd;
        Wait([&] {
            if (selects) {
                // All rows are read before the cursor is closed, so nothing stays open on the
                // server between calls. A successful close gives up the cursor; if it throws, the
                // pointer is still set and the handler releases it.
                cursor = s.handle->openCursor(status, transaction, input, in.data(), s.output, 0);
                while (cursor->fetchNext(status, out.data()) == IStatus::RESULT_OK) rows.push_back(decode());
                cursor->close(status);
                cursor = nullptr;
            } else {
                // A statement that is no select can still return one row, as INSERT ... RETURNING
                // does. It comes straight into the output message, without a cursor.
                const bool returns = !s.columns.empty();
                s.handle->execute(status, transaction, input, in.data(), returns ? s.output : nullptr,
                                  returns ? out.data() : nullptr);
                if (returns) rows.push_back(decode());
            }
        });
        input->release();
        input = nullptr;
    } catch (const FbException& e) {
        // Noted before the release, because the choice below still depends on it. The references
        // are given up first, as they belong to the attachment that Lost forgets.
        const bool cursorOpen = cursor != nullptr;
        if (cursor) cursor->release();
        if (input) input->release();
        if (builder) builder->release();
        if (FbApi::IsConnectionLost(e)) {
            // Nothing more can be asked of this connection; the next use
            // connects again.
            connection_.Lost();
        } else if (cursorOpen) {
            // The statement may still count its cursor as open; prepared
            // anew on the next use, it cannot refuse to open it again.
            statement_.reset();
        }
        FbApi::Raise(e);
    } catch (...) {
        // For errors that do not come from the client, such as a text that is too long or a number
        // out of range. The connection is kept.
        if (cursor) cursor->release();
        if (input) input->release();
        if (builder) builder->release();
        throw;
    }

    // Asked of the server only when read: most callers never do, and it is
    // a round trip of its own.
    rowsAffected_ = s.type == isc_info_sql_stmt_select || s.type == isc_info_sql_stmt_select_for_upd ? 0 : -1;
    fieldNames_ = s.names;
    rows_ = std::move(rows);
    current_ = 0;
    // Open leaves the query active even without rows; ExecSQL does so only when a row came back.
    active_ = wantRows || !rows_.empty();
    if (active_) {
        // Sent after all the members are set, so a receiver that reads the query at once sees the
        // new result.
        emit DataChanged();
        emit CurrentRowChanged(current_);
    }
}

int FbQuery::RowsAffected()
{
    // -1 means not asked yet. The answer is kept, so further calls cost no round trip. Once the
    // statement is gone there is nothing left to ask, and the result is 0.
    if (rowsAffected_ < 0) {
        if (!statement_) return 0;
        FbApi::Status statusHolder;
        Firebird::ThrowStatusWrapper* status = statusHolder.Get();
        try {
            Wait([&] { rowsAffected_ = int(statement_->handle->getAffectedRecords(status)); });
        } catch (const FbException& e) {
            if (FbApi::IsConnectionLost(e)) connection_.Lost();
            FbApi::Raise(e);
        }
    }
    return rowsAffected_;
}

void FbQuery::Open()
{
    Run(true);
}

void FbQuery::ExecSQL()
{
    Run(false);
}

void FbQuery::Close()
{
    // A closed query sends no second signal. The prepared statement and the field names are kept,
    // so opening the same text again needs no new prepare.
    if (!active_) return;
    active_ = false;
    rows_.clear();
    current_ = 0;
    emit DataChanged();
}

void FbQuery::First()
{
    SetCurrentRow(0);
}

void FbQuery::Next()
{
    // May step to RecordCount(), one past the last row, which is the end position.
    if (current_ < RecordCount()) SetCurrentRow(current_ + 1);
}

void FbQuery::SetCurrentRow(int row)
{
    // With 3 rows the positions are 0 to 3: 7 becomes 3 and -1 becomes 0. With no rows only 0 is
    // left. The signal is sent only when the position really changes.
    row = std::clamp(row, 0, RecordCount());
    if (row == current_) return;
    current_ = row;
    emit CurrentRowChanged(current_);
}

int FbQuery::FieldIndex(const QString& name) const
{
    // When two columns have the same name, the first one is found.
    for (int i = 0; i < fieldNames_.size(); ++i)
        if (fieldNames_[i].compare(name, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

const FbValue& FbQuery::FieldByName(const QString& name) const
{
    static const FbValue null;
    const int index = FieldIndex(name);
    // An unknown name throws even when there is no current row, so a misspelt field shows up on an
    // empty result too. A known field without a current row reads as NULL.
    if (index < 0) throw VerixaError(QStringLiteral("Field '%1' not found").arg(name));
    if (Eof()) return null;
    return rows_[size_t(current_)][size_t(index)];
}

void FbQuery::TransactionEnding()
{
    // Only the rows go; the statement belongs to the attachment and can run again in the next
    // transaction.
    Close();
}

void FbQuery::ConnectionClosing()
{
    Close();
    // The statement cannot outlive its attachment, so the next run prepares a new one.
    statement_.reset();
}
