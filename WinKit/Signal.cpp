#include "WinKit/Signal.h"

#include <boost/signals2/signal.hpp>

struct CUntypedSignal::SSlots : boost::signals2::signal<void(const void*)> {};

CUntypedSignal::CUntypedSignal() : slots_(std::make_unique<SSlots>()) {}

CUntypedSignal::~CUntypedSignal() = default;

Connection CUntypedSignal::Connect(std::optional<int> group, std::function<void(const void*)> slot) {
    return group ? slots_->connect(*group, slot) : slots_->connect(slot);
}

void CUntypedSignal::Raise(const void* arguments) const {
    (*slots_)(arguments);
}

void CUntypedSignal::DisconnectAll() {
    slots_->disconnect_all_slots();
}
