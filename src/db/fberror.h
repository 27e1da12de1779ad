#pragma once

#include "base/verixaerror.h"

#include <vector>

// An error reported by the Firebird client: the client's own message, plus
// the error codes of its status vector so that callers can tell one kind of
// failure from another without reading the text.
class FbError : public VerixaError {
public:
    FbError(QString message, std::vector<long> codes)
        : VerixaError(std::move(message)), codes_(std::move(codes)) {}

    const std::vector<long>& Codes() const { return codes_; }
    bool Has(long code) const;

    // Another transaction holds or just changed a row this one writes (lock
    // conflict, update conflict, deadlock), or an insert met a key that
    // another transaction stored first: running the same work again in a new
    // transaction may succeed.
    bool IsConflict() const;

private:
    std::vector<long> codes_;
};
