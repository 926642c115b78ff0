#include "tests/host/server/Requests.h"

#include "tests/host/server/ImageDrive.h"
#include "tests/host/server/NtfsImage.h"
#include "tests/host/server/NtfsWriter.h"

namespace Rig {

template <typename Result, typename... Parameters>
void CRequests::Offer(const std::wstring& name, std::function<Result(Parameters...)> handler) {
    handlers_[name] = [handler](CMessage& request, CMessage& reply) {
        // Braces evaluate from left to right.
        const std::tuple<std::decay_t<Parameters>...> arguments{request.Take<std::decay_t<Parameters>>()...};
        if constexpr (std::is_void_v<Result>)
            std::apply(handler, arguments);
        else
            reply.Put(std::apply(handler, arguments));
    };
}

template <typename Object, typename Class, typename Result, typename... Parameters>
void CRequests::Offer(const std::wstring& name, Object object, Result (Class::*method)(Parameters...)) {
    Offer(name, std::function<Result(Parameters...)>(std::bind_front(method, object)));
}

CRequests::CRequests(CDrive& drive) {
    if (auto* image = dynamic_cast<CImageDrive*>(&drive))
        forget_ = [image] { image->Forget(); };
    OfferToPrograms(drive);
    OfferToTests(drive);
    if (auto* ntfs = dynamic_cast<CNtfsImage*>(&drive))
        OfferToFixtures(std::make_shared<CNtfsWriter>(ntfs->Volume()));
}

CMessage CRequests::Answer(CMessage& request) {
    CMessage reply;
    try {
        if (forget_)
            forget_();
        reply.Put(0);
        Dispatch(request, reply);
    } catch (const SRefusal& refusal) {
        reply = {};
        reply.Put(refusal.error);
    }
    return reply;
}

void CRequests::Dispatch(CMessage& request, CMessage& reply) {
    const auto handler = handlers_.find(request.Take<std::wstring>());
    RefuseIf(handler == handlers_.end(), kInvalidFunction);
    handler->second(request, reply);
}

void CRequests::OfferToPrograms(CDrive& drive) {
    const auto admit = [this, &drive](ECall call, CMessage* guarded) {
        try {
            return drive.Admit(call);
        } catch (const SRefusal&) {
            NoteFailedCall(guarded);
            throw;
        }
    };
    Offer(L"admit", std::function([admit](ECall call) { return admit(call, nullptr); }));
    handlers_[kAdmitted] = [this, admit](CMessage& request, CMessage& reply) {
        const bool admitted = admit(request.Take<ECall>(), &request);
        reply.Put(admitted);
        if (admitted)
            Dispatch(request, reply);
    };
    Offer(L"info", &drive, &IDrive::Info);
    Offer(L"find", &drive, &IDrive::Find);
    Offer(L"list", &drive, &IDrive::List);
    Offer(L"streams", &drive, &IDrive::Streams);
    Offer(L"runs", &drive, &IDrive::RunsOf);
    Offer(L"move", &drive, &IDrive::Move);
    Offer(L"read bitmap", std::function([&drive](int64_t firstByte, size_t size) {
              Bytes bits(size);
              drive.ReadBitmap(firstByte, bits);
              return bits;
          }));
    Offer(L"read volume", std::function([&drive](int64_t offset, size_t size) {
              Bytes bytes(size);
              bytes.resize(drive.ReadVolume(offset, bytes));
              return bytes;
          }));
    Offer(L"read", std::function([&drive](const SStreamId& stream, int64_t offset, size_t size) {
              Bytes bytes(size);
              drive.Read(stream, offset, bytes);
              return bytes;
          }));
}

// A guarded request names its file or folder first.
void CRequests::NoteFailedCall(CMessage* guarded) {
    if (failedCall_)
        return;
    SFailedCall& failed = failedCall_.emplace();
    if (!guarded)
        return;
    failed.request = guarded->Take<std::wstring>();
    if (failed.request == L"find")
        failed.path = guarded->Take<std::wstring>();
    else if (failed.request == L"list" || failed.request == L"streams")
        failed.stream.node = guarded->Take<Node>();
    else if (failed.request == L"runs" || failed.request == L"move" || failed.request == L"read")
        failed.stream = guarded->Take<SStreamId>();
}

void CRequests::OfferToTests(CDrive& drive) {
    CSupervisor* supervisor = &drive.Supervisor();
    Offer(L"fail", std::function([this, supervisor](SFailure failure) {
              failedCall_.reset();
              supervisor->Fail(failure);
          }));
    // Fails when no call has failed since the order.
    Offer(L"failed call", std::function([this] {
              RefuseIf(!failedCall_, kInvalidFunction);
              return *failedCall_;
          }));
    Offer(L"take target", supervisor, &CSupervisor::TakeTarget);
    Offer(L"hold vacated", supervisor, &CSupervisor::HoldVacated);
    Offer(L"slow moves", supervisor, &CSupervisor::SlowMoves);
    Offer(L"allow moves", supervisor, &CSupervisor::AllowMoves);
    Offer(L"is move waiting", std::function([supervisor] { return supervisor->IsMoveWaiting(); }));
    Offer(L"calls", std::function([supervisor](ECall call) { return supervisor->Calls(call); }));
    Offer(L"moves", std::function([&drive] { return drive.Moves().size(); }));
    Offer(L"move records", std::function([&drive] { return drive.Moves(); }));
    Offer(L"clusters moved", std::function([&drive] { return drive.ClustersMoved(); }));
    Offer(L"free runs", &drive, &CDrive::FreeRuns);
}

void CRequests::OfferToFixtures(const std::shared_ptr<CNtfsWriter>& writer) {
    Offer(L"create", writer, &CNtfsWriter::Create);
    Offer(L"compress", writer, &CNtfsWriter::Compress);
    Offer(L"write", writer, &CNtfsWriter::Write);
    Offer(L"link", writer, &CNtfsWriter::Link);
    Offer(L"move name away", writer, &CNtfsWriter::MoveNameToExtensionRecord);
    Offer(L"create many", writer, &CNtfsWriter::CreateMany);
}

}  // namespace Rig
