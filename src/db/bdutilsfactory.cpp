/*
 * Maps a connection kind to a newly made utility object; the switch has no default, so an unlisted
 * kind reaches the null return.
 */
#include "bdutilsfactory.h"

#include "bdutilsdbexpress.h"
#include "base/verixaerror.h"

std::unique_ptr<TBDUtils> TBDUtilsFactory::BuildBDUtils(TBDUtilsType bdUtilsType, IMessages& messages)
{
    switch (bdUtilsType) {
    case TBDUtilsType::bdutDBExpress:
        return std::make_unique<TBDUtilsDBExpress>(messages);
    case TBDUtilsType::bdutIBX:
        throw VerixaError(QStringLiteral("Estrutura ainda não foi desenvolvida para IBX"));
    }
    return nullptr;
}
