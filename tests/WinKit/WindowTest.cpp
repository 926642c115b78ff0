#include "WinKit/ui/Window.h"

#include <memory>
#include <stdexcept>

#include "WinKit/Error.h"
#include "WinKit/ScopeExit.h"
#include "WinKit/ui/AnchorLayout.h"
#include "WinKit/ui/MessageLoop.h"
#include "WinKit/ui/controls/Splitter.h"
#include "tests/support/Test.h"

namespace {

struct CProbe : CWindow {
    using Handler = std::function<MessageResult(const SMessage&)>;

    Handler onMessage = [](const SMessage&) { return kNotHandled; };
    Handler onReflected = onMessage;

    void Open() { Create({L"Probe"}, {.style = WS_POPUP, .bounds = {0, 0, 200, 100}}); }

    // Through copies, since a handler may delete this object.
    MessageResult OnMessage(const SMessage& message) override { return Handler(onMessage)(message); }
    MessageResult OnReflected(const SMessage& message) override { return Handler(onReflected)(message); }
};

CProbe::Handler Answer(UINT id, std::function<MessageResult()> answer) {
    return [=](const SMessage& message) { return message.id == id ? answer() : kNotHandled; };
}

}  // namespace

TEST_CASE("what a parent leaves unanswered goes to the control that sent it") {
    CProbe parent, button;
    parent.Open();
    button.CreateSubclassed(L"BUTTON", {.parent = parent, .id = 7});
    button.onReflected = Answer(WM_COMMAND, [] { return 1; });
    CHECK(parent.Send(WM_COMMAND, 7, button.Handle()) == 1);
    parent.onMessage = Answer(WM_COMMAND, [] { return 2; });
    CHECK(parent.Send(WM_COMMAND, 7, button.Handle()) == 2);

    parent.Destroy();
    CHECK_FALSE(button.Handle());
}

TEST_CASE("a handler may delete its own object, which takes the window with it") {
    auto probe = std::make_unique<CProbe>();
    probe->Open();
    const CWindowRef window = probe->Handle();
    probe->onMessage = Answer(WM_COMMAND, [&] {
        probe.reset();
        return kNotHandled;
    });
    window.Send(WM_COMMAND);
    CHECK_FALSE(window.Exists());
}

TEST_CASE("a subclassed window outlives its object and can be subclassed again") {
    const CWindowRef edit = CreateControl(L"EDIT", {.style = WS_POPUP, .text = L"four"});
    for (const int answer : {10, 20}) {
        CProbe probe;
        probe.Subclass(edit);
        CHECK(edit.Send(WM_GETTEXTLENGTH) == 4);
        probe.onMessage = Answer(WM_GETTEXTLENGTH, [answer] { return answer; });
        CHECK(edit.Send(WM_GETTEXTLENGTH) == answer);
    }
    CHECK(edit.Text() == std::wstring(L"four"));
    ::DestroyWindow(edit);
}

TEST_CASE("an exception stops at the window procedure, and fails a creation") {
    int caught = 0;
    CWindow::SetExceptionHandler([&](std::exception_ptr) { ++caught; });
    const ScopeExit reset{[] { CWindow::SetExceptionHandler(nullptr); }};
    CProbe probe;
    probe.onMessage = Answer(WM_CREATE, []() -> MessageResult { throw std::runtime_error("no"); });
    CHECK_THROWS_AS(probe.Open(), CAtlException);
    CHECK(caught == 1);
    CHECK_FALSE(probe.Handle());
}

TEST_CASE("filters keep messages back and may remove themselves; idle handlers wait for an empty queue") {
    CMessageLoop loop;
    CProbe probe;
    probe.Open();
    std::string events;
    probe.onMessage = Answer(WM_APP, [&] { return (events += "dispatched ").size(); });
    const CMessageLoop::Cookie filter = loop.AddFilter([&](MSG& message) {
        if (message.message != WM_APP)
            return false;
        loop.Remove(filter);
        events += "filtered ";
        return true;
    });
    loop.AddIdleHandler([&] {
        events += "idle";
        ::PostQuitMessage(5);
    });
    probe.Post(WM_APP);
    probe.Post(WM_APP);
    CHECK(loop.Run() == 5);
    CHECK(events == "filtered dispatched idle");
}

TEST_CASE("anchored controls follow their parent without drifting") {
    CProbe parent;
    parent.Open();
    const CRect design{10, 10, 50, 30};
    const CWindowRef control = CreateControl(L"STATIC", {.parent = parent, .bounds = design});
    CAnchorLayout layout;
    layout.Add(control, SAnchor{.moveX = 50} | kSizeY);
    layout.Apply({301, 150});
    CHECK(control.Bounds() == CRect(60, 10, 100, 80));
    layout.Apply({0, 0});
    layout.Apply({200, 100});
    CHECK(control.Bounds() == design);
}

TEST_CASE("a splitter's bar follows the mouse and keeps its proportion") {
    CProbe parent;
    parent.Open();
    CSplitterWindow splitter;
    splitter.Create(parent);
    const CWindowRef top = CreateControl(L"STATIC", {.parent = splitter});
    const CWindowRef bottom = CreateControl(L"STATIC", {.parent = splitter});
    splitter.SetPanes(top, bottom);
    const int bar = splitter.BarHeight();
    splitter.Resize({200, 100 + bar});

    splitter.Send(WM_LBUTTONDOWN, 0, MAKELPARAM(5, 51));
    splitter.Send(WM_MOUSEMOVE, 0, MAKELPARAM(5, 26));
    splitter.Send(WM_LBUTTONUP);
    splitter.Resize({200, 400 + bar});
    CHECK(top.Bounds() == CRect(0, 0, 200, 100));
    CHECK(bottom.Bounds() == CRect(0, 100 + bar, 200, 400 + bar));
}
