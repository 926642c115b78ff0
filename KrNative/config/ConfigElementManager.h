#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "KrNative/config/ConfigElements.h"
#include "KrNative/config/ConfigFileReader.h"

namespace Native {

// Turns blocks into the elements that fill a configuration.
class CConfigElementManager {
public:
    explicit CConfigElementManager(SConfiguration& configuration);

    void AddConfigElement(const SConfigBlock& block);
    void ApplyElements() const;

private:
    SConfiguration& configuration_;
    std::vector<std::unique_ptr<IConfigElementFactory>> factories_;
    std::vector<std::unique_ptr<IConfigElement>> elements_;
};

// Reads the file and starts the log that it asks for. None when it cannot be opened.
std::optional<SConfiguration> LoadConfiguration(const std::wstring& path);

}  // namespace Native
