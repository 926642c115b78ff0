#pragma once

#include <string>
#include <vector>

#include "WinKit/CriticalSection.h"
#include "WinKit/Format.h"
#include "WinKit/Handle.h"
#include "WinKit/Signal.h"

// The source of every visible text: the chosen language's library, "lang-<language id>.dll" in the folder "lang" or
// beside the program, and behind it the program's own English string table. Any thread may ask for texts.
class CLanguageManager {
public:
    static constexpr int kEnglish = 1033;

    static CLanguageManager& GetInstance();
    // After the message loop: releases the language library and disconnects every form. The manager itself stays, so
    // that a thread that outlives the loop still gets the program's own texts.
    static void DestroyInstance();
    static std::wstring GetLanguageName(int language);

    explicit CLanguageManager(std::wstring programFolder);

    // English first, then the libraries in the order in which they were found.
    const std::vector<int>& GetLanguages() const { return languages_; }

    // Empty for an id without a text.
    std::wstring GetString(UINT id) const;

    // A text that is filled with arguments. A translation that takes other arguments than the program's own text
    // would read what was never passed, so the program's own text stands in for it.
    std::wstring GetFormat(UINT id) const;

    // A language whose library can't be loaded reads as English. The signal is raised in every case.
    void SetLanguage(int language);
    Connection ConnectLanguageChanged(Signal<>::Slot slot) { return languageChanged_.Connect(std::move(slot)); }

    // For translators: from now on every text begins with its id.
    void EnableTranslateMode();

    // Back to the program's own texts, with nobody told of a change any more.
    void Release();

private:
    std::wstring LookUp(UINT id, bool (*accepts)(const std::wstring& translated, const std::wstring& own)) const;
    void FindLanguagesIn(const std::wstring& folder);
    std::wstring GetLanguageDllPath(int language) const;

    const std::wstring programFolder_;
    std::vector<int> languages_{kEnglish};
    Signal<> languageChanged_;
    mutable CCriticalSection lock_;
    LibraryHandle library_;
    bool translateMode_ = false;
};

inline std::wstring LoadText(UINT id) {
    return CLanguageManager::GetInstance().GetString(id);
}

inline std::wstring LoadFormat(UINT id) {
    return CLanguageManager::GetInstance().GetFormat(id);
}

template <typename... Args>
std::wstring FormatText(UINT id, const Args&... args) {
    return Format(LoadFormat(id).c_str(), args...);
}
