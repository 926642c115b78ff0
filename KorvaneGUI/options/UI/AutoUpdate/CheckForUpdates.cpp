#include "KorvaneGUI/options/UI/AutoUpdate/CheckForUpdates.h"

#include <shellapi.h>

#include <bit>
#include <chrono>
#include <cstdint>
#include <cwchar>
#include <optional>
#include <utility>

#include "KorvaneGUI/options/UI/AutoUpdate/WinInetWrappers.h"
#include "KorvaneGUI/res/StringIds.h"
#include "KorvaneGUI/shell/controls/WebAddress.h"
#include "KorvaneLib/Public/Common/Log.h"
#include "WinKit/Text.h"
#include "WinKit/Thread.h"

namespace {

std::optional<FILETIME> ParseDate(const std::wstring& text) {
    constexpr size_t kDateLength = 8;
    if (text.size() < kDateLength)
        return std::nullopt;
    const auto number = [&](size_t offset, size_t digits) {
        return static_cast<WORD>(std::wcstol(text.substr(offset, digits).c_str(), nullptr, 10));
    };
    SYSTEMTIME date{};
    date.wYear = number(0, 4);
    date.wMonth = number(4, 2);
    date.wDay = number(6, 2);
    FILETIME time;
    return ::SystemTimeToFileTime(&date, &time) ? std::optional{time} : std::nullopt;
}

int64_t WholeDaysSince(const FILETIME& time) {
    using Ticks = std::chrono::duration<int64_t, std::ratio<1, 10'000'000>>;
    FILETIME now;
    ::GetSystemTimeAsFileTime(&now);
    const Ticks elapsed{std::bit_cast<int64_t>(now) - std::bit_cast<int64_t>(time)};
    return std::chrono::floor<std::chrono::days>(elapsed).count();
}

}  // namespace

CCheckForUpdates::CCheckForUpdates(std::wstring version, std::wstring language, Completion onFinished, bool debugMode)
    : version_(std::move(version)),
      language_(std::move(language)),
      debugMode_(debugMode),
      onFinished_(std::move(onFinished)) {}

void CCheckForUpdates::CheckForUpdates() {
    const std::wstring address = LoadWebAddress(IDS_UPDATE_QUERY_URL, version_, language_);
    if (address.empty())
        return;

    LOG(1, L"Checking for updates");
    const std::lock_guard guard(lock_);
    const bool needed = autoUpdateCheck_ && IsCheckNeeded();
    LOG(1, needed ? L"Update check is needed" : L"Update check is not needed");
    if (debugMode_)
        LOG(1, L"Forcing update check");
    if (needed || debugMode_)
        StartThread([self = shared_from_this(), address] { self->CheckThread(address); });
}

bool CCheckForUpdates::IsCheckNeeded() {
    const std::lock_guard guard(lock_);
    return WholeDaysSince(LastCheckTime()) >= frequencyDays_;
}

FILETIME CCheckForUpdates::LastCheckTime() {
    if (const auto time = ParseDate(lastTimeCheckString_))
        return *time;
    LOG(1, L"SystemTimeToFileTime conversion error. Could not parse: %s", lastTimeCheckString_);
    lastTimeCheckString_ = kNeverChecked;
    return ParseDate(lastTimeCheckString_).value();
}

void CCheckForUpdates::CheckThread(const std::wstring& address) {
    LOG(1, L"Update check thread started");
    try {
        AskServer(address);
    } catch (const Except::CWinException& error) {
        LOG(1, L"CWinException caught: %s", Widen(error.what()));
        Fail(IsWinInetError(error.Code()) ? L"Internet connection not found" : L"Could not connect to the server");
    } catch (const std::exception& error) {
        LOG(1, L"std::exception caught: %s", Widen(error.what()));
        Fail(Widen(error.what()));
    } catch (...) {
        LOG(1, L"Unknown error");
        Fail(L"Unknown error");
    }

    // The completion may keep a box open for any length of time, so it runs outside the lock.
    std::unique_lock guard(lock_);
    const Completion onFinished = onFinished_;
    guard.unlock();
    if (onFinished)
        onFinished(*this);
}

void CCheckForUpdates::AskServer(const std::wstring& address) {
    // One byte more than a reply may have shows up one that is too long.
    const std::string text = ReadInternetFile(address, SUpdateReply::kMostBytes + 1);
    LOG(1, L"String returned by server: %s", Widen(text));
    const SUpdateReply reply = ParseUpdateReply(text);
    LOG(1, L"CheckForUpdate succeeded. (isUpdateAvailable: %d, newVersion: \"%s\")", reply.isUpdateAvailable,
        reply.newVersion);

    const std::lock_guard guard(lock_);
    reply_ = reply;
    lastCheckFailed_ = false;
}

void CCheckForUpdates::Fail(std::wstring message) {
    const std::lock_guard guard(lock_);
    lastCheckFailed_ = true;
    errorMessage_ = std::move(message);
}

void CCheckForUpdates::ClearCompletion() {
    const std::lock_guard guard(lock_);
    onFinished_ = nullptr;
}

void CCheckForUpdates::SetAutoUpdateCheck(bool enabled) {
    LOG(3, L"Setting autoUpdateCheck value to: %d", enabled);
    const std::lock_guard guard(lock_);
    autoUpdateCheck_ = enabled;
}

void CCheckForUpdates::SetAutoUpdatesFrequency(int days) {
    LOG(3, L"Setting auto updates frequency value to: %d", days);
    const std::lock_guard guard(lock_);
    frequencyDays_ = days;
}

int CCheckForUpdates::GetAutoUpdatesFrequency() const {
    const std::lock_guard guard(lock_);
    return frequencyDays_;
}

void CCheckForUpdates::SetLastCheckTimeString(std::wstring date) {
    LOG(3, L"Setting lastTimeCheckString value to: %s", date);
    const std::lock_guard guard(lock_);
    lastTimeCheckString_ = std::move(date);
}

void CCheckForUpdates::SetLastCheckTime(const FILETIME& time) {
    SYSTEMTIME date{};
    ::FileTimeToSystemTime(&time, &date);
    const std::lock_guard guard(lock_);
    lastTimeCheckString_ = Format(L"%04d%02d%02d", date.wYear, date.wMonth, date.wDay);
    LOG(3, L"Setting last check time to: %s", lastTimeCheckString_);
}

std::wstring CCheckForUpdates::GetLastCheckTimeString() const {
    const std::lock_guard guard(lock_);
    return lastTimeCheckString_;
}

bool CCheckForUpdates::HasLastCheckFailed() const {
    const std::lock_guard guard(lock_);
    return lastCheckFailed_;
}

std::wstring CCheckForUpdates::GetErrorMessage() const {
    const std::lock_guard guard(lock_);
    return errorMessage_;
}

bool CCheckForUpdates::IsUpdateAvailable() const {
    const std::lock_guard guard(lock_);
    return reply_.isUpdateAvailable;
}

std::wstring CCheckForUpdates::GetNewVersion() const {
    const std::lock_guard guard(lock_);
    return reply_.newVersion;
}

void CCheckForUpdates::OpenDownloadPage() const {
    const std::wstring address = LoadWebAddress(IDS_DOWNLOAD_PAGE_URL, version_, language_);
    if (!address.empty())
        ::ShellExecuteW(nullptr, L"open", address.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}
