#include <random>
#include <vector>

#include "KorvaneLib/volume/clusters/Bits.h"
#include "KorvaneLib/volume/clusters/VolumeBitmapProvider.h"
#include "tests/rig/MemoryDrive.h"
#include "tests/support/Test.h"
#include "tests/support/Volumes.h"

namespace {
constexpr int64_t kWindow = CVolumeBitmapProvider::kWindowClusters;
constexpr EClusterState kFree = EClusterState::Free, kUsed = EClusterState::Used;
}  // namespace

TEST_CASE("word-wise bit operations agree with bit-by-bit ones") {
    constexpr int kBits = 5 * kBitsPerWord;
    std::vector<BitmapWord> words(kBits / kBitsPerWord);
    std::vector<bool> model(kBits);
    std::mt19937 random(1);
    const auto randomRange = [&] {
        return std::minmax<int>({int(random() % (kBits + 1)), int(random() % (kBits + 1))});
    };

    for (int round = 0; round < 5000; ++round) {
        const bool value = random() % 2;
        const auto [start, end] = randomRange();
        (value ? SetBitmapRange : ClearBitmapRange)(words, start, end);
        std::fill(model.begin() + start, model.begin() + end, value);

        const auto [from, to] = randomRange();
        const auto first = model.begin() + from, last = model.begin() + to;
        REQUIRE(CountSetBits(words, from, to) == std::count(first, last, true));
        REQUIRE(FindFirstBit(words, from, to, value) == std::find(first, last, value) - model.begin());
        const auto highest = std::find(std::reverse_iterator(last), std::reverse_iterator(first), value);
        REQUIRE(FindLastBit(words, from, to, value) == highest.base() - 1 - model.begin());
    }
}

TEST_CASE("searches and counts cross windows, and stop at the volume's ends") {
    constexpr int64_t kClusters = 3 * kWindow + 77;
    const Rig::CMemoryDrive drive(L'D', {.clusters = kClusters, .reserved = {{5, 1}, {kWindow - 3, kWindow + 10}}});
    const auto volume = OpenVolume(L'D');
    CVolumeBitmapProvider bitmap(*volume);

    CHECK(volume->GetUsedClusters() == kWindow + 11);
    CHECK(bitmap.CountUsedClusters({kWindow - 5, kClusters}) == kWindow + 10);
    CHECK(bitmap.FindFirst(kUsed, {6, kClusters}) == kWindow - 3);
    CHECK(bitmap.FindFirst(kFree, {kWindow - 3, kClusters}) == 2 * kWindow + 7);
    CHECK(bitmap.FindFirst(kFree, {kWindow - 3, kWindow + 1}) == kWindow + 1);
    CHECK(bitmap.FindLast(kUsed, {0, kClusters}) == 2 * kWindow + 6);
    CHECK(bitmap.FindLast(kFree, {0, 2 * kWindow + 7}) == kWindow - 4);
    CHECK(bitmap.FindLast(kUsed, {6, 100}) == 5);

    CHECK_FALSE(bitmap.IsClusterInUse(kClusters - 1));
    CHECK(bitmap.FindFirst(kUsed, {3 * kWindow, 9 * kWindow}) == kClusters);
    CHECK(bitmap.FindFirst(kFree, {kClusters, 9 * kWindow}) == 9 * kWindow);
    CHECK(bitmap.IsClusterInUse(-1));
}

TEST_CASE("an MFT zone across two windows reads as used, unless the plain bitmap is wanted") {
    const Rig::CMemoryDrive drive(L'D', {.clusters = 2 * kWindow, .mftZone = {kWindow - 10, 30}});
    const auto volume = OpenVolume(L'D');
    CVolumeBitmapProvider bitmap(*volume);

    CHECK(bitmap.FindFirst(kUsed, {0, 2 * kWindow}) == kWindow - 10);
    CHECK(bitmap.CountUsedClusters({0, 2 * kWindow}) == 30);
    CHECK(CVolumeBitmapProvider(*volume, EMftZone::AsReported).CountUsedClusters({0, 2 * kWindow}) == 0);
    CHECK(volume->GetUsedClusters() == 0);
}

TEST_CASE("a window is kept until it is invalidated, and one that can't be read is all used") {
    const Rig::CMemoryDrive drive(L'D', {});
    const auto volume = OpenVolume(L'D');
    CVolumeBitmapProvider bitmap(*volume);
    CHECK_FALSE(bitmap.IsClusterInUse(10));

    drive.Add({L"new", {{10, 1}}});
    CHECK_FALSE(bitmap.IsClusterInUse(10));
    bitmap.Invalidate();
    CHECK(bitmap.IsClusterInUse(10));

    bitmap.Invalidate();
    drive.Fail({.call = Rig::ECall::Bitmap});
    CHECK(bitmap.FindFirst(kFree, {0, 100}) == 100);
    CHECK(bitmap.FindFirst(kFree, {0, 100}) == 0);
}
