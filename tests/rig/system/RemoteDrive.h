#pragma once

#include "WinKit/Handle.h"
#include "tests/rig/drives/Message.h"

namespace Rig {

// A drive that a server on the host keeps, so that it outlives the program and is the same for every program.
class CRemoteDrive : public IDrive {
public:
    CRemoteDrive(wchar_t letter, uint32_t port);
    ~CRemoteDrive() override;

    bool Admit(ECall call) override { return Ask<bool>(L"admit", call); }
    bool AdmitThen(ECall call, const std::function<void(IDrive&)>& guarded) override;
    SDriveInfo Info() override { return Ask<SDriveInfo>(L"info"); }
    void ReadBitmap(int64_t firstByte, std::span<uint8_t> bits) override;
    size_t ReadVolume(int64_t offset, std::span<uint8_t> bytes) override;
    SEntry Find(const std::wstring& path) override { return Ask<SEntry>(L"find", path); }
    std::vector<SEntry> List(Node folder) override { return Ask<std::vector<SEntry>>(L"list", folder); }
    std::vector<SStream> Streams(Node node) override { return Ask<std::vector<SStream>>(L"streams", node); }
    Runs RunsOf(const SStreamId& stream) override { return Ask<Runs>(L"runs", stream); }
    void Read(const SStreamId& stream, int64_t offset, std::span<uint8_t> bytes) override;
    void Move(const SStreamId& stream, int64_t vcn, int64_t lcn, int64_t count) override;

private:
    // Thrown through the guarded work when the server did not admit its call.
    struct SHeld {};

    // A guarded call rides on the first request of its work, which saves a round trip a call.
    template <typename Result>
    Result Ask(const std::wstring& name, const auto&... arguments) {
        CMessage request;
        const std::optional<ECall> guard = std::exchange(guard_, std::nullopt);
        if (guard) {
            request.Put(std::wstring(kAdmitted));
            request.Put(*guard);
        }
        request.Put(name);
        (request.Put(arguments), ...);
        CMessage reply = Exchange(request);
        if (guard && !reply.Take<bool>())
            throw SHeld{};
        if constexpr (!std::is_void_v<Result>)
            return reply.Take<Result>();
    }

    // For work that goes past the server, which must not start before its call is admitted.
    void AdmitNow();
    CMessage Exchange(CMessage& request);
    void Receive(std::span<uint8_t> part);
    void Connect();

    const uint32_t port_;
    const FileHandle image_;  // None for a memory drive.
    std::optional<UINT_PTR> socket_;
    Bytes buffer_;
    std::span<uint8_t> unread_;   // Within buffer_.
    std::optional<ECall> guard_;  // The call that the next request must first be admitted as.
};

}  // namespace Rig
