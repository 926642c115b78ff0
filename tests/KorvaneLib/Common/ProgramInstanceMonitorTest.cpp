#include "KorvaneLib/Public/Common/instance/ProgramInstanceMonitor.h"

#include <string>

#include "tests/support/Test.h"

namespace {

enum EOthers { kGui = 1, kCmd = 2, kScheduledJob = 4 };
enum class ENewcomer { GuiSayingYes, GuiSayingNo, Cmd, ScheduledCmd };

// Both a starting program and the computer around it.
class CScene final : public IProgramInstance, public IProgramInstanceMonitorHelper {
public:
    CScene(ENewcomer newcomer, int others) : newcomer_(newcomer), others_(others) {}

    bool IsCommandLineInstance() const override { return newcomer_ >= ENewcomer::Cmd; }
    void InvokeEventCallback() override { others_ |= IsCommandLineInstance() ? kCmd : kGui; }
    void Close() override { steps += "close"; }
    void ShowOtherInstancesWarning() override { steps += "warn "; }
    bool AskToCloseOtherInstances() override {
        steps += "ask ";
        return newcomer_ == ENewcomer::GuiSayingYes;
    }

    void TerminateCmdInstance() override { steps += "end kr"; }
    void TerminateGuiInstance() override { steps += "end window"; }
    bool IsGuiPresent() override { return others_ & kGui; }
    bool IsCmdPresent() override { return others_ & kCmd; }
    bool IsTaskScheduleJobPresent() override { return others_ & kScheduledJob; }
    KernelHandle GetTaskScheduleMutex(EGlobalAccess) override {
        steps += "wait";
        return {};
    }

    std::string steps;

private:
    ENewcomer newcomer_;
    int others_;
};

std::string Start(ENewcomer newcomer, int others) {
    const auto scene = std::make_shared<CScene>(newcomer, others);
    const auto startedBy = newcomer == ENewcomer::ScheduledCmd ? EStartedBy::TaskSchedule : EStartedBy::User;
    CProgramInstanceMonitor{scene, startedBy, scene}.Run();
    return scene->steps;
}

}  // namespace

TEST_CASE("a newcomer runs, waits, asks or closes according to who is there") {
    using enum ENewcomer;
    const struct {
        ENewcomer newcomer;
        int others;
        std::string steps;
    } cases[] = {
        {GuiSayingNo, 0, ""},
        {GuiSayingYes, kGui, "warn close"},
        {GuiSayingYes, kGui | kCmd, "warn close"},
        {GuiSayingYes, kCmd | kScheduledJob, "ask end kr"},
        {GuiSayingNo, kCmd, "ask warn close"},
        {Cmd, 0, ""},
        {Cmd, kGui, "warn close"},
        {Cmd, kCmd | kScheduledJob, "warn close"},
        {ScheduledCmd, 0, "wait"},
        {ScheduledCmd, kCmd, "warn close"},
        {ScheduledCmd, kCmd | kScheduledJob, "wait"},
        {ScheduledCmd, kGui | kCmd | kScheduledJob, "warn close"},
    };
    for (const auto& c : cases) {
        CAPTURE(&c - cases);
        CHECK(Start(c.newcomer, c.others) == c.steps);
    }
}

TEST_CASE("a scheduled job without a program is an impossible state") {
    CHECK_THROWS_WITH(Start(ENewcomer::Cmd, kScheduledJob),
                      "Invalid parameters. (GuiPresent: 0, CmdPresent: 0, TSJobPresent: 1, CurrentWantsTS: 0");
}
