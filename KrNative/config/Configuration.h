#pragma once

#include <string>
#include <vector>

namespace Native {

enum class EOperation { Defragment = 1, Fragment = 2 };

struct SProcessingItem {
    // As in "\??\C:\pagefile.sys".
    std::wstring path;
    EOperation operation = EOperation::Defragment;
};

struct SRunSettings {
    int logThreshold = 0;
    std::wstring logFolder;
    bool checkIntegrity = false;
    bool dumpFileInformation = false;
    bool runOnce = false;
    int crashDumpBackup = 2;
    int logEventBackup = 1;
};

struct SConfiguration {
    SRunSettings settings;
    std::vector<SProcessingItem> files;
};

}  // namespace Native
