#pragma once

#include "base/decimal.h"
#include "base/tdatetime.h"
#include "nfe/nfe.h"

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <string_view>
#include <vector>

// A small streaming JSON writer (UTF-8) in a compact or an indented form.
// Numbers are written in plain notation, never with an exponent.
class JsonWriter {
public:
    enum class Style { Compact, Pretty };

    explicit JsonWriter(Style style = Style::Compact) : style_(style) {}

    void BeginObject();
    void EndObject();
    void BeginArray();
    void EndArray();
    // The member name of the next value inside an object.
    void Key(std::string_view name);

    void Null();
    void Int(qint64 value);
    // Shortest plain text: 120.9, 3251.92, 0.
    void Number(Decimal value);
    // Shortest text that reads back to the same double, in plain notation;
    // a value that is not finite is written as null.
    void Number(double value);
    void String(QStringView text);
    // "YYYY-MM-DDTHH:MM:SS"; day zero is "1899-12-30T00:00:00". A value outside
    // the years 1 to 9999 is written as null.
    void DateTime(TDateTime value);

    // The text written so far; TakeText() also empties the buffer, so that a
    // long output can be flushed piece by piece.
    const QByteArray& Text() const { return out_; }
    QByteArray TakeText();

private:
    void BeforeValue();
    void Open(char bracket);
    void Close(char bracket);
    void NewLine();

    Style style_;
    QByteArray out_;
    // One entry per open object or array: whether it already holds a value.
    std::vector<bool> hasItems_;
    bool afterKey_ = false;
};

// Plain-notation text of a double, shortest form that reads back exactly.
QByteArray FormatJsonDouble(double value);
// "YYYY-MM-DDTHH:MM:SS", or an empty text when the value is outside the years 1 to 9999.
QString FormatJsonDateTime(TDateTime value);

// Writes one document as a JSON object: "file" (the path it came from), then
// every group and field of the model under its model name, groups as objects,
// lists as arrays, codes as their code texts.
void WriteNFeJson(JsonWriter& writer, const TNFe& nfe, const QString& file);

// One document as a JSON object text.
QByteArray NFeToJson(const TNFe& nfe, const QString& file,
                     JsonWriter::Style style = JsonWriter::Style::Compact);
