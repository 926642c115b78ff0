#include "KorvaneLib/defrag/MftZone.h"

#include "KorvaneLib/volume/Volume.h"
#include "KorvaneLib/volume/VolumeDevice.h"

HRESULT GetVolumeMftZone(const std::shared_ptr<CVolume>& volume, SClusterRange& zone) {
    if (!volume || !volume->IsInitialized())
        return HRESULT_FROM_WIN32(ERROR_CAN_NOT_COMPLETE);
    return QueryMftZone(volume->GetHandle(), zone);
}
