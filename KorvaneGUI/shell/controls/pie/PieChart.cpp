#include "KorvaneGUI/shell/controls/pie/PieChart.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Degrees grow clockwise on the screen, from the rightmost point of the rim.
constexpr double kFullTurn = 360;
constexpr double kHalfTurn = 180;
constexpr double kFrontAngle = 90;
constexpr double kBackAngle = 270;
constexpr double kFrontHalfStart = 0;
constexpr double kBackHalfStart = 180;

constexpr double kBothSlicesSweep = 359.9;
constexpr double kDegreesPerSegment = 2;
constexpr int kMargin = 2;

struct SPieSlice {
    SVertex center;  // of the top face
    double radiusX;
    double radiusY;
    double depth;
    double start;
    double end;  // not reduced to one turn
    SSliceColors colors;
};

class CSlicePainter {
public:
    CSlicePainter(CSmoothCanvas& canvas, const SPieSlice& slice) : canvas_(canvas), slice_(slice) {}

    // From the farthest face to the nearest, since translucent faces let the earlier ones show.
    void DrawSlice() {
        DrawSector(slice_.depth);
        DrawWalls(kBackHalfStart);
        DrawCutFaces();
        DrawWalls(kFrontHalfStart);
        DrawSector(0);
    }

private:
    SVertex Lowered(SVertex point) const { return {point.x, point.y + slice_.depth}; }

    SVertex RimPoint(double degrees) const {
        const double radians = degrees * std::numbers::pi / kHalfTurn;
        return {slice_.center.x + slice_.radiusX * std::cos(radians),
                slice_.center.y + slice_.radiusY * std::sin(radians)};
    }

    void AppendArc(Outline& outline, double from, double to, double drop) const {
        const int segments = 1 + static_cast<int>(std::abs(to - from) / kDegreesPerSegment);
        for (int i = 0; i <= segments; ++i) {
            const SVertex point = RimPoint(std::lerp(from, to, static_cast<double>(i) / segments));
            outline.push_back({point.x, point.y + drop});
        }
    }

    void DrawSector(double drop) {
        Outline sector{{slice_.center.x, slice_.center.y + drop}};
        AppendArc(sector, slice_.start, slice_.end, drop);
        canvas_.Fill(sector, slice_.colors.fill);
        canvas_.Stroke(sector, slice_.colors.outline);
    }

    // A slice that passes the full turn meets the same half of the rim a second time.
    void DrawWalls(double halfStart) {
        for (const double start : {halfStart, halfStart + kFullTurn}) {
            const double from = std::max(slice_.start, start);
            const double to = std::min(slice_.end, start + kHalfTurn);
            if (from < to)
                DrawWallPiece(from, to);
        }
    }

    void DrawWallPiece(double from, double to) {
        Outline wall;
        AppendArc(wall, from, to, 0);
        AppendArc(wall, to, from, slice_.depth);
        canvas_.Fill(wall, slice_.colors.fill);
        DrawUprightEdge(RimPoint(from));
        DrawUprightEdge(RimPoint(to));
    }

    void DrawCutFaces() {
        if (kFrontAngle < slice_.start && slice_.start < kBackAngle) {
            DrawEndFace();
            DrawStartFace();
        } else {
            DrawStartFace();
            DrawEndFace();
        }
    }

    void DrawStartFace() { DrawCutFace(RimPoint(slice_.start)); }

    void DrawEndFace() {
        DrawCutFace(RimPoint(slice_.end));
        DrawUprightEdge(slice_.center);
    }

    void DrawCutFace(SVertex rim) {
        canvas_.Fill({slice_.center, rim, Lowered(rim), Lowered(slice_.center)}, slice_.colors.fill);
        DrawUprightEdge(rim);
    }

    void DrawUprightEdge(SVertex top) { canvas_.Stroke({top, Lowered(top)}, slice_.colors.outline); }

    CSmoothCanvas& canvas_;
    const SPieSlice slice_;
};

}  // namespace

void DrawPieChart(const SPieChart& chart, ATLX::CImage& image) {
    CSmoothCanvas canvas(image);
    canvas.Clear(chart.background);

    const double radiusX = std::abs(image.Width() - 2 * kMargin) / 2.0;
    const double radiusY = std::abs(image.Height() - 2 * kMargin - static_cast<int>(chart.depth)) / 2.0;
    const auto draw = [&](double start, double sweep, const SSliceColors& colors) {
        const SVertex center{kMargin + radiusX, kMargin + radiusY};
        CSlicePainter(canvas, {center, radiusX, radiusY, chart.depth, start, start + sweep, colors}).DrawSlice();
    };
    draw(std::fmod(kFrontAngle + chart.usedAngle, kFullTurn), kBothSlicesSweep - chart.usedAngle, chart.free);
    draw(kFrontAngle, chart.usedAngle, chart.used);
}
