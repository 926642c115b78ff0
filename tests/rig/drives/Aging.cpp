#include <algorithm>
#include <numeric>
#include <random>

#include "tests/rig/drives/Layout.h"

namespace Rig {
namespace {

constexpr int kFilesPerFolder = 500;
constexpr int kMostFragments = 6;
constexpr int kLargeFilePercent = 3;
constexpr int kLargeFileFactor = 30;
constexpr int kGapPercent = 30;

class CAger {
public:
    explicit CAger(const SAging& aging) : aging_(aging), random_(aging.seed), layout_{.clusters = aging.clusters} {}

    SLayout Age() && {
        const int64_t used = std::max<int64_t>(aging_.clusters * aging_.fullPercent / 100, aging_.files);
        std::vector<int64_t> weights(aging_.files);
        for (int64_t& weight : weights)
            weight = (1 + Below(100)) * (Chance(kLargeFilePercent) ? kLargeFileFactor : 1);
        for (const int64_t extra : Share(used - aging_.files, weights))
            AddFile(1 + extra);
        Scatter(aging_.clusters - used);
        return std::move(layout_);
    }

private:
    int64_t Below(int64_t limit) { return static_cast<int64_t>(random_() % limit); }
    bool Chance(int percent) { return Below(100) < percent; }

    // Divides the total in proportion to the weights, with nothing left over.
    static std::vector<int64_t> Share(int64_t total, std::vector<int64_t> weights) {
        int64_t weightLeft = std::reduce(weights.begin(), weights.end());
        for (int64_t& weight : weights) {
            const int64_t share = weight ? total * weight / weightLeft : 0;
            weightLeft -= weight;
            total -= share;
            weight = share;
        }
        return weights;
    }

    void AddFile(int64_t clusters) {
        const size_t number = layout_.files.size();
        SFileLayout& file = layout_.files.emplace_back(SFileLayout{
            L"folder" + std::to_wstring(number / kFilesPerFolder) + L"\\file" + std::to_wstring(number) + L".dat"});
        const int64_t wanted = Chance(aging_.fragmentedPercent) ? 2 + Below(kMostFragments - 1) : 1;
        for (int64_t pieces = std::min(wanted, clusters); pieces > 0; --pieces) {
            file.runs.push_back({0, clusters / pieces});
            clusters -= clusters / pieces;
        }
    }

    void Scatter(int64_t freeClusters) {
        std::vector<SRun*> pieces;
        for (SFileLayout& file : layout_.files) {
            for (SRun& run : file.runs)
                pieces.push_back(&run);
        }
        // std::shuffle would give each width of the build an order of its own.
        for (size_t left = pieces.size(); left > 1; --left)
            std::swap(pieces[left - 1], pieces[Below(left)]);

        std::vector<int64_t> weights(pieces.size());
        for (int64_t& weight : weights)
            weight = Chance(kGapPercent) ? 1 + Below(100) : 0;
        // Half of the free space stays in one piece at the end.
        const std::vector<int64_t> gaps = Share(freeClusters / 2, weights);
        int64_t next = 0;
        for (size_t i = 0; i < pieces.size(); ++i) {
            pieces[i]->lcn = next + gaps[i];
            next = pieces[i]->End();
        }
    }

    SAging aging_;
    std::mt19937_64 random_;
    SLayout layout_;
};

}  // namespace

SLayout AgedLayout(const SAging& aging) {
    return CAger(aging).Age();
}

}  // namespace Rig
