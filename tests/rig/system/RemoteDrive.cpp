#include "tests/rig/system/RemoteDrive.h"

#include <winsock.h>

#include <algorithm>
#include <exception>

#include "tests/rig/StandIn.h"

namespace Rig {
namespace {

FileHandle OpenImage(wchar_t letter) {
    const std::wstring path = kRigFolder + letter + L".image";
    return FileHandle{::CreateFileW(path.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING, 0, nullptr)};
}

size_t CopyOut(const Bytes& bytes, std::span<uint8_t> target) {
    std::ranges::copy(bytes, target.begin());
    return bytes.size();
}

// Wine finishes a socket call that has to wait by signalling the thread, which the emulator doesn't survive. So the
// 32-bit rig polls.
constexpr bool kPolls = sizeof(void*) == 4;

// Calls send or recv until it has moved some bytes, and returns how many.
template <typename Call>
int Transfer(Call call) {
    for (;; ::Sleep(0)) {
        const int count = call();
        if (count > 0)
            return count;
        RefuseIf(count == 0 || ::WSAGetLastError() != WSAEWOULDBLOCK, ERROR_NOT_READY);
    }
}

}  // namespace

CRemoteDrive::CRemoteDrive(wchar_t letter, uint32_t port) : port_(port), image_(OpenImage(letter)) {}

CRemoteDrive::~CRemoteDrive() {
    if (socket_)
        ::closesocket(*socket_);
}

// Work that asks the server nothing, or fails before it does, is still admitted, as a local drive would admit it.
bool CRemoteDrive::AdmitThen(ECall call, const std::function<void(IDrive&)>& guarded) {
    guard_ = call;
    std::exception_ptr failure;
    try {
        guarded(*this);
    } catch (const SHeld&) {
        return false;
    } catch (...) {
        failure = std::current_exception();
    }
    if (guard_ && !Admit(*std::exchange(guard_, std::nullopt)))
        return false;
    if (failure)
        std::rethrow_exception(failure);
    return true;
}

void CRemoteDrive::AdmitNow() {
    if (guard_ && !Admit(*std::exchange(guard_, std::nullopt)))
        throw SHeld{};
}

void CRemoteDrive::ReadBitmap(int64_t firstByte, std::span<uint8_t> bits) {
    CopyOut(Ask<Bytes>(L"read bitmap", firstByte, bits.size()), bits);
}

size_t CRemoteDrive::ReadVolume(int64_t offset, std::span<uint8_t> bytes) {
    if (!image_)
        return CopyOut(Ask<Bytes>(L"read volume", offset, bytes.size()), bytes);

    AdmitNow();

    OVERLAPPED position{};
    position.Offset = static_cast<DWORD>(offset);
    position.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD read = 0;
    const bool done = ::ReadFile(image_.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &read, &position);
    RefuseIf(!done && ::GetLastError() != ERROR_HANDLE_EOF, ERROR_IO_DEVICE);
    return read;
}

void CRemoteDrive::Read(const SStreamId& stream, int64_t offset, std::span<uint8_t> bytes) {
    CopyOut(Ask<Bytes>(L"read", stream, offset, bytes.size()), bytes);
}

void CRemoteDrive::Move(const SStreamId& stream, int64_t vcn, int64_t lcn, int64_t count) {
    Ask<void>(L"move", stream, vcn, lcn, count);
}

// A drive whose server has gone is a drive that was unplugged.
CMessage CRemoteDrive::Exchange(CMessage& request) {
    if (!socket_)
        Connect();
    for (std::span rest = request.Seal(); !rest.empty();)
        rest = rest.subspan(
            Transfer([&] { return ::send(*socket_, reinterpret_cast<const char*>(rest.data()), rest.size(), 0); }));

    CMessage reply = CMessage::Receive([&](std::span<uint8_t> rest) { Receive(rest); });
    const auto error = reply.Take<uint32_t>();
    RefuseIf(error != ERROR_SUCCESS, error);
    return reply;
}

// A reply mostly comes in one piece, so the socket is asked for all that it has and the bytes beyond the part that was
// wanted wait for the next one. A part larger than the buffer goes straight to its place.
void CRemoteDrive::Receive(std::span<uint8_t> part) {
    constexpr size_t kBufferSize = 64 * 1024;
    const auto receive = [&](std::span<uint8_t> into) {
        return Transfer([&] { return ::recv(*socket_, reinterpret_cast<char*>(into.data()), into.size(), 0); });
    };
    while (!part.empty()) {
        if (unread_.empty() && part.size() >= kBufferSize) {
            part = part.subspan(receive(part));
            continue;
        }
        if (unread_.empty()) {
            buffer_.resize(kBufferSize);
            unread_ = std::span(buffer_).first(receive(buffer_));
        }
        const size_t count = std::min(part.size(), unread_.size());
        std::copy_n(unread_.begin(), count, part.begin());
        part = part.subspan(count);
        unread_ = unread_.subspan(count);
    }
}

void CRemoteDrive::Connect() {
    WSADATA winsock;
    ::WSAStartup(MAKEWORD(2, 2), &winsock);
    socket_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in server{AF_INET, ::htons(static_cast<u_short>(port_))};
    server.sin_addr.s_addr = ::htonl(INADDR_LOOPBACK);
    u_long nonBlocking = kPolls;
    ::ioctlsocket(*socket_, FIONBIO, &nonBlocking);
    while (::connect(*socket_, reinterpret_cast<sockaddr*>(&server), sizeof server) != 0) {
        const int error = ::WSAGetLastError();
        if (error == WSAEISCONN)
            return;
        RefuseIf(error != WSAEWOULDBLOCK && error != WSAEALREADY && error != WSAEINVAL, ERROR_NOT_READY);
    }
}

}  // namespace Rig
