#pragma once

#include <windows.h>

#include <memory>

#include "KorvaneGUI/drivemap/render/BlockDisplayInfo.h"
#include "KorvaneGUI/drivemap/settings/DriveMapColorStorage.h"

namespace GraphicalDriveMap {

class IColorStorage {
public:
    virtual ~IColorStorage() = default;
    virtual COLORREF GetColor(SBlockDisplayInfo block) const = 0;
};

// The colour of the block's state; for a block that holds a highlighted file, the colour of that file's state.
class CBasicColorStorage : public IColorStorage {
public:
    explicit CBasicColorStorage(std::shared_ptr<const CDriveMapColorStorage> colors) : colors_(std::move(colors)) {}
    COLORREF GetColor(SBlockDisplayInfo block) const override;

private:
    std::shared_ptr<const CDriveMapColorStorage> colors_;
};

// For a volume that has not been analysed.
class CGrayscaleColorStorageDecorator : public IColorStorage {
public:
    explicit CGrayscaleColorStorageDecorator(std::shared_ptr<IColorStorage> inner) : inner_(std::move(inner)) {}
    COLORREF GetColor(SBlockDisplayInfo block) const override;

private:
    std::shared_ptr<IColorStorage> inner_;
};

// Moves the blocks outside a highlight three quarters of the way to white.
class CFadingColorStorageDecorator : public IColorStorage {
public:
    explicit CFadingColorStorageDecorator(std::shared_ptr<IColorStorage> inner) : inner_(std::move(inner)) {}
    COLORREF GetColor(SBlockDisplayInfo block) const override;

private:
    std::shared_ptr<IColorStorage> inner_;
};

}  // namespace GraphicalDriveMap
