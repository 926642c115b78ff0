#pragma once

#include <cstdint>

class CVolume;
class ExtentList;

// Announces a move on the volume's signals, and its end however the scope is left.
class ScopedMoveNotification {
public:
    ScopedMoveNotification(CVolume& volume, const ExtentList& sources, int64_t targetLcn, int64_t clusters);
    ScopedMoveNotification(const ScopedMoveNotification&) = delete;
    ScopedMoveNotification& operator=(const ScopedMoveNotification&) = delete;
    ~ScopedMoveNotification();

private:
    CVolume& volume_;
    int32_t id_;
};
