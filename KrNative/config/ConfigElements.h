#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "KrNative/config/Configuration.h"

namespace Native {

// What one block of the configuration file asks for.
class IConfigElement {
public:
    virtual ~IConfigElement() = default;

    // False when a line ended the reading early; what was read before it stands.
    virtual bool Parse(std::span<const std::string> lines) = 0;
    virtual void Apply() = 0;
};

class IConfigElementFactory {
public:
    virtual ~IConfigElementFactory() = default;

    virtual std::unique_ptr<IConfigElement> Create(SConfiguration& configuration) const = 0;
    virtual std::string_view Name() const = 0;
};

// Fills the run's settings, and starts the log.
class CGeneralConfigElement : public IConfigElement {
public:
    static constexpr std::string_view kName = "general";

    explicit CGeneralConfigElement(SConfiguration& configuration) : settings_(configuration.settings) {}

    bool Parse(std::span<const std::string> lines) override;
    void Apply() override;

private:
    bool ParseLine(const std::string& line);

    SRunSettings& settings_;
};

// Adds one file to the run.
class CFileConfigElement : public IConfigElement {
public:
    static constexpr std::string_view kName = "file";

    explicit CFileConfigElement(SConfiguration& configuration) : files_(configuration.files) {}

    bool Parse(std::span<const std::string> lines) override;
    void Apply() override;

private:
    bool ParseLine(const std::string& line);

    SProcessingItem item_;
    int fragmentCount_ = 0;
    std::vector<SProcessingItem>& files_;
};

template <typename Element>
class CConfigElementFactory : public IConfigElementFactory {
public:
    std::unique_ptr<IConfigElement> Create(SConfiguration& configuration) const override {
        return std::make_unique<Element>(configuration);
    }

    std::string_view Name() const override { return Element::kName; }
};

using CGeneralConfigElementFactory = CConfigElementFactory<CGeneralConfigElement>;
using CFileConfigElementFactory = CConfigElementFactory<CFileConfigElement>;

}  // namespace Native
