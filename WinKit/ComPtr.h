#pragma once

#include <windows.h>
#include <objbase.h>

#include <utility>

// The owner of one reference to a COM object.
template <typename Interface>
class CComPtr {
public:
    CComPtr() = default;
    CComPtr(CComPtr&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
    ~CComPtr() { Reset(); }

    CComPtr& operator=(CComPtr&& other) noexcept {
        std::swap(object_, other.object_);
        return *this;
    }

    explicit operator bool() const { return object_ != nullptr; }
    Interface* operator->() const { return object_; }
    Interface* Get() const { return object_; }

    void Reset() {
        if (object_)
            std::exchange(object_, nullptr)->Release();
    }

    // The address for a call that returns a new reference through a parameter.
    Interface** Put() {
        Reset();
        return &object_;
    }
    void** PutVoid() { return reinterpret_cast<void**>(Put()); }

    HRESULT Create(REFCLSID classId, REFIID interfaceId) {
        return ::CoCreateInstance(classId, nullptr, CLSCTX_INPROC_SERVER, interfaceId, PutVoid());
    }

private:
    Interface* object_ = nullptr;
};
