#include "KorvaneGUI/shell/controls/pie/SmoothCanvas.h"

#include <agg2/agg_math_stroke.h>
#include <agg2/agg_pixfmt_rgba.h>
#include <agg2/agg_rasterizer_scanline_aa.h>
#include <agg2/agg_renderer_scanline.h>
#include <agg2/agg_scanline_p.h>

namespace {

constexpr double kLineWidth = 1;

agg::rgba8 ToAgg(SRgba color) {
    return {color.red, color.green, color.blue, color.alpha};
}

// Without the corners that coincide, each knowing its distance to the next.
agg::vertex_sequence<agg::vertex_dist> DistinctCorners(const Outline& outline) {
    agg::vertex_sequence<agg::vertex_dist> corners;
    for (const SVertex& vertex : outline)
        corners.add({vertex.x, vertex.y});
    corners.close(true);
    return corners;
}

// One edge of the line that follows an outline; the reversed outline gives the other.
Outline EdgeOfStroke(const Outline& outline) {
    using Points = agg::pod_bvector<agg::point_d>;
    agg::math_stroke<Points> stroke;
    stroke.width(kLineWidth);

    const auto corners = DistinctCorners(outline);
    Outline edge;
    Points points;
    for (unsigned i = 0; corners.size() > 1 && i < corners.size(); ++i) {
        const agg::vertex_dist& previous = corners.prev(i);
        const agg::vertex_dist& corner = corners.curr(i);
        if (corners.size() == 2)
            stroke.calc_cap(points, corner, previous, corner.dist);
        else
            stroke.calc_join(points, previous, corner, corners.next(i), previous.dist, corner.dist);
        for (unsigned j = 0; j < points.size(); ++j)
            edge.push_back({points[j].x, points[j].y});
    }
    return edge;
}

}  // namespace

struct CSmoothCanvas::SPipeline {
    explicit SPipeline(agg::rendering_buffer rows) : buffer(rows) {}

    void Add(const Outline& outline) {
        for (size_t i = 0; i < outline.size(); ++i)
            rasterizer.add_vertex(outline[i].x, outline[i].y, i == 0 ? agg::path_cmd_move_to : agg::path_cmd_line_to);
    }

    void Render(SRgba color) {
        agg::render_scanlines_aa_solid(rasterizer, scanline, renderer, ToAgg(color));
        rasterizer.reset();
    }

    agg::rendering_buffer buffer;
    agg::pixfmt_bgra32 pixels{buffer};
    agg::renderer_base<agg::pixfmt_bgra32> renderer{pixels};
    agg::rasterizer_scanline_aa<> rasterizer;
    agg::scanline_p8 scanline;
};

CSmoothCanvas::CSmoothCanvas(ATLX::CImage& image) {
    // AGG wants the lowest address, which in a bottom-up image is that of the last row.
    SPixel* const memory = image.Row(image.Pitch() < 0 ? image.Height() - 1 : 0).data();
    pipeline_ = std::make_unique<SPipeline>(
        agg::rendering_buffer(reinterpret_cast<agg::int8u*>(memory), image.Width(), image.Height(), image.Pitch()));
}

CSmoothCanvas::~CSmoothCanvas() = default;

void CSmoothCanvas::Clear(SRgba color) {
    pipeline_->renderer.clear(ToAgg(color));
}

void CSmoothCanvas::Fill(const Outline& outline, SRgba color) {
    pipeline_->Add(outline);
    pipeline_->Render(color);
}

void CSmoothCanvas::Stroke(const Outline& outline, SRgba color) {
    pipeline_->Add(EdgeOfStroke(outline));
    if (DistinctCorners(outline).size() > 2)
        pipeline_->Add(EdgeOfStroke({outline.rbegin(), outline.rend()}));
    pipeline_->Render(color);
}
