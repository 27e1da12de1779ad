#pragma once

#include "bdutils.h"

#include <memory>

// Builds the utility layer for a kind of connection.
class TBDUtilsFactory {
public:
    // bdutDBExpress: a new TBDUtilsDBExpress; bdutIBX: throws VerixaError
    // "Estrutura ainda não foi desenvolvida para IBX"; any other value: none.
    // The object belongs to the caller; it shows its errors through messages,
    // which must outlive it.
    static std::unique_ptr<TBDUtils> BuildBDUtils(TBDUtilsType bdUtilsType, IMessages& messages);
};
