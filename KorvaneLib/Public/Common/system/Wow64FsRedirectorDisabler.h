#pragma once

// While it is acquired, a 32-bit program on 64-bit Windows sees the real system folders. That holds for the acquiring
// thread alone, which must also be the one to release it.
class Wow64FsRedirectorDisabler {
public:
    explicit Wow64FsRedirectorDisabler(bool switchOff = true) { Acquire(switchOff); }
    Wow64FsRedirectorDisabler(const Wow64FsRedirectorDisabler&) = delete;
    Wow64FsRedirectorDisabler& operator=(const Wow64FsRedirectorDisabler&) = delete;
    ~Wow64FsRedirectorDisabler() { Release(); }

private:
    void Acquire(bool switchOff);
    void Release();

    void* token_ = nullptr;
    bool acquired_ = false;
};
