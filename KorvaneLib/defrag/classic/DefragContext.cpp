#include "KorvaneLib/defrag/classic/DefragContext.h"

#include "KorvaneLib/status/OperationStatus.h"

EResultDetail SDefragContext::ResultDetail() const {
    if (failedCount == 0)
        return EResultDetail::None;
    return defragmentedCount == 0 ? EResultDetail::NoFilesDefragmented : EResultDetail::SomeFilesNotDefragmented;
}
