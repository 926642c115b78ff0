#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "tests/rig/drives/Drive.h"
#include "tests/rig/drives/Message.h"

namespace Rig {

class CNtfsWriter;

// What the first call that failed on order asked about, so that a test can tell whose call it was. A call about the
// volume, or one that goes past the server, names nothing.
struct SFailedCall {
    std::wstring request;
    std::wstring path;  // When it found a file by its path.
    SStreamId stream;   // When it named a file or folder by its node.
};

inline auto Fields(SFailedCall& s) {
    return std::tie(s.request, s.path, s.stream);
}

inline auto Fields(SMoveRecord& s) {
    return std::tie(s.node, s.vcn, s.target);
}

// What programs and tests can ask of one drive, by name.
class CRequests {
public:
    explicit CRequests(CDrive& drive);

    CMessage Answer(CMessage& request);

private:
    void Dispatch(CMessage& request, CMessage& reply);
    void OfferToPrograms(CDrive& drive);
    void OfferToTests(CDrive& drive);
    void OfferToFixtures(const std::shared_ptr<CNtfsWriter>& writer);
    void NoteFailedCall(CMessage* guarded);

    template <typename Result, typename... Parameters>
    void Offer(const std::wstring& name, std::function<Result(Parameters...)> handler);
    template <typename Object, typename Class, typename Result, typename... Parameters>
    void Offer(const std::wstring& name, Object object, Result (Class::*method)(Parameters...));

    std::map<std::wstring, std::function<void(CMessage& request, CMessage& reply)>> handlers_;
    std::function<void()> forget_;  // What a drive kept of its image, which a test may since have changed.
    std::optional<SFailedCall> failedCall_;
};

}  // namespace Rig
