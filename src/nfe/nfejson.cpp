/*
 * Turns an invoice record into JSON text. NFeToJson creates a JsonWriter, WriteNFeJson opens the
 * root object, and WriteGroup walks the schema tables recursively, reading members through untyped
 * pointers and passing them to the writer. The writer appends to a single buffer and uses a stack
 * with one flag per open bracket, plus a pending-key flag, to place commas and line breaks. Calls
 * must therefore come in document order, with a value after each key and every bracket closed.
 */
#include "nfe/nfejson.h"

#include "nfe/nfeschema.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <type_traits>

namespace {

constexpr int IndentWidth = 2;
// Day counts of 0001-01-01 and 9999-12-31 in the date system.
constexpr double FirstDay = -693593;
// Exclusive bound: it is compared with >=, so any time of day on the last accepted day still
// passes.
constexpr double LastDay = 2958466;

// Writes the fields of one group, by its schema rows.
void WriteGroup(JsonWriter& w, std::span<const schema::Field> rows, const void* g)
{
    using schema::Kind;
    for (const schema::Field& f : rows) {
        if (!f.name) continue;
        // The casts below are unchecked, so a row's kind must match the real type of its member.
        const void* m = f.MemberIn(g);
        // Once the key is out, each kind has to write exactly one value, or the pending key would
        // swallow the next separator.
        w.Key(f.name);
        switch (f.kind) {
        case Kind::Text: w.String(*static_cast<const QString*>(m)); break;
        case Kind::Int: w.Int(*static_cast<const int*>(m)); break;
        case Kind::Decimal: w.Number(*static_cast<const Decimal*>(m)); break;
        case Kind::Double: w.Number(*static_cast<const double*>(m)); break;
        case Kind::Date: w.DateTime(*static_cast<const TDateTime*>(m)); break;
        case Kind::Code: w.String(f.code->toText(m)); break;
        case Kind::Group:
            w.BeginObject();
            // The member becomes the base address for the nested rows; the braces are written here
            // because WriteGroup opens none itself.
            WriteGroup(w, f.rows, m);
            w.EndObject();
            break;
        case Kind::List:
            w.BeginArray();
            for (int i = 0, n = f.list->size(m); i < n; ++i) {
                w.BeginObject();
                WriteGroup(w, f.rows, f.list->item(m, i));
                w.EndObject();
            }
            w.EndArray();
            break;
        }
    }
}

}  // namespace

namespace {
void AppendQuoted(QByteArray& out, QStringView text);
void AppendQuoted(QByteArray& out, QUtf8StringView text);
}

// ---- JsonWriter ---------------------------------------------------------------

void JsonWriter::NewLine()
{
    if (style_ != Style::Pretty) return;
    out_ += '\n';
    out_.append(qsizetype(hasItems_.size()) * IndentWidth, ' ');
}

// Writes the separator due before a key or value. For {"a":1,"b":2}, key a finds the flag false
// and sets it, 1 only clears afterKey_, and key b finds the flag true and adds the comma.
void JsonWriter::BeforeValue()
{
    if (afterKey_) {
        afterKey_ = false;
        return;
    }
    if (hasItems_.empty()) return;  // top level
    if (hasItems_.back()) out_ += ',';
    hasItems_.back() = true;
    NewLine();
}

void JsonWriter::Key(std::string_view name)
{
    BeforeValue();
    AppendQuoted(out_, QUtf8StringView(name.data(), qsizetype(name.size())));
    out_ += style_ == Style::Pretty ? ": " : ":";
    afterKey_ = true;
}

void JsonWriter::Open(char bracket)
{
    BeforeValue();
    out_ += bracket;
    // Pushed after BeforeValue, so that the bracket counts as an item of its parent and not of
    // itself.
    hasItems_.push_back(false);
}

void JsonWriter::Close(char bracket)
{
    bool hadItems = hasItems_.back();
    hasItems_.pop_back();
    // The level is already popped, so the closing bracket lines up with its parent's indentation;
    // an empty container stays "{}" or "[]".
    if (hadItems) NewLine();
    out_ += bracket;
}

void JsonWriter::BeginObject() { Open('{'); }
void JsonWriter::EndObject() { Close('}'); }
void JsonWriter::BeginArray() { Open('['); }
void JsonWriter::EndArray() { Close(']'); }

void JsonWriter::Null()
{
    BeforeValue();
    out_ += "null";
}

void JsonWriter::Int(qint64 value)
{
    BeforeValue();
    out_ += QByteArray::number(value);
}

void JsonWriter::Number(Decimal value)
{
    BeforeValue();
    out_ += value.ToString().toLatin1();
}

void JsonWriter::Number(double value)
{
    // Tested before BeforeValue because Null calls it too, and a second call would put a comma
    // between key and value.
    if (!std::isfinite(value)) return Null();
    BeforeValue();
    out_ += FormatJsonDouble(value);
}

void JsonWriter::String(QStringView text)
{
    BeforeValue();
    AppendQuoted(out_, text);
}

namespace {
// Appends text as a JSON string in UTF-8: quotes, backslashes and control
// characters escaped, everything else as it is.
void AppendQuoted(QByteArray& out, QStringView text)
{
    AppendQuoted(out, QUtf8StringView(text.toUtf8()));
}

void AppendQuoted(QByteArray& out, QUtf8StringView utf8)
{
    out += '"';
    static const char hex[] = "0123456789abcdef";
    for (char c : utf8) {
        // Unsigned, so that UTF-8 bytes from 0x80 up are copied instead of testing as negative and
        // below 0x20.
        auto u = static_cast<unsigned char>(c);
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (u < 0x20 || u == 0x7f) {
                out += "\\u00";
                out += hex[u >> 4];
                out += hex[u & 0xf];
            } else {
                out += c;
            }
        }
    }
    out += '"';
}
}

void JsonWriter::DateTime(TDateTime value)
{
    QString text = FormatJsonDateTime(value);
    if (text.isEmpty()) return Null();
    String(text);
}

QByteArray JsonWriter::TakeText()
{
    QByteArray text;
    // Only the text is taken; the nesting flags stay, so writing can go on in the middle of an
    // object.
    text.swap(out_);
    return text;
}

// ---- value forms ---------------------------------------------------------------

QByteArray FormatJsonDouble(double value)
{
    if (value == 0) return "0";  // also -0
    // The fixed form without a precision is the shortest that reads back exactly.
    char buffer[400];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    if (ec != std::errc()) return "0";
    return QByteArray(buffer, end - buffer);
}

QString FormatJsonDateTime(TDateTime value)
{
    // NaN would pass both range comparisons, hence the separate finite test.
    if (!std::isfinite(value.Value) || value.Value < FirstDay || value.Value >= LastDay)
        return {};
    QDate date = ToQDate(value);
    QTime time = ToQTime(value);
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02d", date.year(),
                  date.month(), date.day(), time.hour(), time.minute(), time.second());
    return QString::fromLatin1(buffer);
}

// ---- the document ----------------------------------------------------------------

void WriteNFeJson(JsonWriter& writer, const TNFe& nfe, const QString& file)
{
    writer.BeginObject();
    writer.Key("file");
    writer.String(file);
    WriteGroup(writer, schema::kNFe, &nfe);
    writer.EndObject();
}

QByteArray NFeToJson(const TNFe& nfe, const QString& file, JsonWriter::Style style)
{
    JsonWriter writer(style);
    WriteNFeJson(writer, nfe, file);
    return writer.TakeText();
}
