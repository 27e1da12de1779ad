#pragma once

#include "base/verixaerror.h"

// Errors of the database client that callers tell apart from the others.
// Both carry the text the user sees, like every VerixaError.

// The connection to the server is gone: the server stopped, the network
// failed, or the connection was dropped on purpose (a cancelled operation on
// a server that does not answer). The connection is closed; what was read
// before is no result of the operation that failed.
class DbConnectionLost : public VerixaError {
public:
    using VerixaError::VerixaError;
};

// A statement stopped because the user cancelled it.
class DbOperationCancelled : public VerixaError {
public:
    using VerixaError::VerixaError;
};
