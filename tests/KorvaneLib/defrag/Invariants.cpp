#include "tests/KorvaneLib/defrag/Invariants.h"

#include <algorithm>
#include <random>

#include "KorvaneLib/volume/files/FileCollection.h"
#include "tests/support/Test.h"

namespace {

class CLayoutMaker {
public:
    explicit CLayoutMaker(const SRandomDrive& wish) : wish_(wish), random_(wish.seed) {}

    Rig::SLayout Make() && {
        int64_t left = wish_.clusters * wish_.fullPercent / 100;
        while (left > 0)
            left -= AddFile(left);
        Scatter(wish_.clusters - wish_.clusters * wish_.fullPercent / 100);
        if (wish_.awkward)
            AddAwkwardness();
        return std::move(layout_);
    }

private:
    int64_t Below(int64_t limit) { return static_cast<int64_t>(random_() % limit); }
    bool OneIn(int count) { return Below(count) == 0; }
    bool IsAwkward() { return wish_.awkward && OneIn(12); }

    int64_t AddFile(int64_t most) {
        const bool large = OneIn(8);
        const int64_t size = std::min(1 + Below(wish_.clusters / (large ? 12 : 50)), most);
        const wchar_t* type = IsAwkward() ? (OneIn(2) ? L".keep" : L".memory.dmp") : large ? L".iso" : L".dat";
        Rig::SFileLayout file{(OneIn(3) ? L"folder\\" : L"") + std::to_wstring(layout_.files.size()) + type};
        if (IsAwkward())
            file.mobility = OneIn(2) ? Rig::EMobility::Unmovable : Rig::EMobility::Locked;

        const bool sparse = wish_.awkward && OneIn(6);
        for (int64_t left = size; left > 0; left -= file.runs.back().count) {
            if (sparse && OneIn(2))
                file.runs.push_back({Rig::kHole, 1 + Below(40)});
            file.runs.push_back({0, OneIn(2) ? left : 1 + Below(left)});
        }
        layout_.files.push_back(std::move(file));
        return size;
    }

    void Scatter(int64_t free) {
        std::vector<Rig::SRun*> pieces;
        for (Rig::SFileLayout& file : layout_.files) {
            for (Rig::SRun& run : file.runs) {
                if (run.lcn != Rig::kHole)
                    pieces.push_back(&run);
            }
        }
        // Cluster 0 is in use on every real volume.
        for (int64_t next = 0; !pieces.empty(); pieces.pop_back()) {
            std::swap(pieces.back(), pieces[Below(std::ssize(pieces))]);
            pieces.back()->lcn = next;
            const int64_t gap = OneIn(2) ? std::min(free, Below(1 + 4 * free / std::ssize(pieces))) : 0;
            free -= gap;
            next = pieces.back()->End() + gap;
        }
    }

    void AddAwkwardness() {
        if (OneIn(4))
            layout_.fileSystem = Rig::EFileSystem::Fat;
        else if (OneIn(2))
            layout_.mftZone = {Below(wish_.clusters / 2), Below(wish_.clusters / 8)};
        std::erase_if(layout_.files, [&](const Rig::SFileLayout& file) {
            const bool sparse = std::ranges::count(file.runs, Rig::kHole, &Rig::SRun::lcn) > 0;
            if (sparse)
                return layout_.fileSystem == Rig::EFileSystem::Fat;
            const bool losesItsName = OneIn(20);
            if (losesItsName)
                layout_.reserved.insert(layout_.reserved.end(), file.runs.begin(), file.runs.end());
            return losesItsName;
        });
    }

    SRandomDrive wish_;
    std::mt19937_64 random_;
    Rig::SLayout layout_{.clusters = wish_.clusters};
};

std::string DescribeFragments(const Rig::Runs& runs) {
    Rig::Runs fragments;
    for (const Rig::SRun& run : runs) {
        if (run.lcn == Rig::kHole)
            continue;
        if (!fragments.empty() && fragments.back().End() == run.lcn)
            fragments.back().count += run.count;
        else
            fragments.push_back(run);
    }
    return Rig::Describe(fragments);
}

void CheckIndexEqualsDrive(const CTestDrive& test) {
    const FileCollection& collection = test.volume->GetFileCollection();
    int fragmentedFiles = 0;
    for (const FileCollection::Item& item : collection.Items()) {
        if (item.isFolder)
            continue;
        Rig::Runs indexed;
        for (const FileCollection::Fragment& fragment : collection.FragmentsOf(item))
            indexed.push_back({fragment.lcn, fragment.count});
        // On FAT only an open file tells where it lies.
        const auto file = std::ranges::find(test.layout.files, item.GetFullPath().substr(1), &Rig::SFileLayout::path);
        if (file == test.layout.files.end() || (test.volume->IsFat() && file->mobility == Rig::EMobility::Locked))
            continue;
        CHECK(Rig::Describe(indexed) == DescribeFragments(test.drive.RunsOf(file->path)));
    }
    for (const auto& row : test.volume->GetFragmentedFiles()) {
        CHECK(row->GetFragments() == test.drive.Fragments(row->GetPath()));
        fragmentedFiles += row->GetFragments() > 1;
    }
    CHECK(test.volume->GetFragmentationStats().files == fragmentedFiles);
}

void CheckFile(const CTestDrive& test, const Rig::SFileLayout& file, EMethod method) {
    CAPTURE(file.path);
    const bool heedsExclusions = method != EMethod::Classic && method != EMethod::ChosenFiles;
    if (file.path.ends_with(L".dmp") || (heedsExclusions && file.path.ends_with(L".keep")))
        CHECK(DescribeFragments(test.drive.RunsOf(file.path)) == DescribeFragments(file.runs));
    // Unless the run ended on it, naming it.
    if (method == EMethod::FreeSpace && test.fileLeftInPieces != L"D:\\" + file.path)
        CHECK(test.drive.Fragments(file.path) <= Rig::CountFragments(file.runs));
}

void CheckReports(const CTestDrive& test) {
    for (const StatusPtr& report : test.reports)
        CHECK((report->GetProgress() >= 0 && report->GetProgress() <= 1));
    CHECK(IsOperationFinished(test.volume->GetLastStatus()));
    CHECK(test.movesUnderWay == 0);
}

}  // namespace

Rig::SLayout RandomLayout(const SRandomDrive& wish) {
    return CLayoutMaker(wish).Make();
}

void CheckInvariants(const CTestDrive& test, EMethod method) {
    for (const Rig::SFileLayout& file : test.layout.files)
        CheckFile(test, file, method);
    const Rig::SRun& zone = test.layout.mftZone;
    for (const Rig::SMove& move : test.drive.Moves())
        CHECK(std::min(move.lcn + move.clusters, zone.End()) <= std::max(move.lcn, zone.lcn));
    CheckIndexEqualsDrive(test);
    CheckReports(test);
    CHECK(test.drive.OpenHandles() == 1);  // the volume's own
}
