#pragma once

// The Firebird client library's own C++ interface, for the data module's
// implementation files only; the public headers do not include it.

#include <firebird/Interface.h>

#include <QString>

namespace FbApi {

Firebird::IMaster* Master();
Firebird::IUtil* Util();
Firebird::IProvider* Dispatcher();

// Character set id of the connection character set (WIN1252).
inline constexpr unsigned ConnectionCharSetId = 53;
inline constexpr const char* ConnectionCharSet = "WIN1252";

// The client's message for a status vector, formatted as the client formats
// it (one line per part of the vector).
QString FormatStatus(Firebird::IStatus* status);
[[noreturn]] void Raise(const Firebird::FbException& error);

// A status object for one or a few calls; throws FbException on error.
class Status {
public:
    Status() : raw_(Master()->getStatus()), wrapper_(raw_) {}
    ~Status() { raw_->dispose(); }
    Status(const Status&) = delete;
    Status& operator=(const Status&) = delete;
    Firebird::ThrowStatusWrapper* Get() { return &wrapper_; }

private:
    Firebird::IStatus* raw_;
    Firebird::ThrowStatusWrapper wrapper_;
};

}
