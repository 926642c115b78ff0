#pragma once

#include <memory>

#include "KorvaneGUI/drivemap/render/GraphicsLibFacade.h"

namespace GraphicalDriveMap {

class IGraphicalBlock {
public:
    virtual ~IGraphicalBlock() = default;
    virtual void Draw(int x, int y, IGraphicsLibFacade& surface) const = 0;
};

class CPlainDriveMapBlock : public IGraphicalBlock {
public:
    CPlainDriveMapBlock(SIZE size, COLORREF color) : size_(size), color_(color) {}
    void Draw(int x, int y, IGraphicsLibFacade& surface) const override;

private:
    SIZE size_;
    COLORREF color_;
};

// A block lit from above: a dark rim, a bright rim inside it, and a face that darkens downwards.
class CGradientDriveMapBlock : public IGraphicalBlock {
public:
    CGradientDriveMapBlock(SIZE size, COLORREF color) : size_(size), color_(color) {}
    void Draw(int x, int y, IGraphicsLibFacade& surface) const override;

private:
    SIZE size_;
    COLORREF color_;
};

// Makes the blocks of one style. Its size is that of a single block; a bar is a wider block.
class IDriveMapBlockAbstractFactory {
public:
    virtual ~IDriveMapBlockAbstractFactory() = default;

    virtual std::unique_ptr<IGraphicalBlock> CreateBlock(int width, COLORREF color) const = 0;
    virtual int GetWidth() const = 0;
    virtual int GetHeight() const = 0;
};

template <typename Block>
class CDriveMapBlockFactory : public IDriveMapBlockAbstractFactory {
public:
    CDriveMapBlockFactory(int width, int height) : width_(width), height_(height) {}

    std::unique_ptr<IGraphicalBlock> CreateBlock(int width, COLORREF color) const override {
        return std::make_unique<Block>(SIZE{width, height_}, color);
    }
    int GetWidth() const override { return width_; }
    int GetHeight() const override { return height_; }

private:
    int width_;
    int height_;
};

using CPlainDriveMapBlockFactory = CDriveMapBlockFactory<CPlainDriveMapBlock>;
using CGradientDriveMapBlockFactory = CDriveMapBlockFactory<CGradientDriveMapBlock>;

}  // namespace GraphicalDriveMap
