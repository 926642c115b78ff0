#include "KorvaneGUI/shell/controls/image/ImageFilters.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

namespace {

constexpr int kOpaque = 255;
constexpr double kLanczosRadius = 2;

using Sample = std::array<double, 4>;  // blue, green, red, alpha
using Line = std::vector<Sample>;

double Lanczos(double x) {
    if (x == 0)
        return 1;
    if (std::abs(x) >= kLanczosRadius)
        return 0;
    const double angle = std::numbers::pi * x;
    return kLanczosRadius * std::sin(angle) * std::sin(angle / kLanczosRadius) / (angle * angle);
}

// A squeeze below 1 widens the filter, so that shrinking takes every source sample into account.
Sample SampleAt(const Line& line, double center, double squeeze) {
    const double support = kLanczosRadius / squeeze;
    const int first = std::max(0, static_cast<int>(center - support + 0.5));
    const int end = std::min(static_cast<int>(line.size()), static_cast<int>(center + support + 0.5));
    Sample sum{};
    double totalWeight = 0;
    for (int i = first; i < end; ++i) {
        const double weight = Lanczos((i + 0.5 - center) * squeeze);
        totalWeight += weight;
        for (size_t channel = 0; channel < sum.size(); ++channel)
            sum[channel] += weight * line[i][channel];
    }
    if (totalWeight != 0) {
        for (double& channel : sum)
            channel /= totalWeight;
    }
    return sum;
}

// Gives every line the new length and turns rows into columns, so that doing it twice scales both ways.
std::vector<Line> ResampleAndTranspose(const std::vector<Line>& lines, int length) {
    std::vector<Line> result(length);
    for (const Line& line : lines) {
        const double scale = static_cast<double>(length) / line.size();
        for (int i = 0; i < length; ++i)
            result[i].push_back(SampleAt(line, (i + 0.5) / scale, std::min(scale, 1.0)));
    }
    return result;
}

Sample ToSample(SPixel pixel) {
    return {1.0 * pixel.blue, 1.0 * pixel.green, 1.0 * pixel.red, 1.0 * pixel.alpha};
}

SPixel ToPixel(const Sample& sample) {
    const auto byte = [](double value) { return static_cast<uint8_t>(std::clamp<double>(value, 0, kOpaque)); };
    return {byte(sample[0]), byte(sample[1]), byte(sample[2]), byte(sample[3])};
}

}  // namespace

void PremultiplyAlpha(ATLX::CImage& image) {
    for (int y = 0; y < image.Height(); ++y) {
        for (SPixel& pixel : image.Row(y)) {
            for (uint8_t* channel : {&pixel.blue, &pixel.green, &pixel.red})
                *channel = static_cast<uint8_t>(*channel * pixel.alpha / kOpaque);
        }
    }
}

void ResampleImage(const ATLX::CImage& source, ATLX::CImage& destination) {
    if (source.Row(0).empty() || destination.Row(0).empty())
        return;
    std::vector<Line> rows(source.Height());
    for (int y = 0; y < source.Height(); ++y)
        std::ranges::transform(source.Row(y), std::back_inserter(rows[y]), ToSample);

    rows = ResampleAndTranspose(ResampleAndTranspose(rows, destination.Width()), destination.Height());
    for (int y = 0; y < destination.Height(); ++y)
        std::ranges::transform(rows[y], destination.Row(y).begin(), ToPixel);
}

COLORREF BlendWithBackground(uint8_t alpha, COLORREF color) {
    const COLORREF page = PageColor();
    const auto mix = [alpha](int front, int back) { return (front * alpha + back * (kOpaque - alpha)) / kOpaque; };
    return RGB(mix(GetRValue(color), GetRValue(page)), mix(GetGValue(color), GetGValue(page)),
               mix(GetBValue(color), GetBValue(page)));
}
