#pragma once

#include <list>
#include <memory>
#include <vector>

#include "KorvaneGUI/shell/operations/MessageMethodMarshaler.h"
#include "KorvaneGUI/shell/operations/VolumeNavigator.h"
#include "KorvaneLib/analysis/Analysis.h"
#include "KorvaneLib/status/ExecutionContext.h"
#include "KorvaneLib/status/Status.h"
#include "KorvaneLib/volume/Volume.h"
#include "KorvaneLib/volume/VolumeManagerBase.h"
#include "tests/rig/MemoryDrive.h"
#include "tests/support/Test.h"

// A navigator over analysed memory drives, lettered from D on, of which the first is current. The test's thread is
// the window thread.
class CAnalyzedDrives {
public:
    explicit CAnalyzedDrives(const std::vector<Rig::SLayout>& layouts) {
        wchar_t letter = L'D';
        for (const Rig::SLayout& layout : layouts)
            drives_.emplace_back(letter++, layout);

        const auto manager = std::make_shared<CVolumeManagerBase>();
        manager->RebuildVolumesMap(((1 << layouts.size()) - 1) << (L'D' - L'A'), 0);
        for (const auto& [letter, volume] : manager->GetVolumes())
            REQUIRE(CAnalysis::AnalyzeVolume(volume, EOperationType::Analysis, _SExecutionContext{}, false));
        navigator->Initialize(MakeDispatcher(std::make_shared<CMessageMethodMarshaler>()), manager);
        navigator->SelectVolume(L'D');
    }

    const Rig::CMemoryDrive& FirstDrive() const { return drives_.front(); }

private:
    std::list<Rig::CMemoryDrive> drives_;

public:
    const std::shared_ptr<CVolumeNavigator> navigator = std::make_shared<CVolumeNavigator>();
};
