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
// Throws the error as the caller should see it: DbConnectionLost when the
// connection is gone, DbOperationCancelled for a cancelled statement,
// VerixaError otherwise; each with the client's message.
[[noreturn]] void Raise(const Firebird::FbException& error);
// Whether the error says the connection to the server is gone.
bool IsConnectionLost(const Firebird::FbException& error);

// How long connecting waits for a server before it gives up, in seconds.
// A server of the store's network answers an attach in well under a
// second; ten seconds allow for a slow link or a server just starting,
// and are still a wait a user sits through without taking the program for
// hung.
inline constexpr int ConnectTimeoutSeconds = 10;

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
