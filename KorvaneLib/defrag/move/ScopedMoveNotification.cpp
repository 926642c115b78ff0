#include "KorvaneLib/defrag/move/ScopedMoveNotification.h"

#include <atomic>

#include "KorvaneLib/volume/Volume.h"

namespace {
std::atomic<int32_t> lastMoveId = 0;
}

ScopedMoveNotification::ScopedMoveNotification(CVolume& volume, const ExtentList& sources, int64_t targetLcn,
                                               int64_t clusters)
    : volume_(volume), id_(++lastMoveId) {
    volume_.MoveStartedSignal({id_, {sources.begin(), sources.end()}, targetLcn, clusters});
}

ScopedMoveNotification::~ScopedMoveNotification() {
    volume_.MoveFinishedSignal(id_);
}
