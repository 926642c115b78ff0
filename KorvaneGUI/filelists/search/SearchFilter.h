#pragma once

#include <string>

#include "KorvaneGUI/filelists/search/SearchParameters.h"
#include "KorvaneLib/volume/files/FileCollection.h"

// Tells the analysed files that meet valid criteria from those that don't.
class CSearchFilter {
public:
    explicit CSearchFilter(SSearchParameters criteria);

    bool Matches(const FileCollection::Item& item) const;

private:
    bool MatchesName(const FileCollection::Item& item) const;

    SSearchParameters criteria_;
    // The lists name every folder entry by one label, so a mask that fits the label finds them all.
    bool maskFitsFolderLabel_ = false;
};
