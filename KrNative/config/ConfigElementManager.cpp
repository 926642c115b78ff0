#include "KrNative/config/ConfigElementManager.h"

#include <algorithm>

#include "KrNative/system/Logger.h"

namespace Native {

CConfigElementManager::CConfigElementManager(SConfiguration& configuration) : configuration_(configuration) {
    factories_.push_back(std::make_unique<CGeneralConfigElementFactory>());
    factories_.push_back(std::make_unique<CFileConfigElementFactory>());
}

void CConfigElementManager::AddConfigElement(const SConfigBlock& block) {
    const auto factory = std::ranges::find(factories_, block.name, &IConfigElementFactory::Name);
    if (factory == factories_.end()) {
        LOG(1, "No suitable factory found for config section");
        return;
    }
    elements_.push_back((*factory)->Create(configuration_));
    elements_.back()->Parse(block.lines);
}

void CConfigElementManager::ApplyElements() const {
    for (const auto& element : elements_)
        element->Apply();
}

std::optional<SConfiguration> LoadConfiguration(const std::wstring& path) {
    CConfigFileReader reader;
    if (!reader.Initialize(path))
        return {};
    SConfiguration configuration;
    CConfigElementManager manager(configuration);
    while (const auto block = reader.ReadBlock())
        manager.AddConfigElement(*block);
    manager.ApplyElements();
    return configuration;
}

}  // namespace Native
