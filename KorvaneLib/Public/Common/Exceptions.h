#pragma once

#include <stdexcept>
#include <string>
#include <utility>

#include "WinKit/Text.h"

namespace Exceptions {

class Exception : public std::runtime_error {
public:
    explicit Exception(std::wstring message) : runtime_error(Narrow(message)), message_(std::move(message)) {}

    const std::wstring& Message() const { return message_; }

private:
    std::wstring message_;
};

template <typename T>
class ValueOutOfRangeException : public std::out_of_range {
public:
    explicit ValueOutOfRangeException(T value) : out_of_range(std::to_string(value)), value_(value) {}

    T Value() const { return value_; }

private:
    T value_;
};

}  // namespace Exceptions
