#pragma once

#include <functional>
#include <map>
#include <memory>

#include "tests/rig/drives/Drive.h"
#include "tests/rig/drives/Message.h"

namespace Rig {

class CNtfsWriter;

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

    template <typename Result, typename... Parameters>
    void Offer(const std::wstring& name, std::function<Result(Parameters...)> handler);
    template <typename Object, typename Class, typename Result, typename... Parameters>
    void Offer(const std::wstring& name, Object object, Result (Class::*method)(Parameters...));

    std::map<std::wstring, std::function<void(CMessage& request, CMessage& reply)>> handlers_;
    std::function<void()> forget_;  // What a drive kept of its image, which a test may since have changed.
};

}  // namespace Rig
