#pragma once
// A control host for tests: it creates fake device controls that log every dispatch call (the
// control, its class, the dispatch id, the kind and the arguments) and answer from a script.
//
//     test::FakeActiveXHost host;
//     platform::ScopedActiveXHost scoped(host);
//     host.answer = [](test::FakeActiveXCall& call) -> QVariant {
//         if (call.dispId == 17) return 0x1F3;
//         return {};
//     };
//
// The script may throw platform::ActiveXError (the control raised an error) and may fill in the
// by-reference arguments of a call made through InvokeByRef (call.args is the caller's list).
#include <QVariant>
#include <QVariantList>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ActiveXHost.h"

namespace nemrix::test {

// One logged call. `control` numbers the controls in creation order from 0.
struct FakeActiveXRecord {
    int control = 0;
    std::string classId;
    int dispId = 0;
    platform::ActiveXCall kind = platform::ActiveXCall::Method;
    QVariantList args;  // as passed (by-reference arguments before the control filled them in)
    bool byRef = false;
};

// What the script sees of a call.
struct FakeActiveXCall {
    int control;
    const std::string& classId;
    int dispId;
    platform::ActiveXCall kind;
    QVariantList& args;
    bool byRef;
};

struct FakeActiveXLog {
    int created = 0;
    int destroyed = 0;
    std::vector<FakeActiveXRecord> calls;

    // The calls with that dispatch id (of every control).
    std::vector<FakeActiveXRecord> With(int dispId) const {
        std::vector<FakeActiveXRecord> found;
        for (const auto& call : calls) {
            if (call.dispId == dispId) found.push_back(call);
        }
        return found;
    }
    int Count(int dispId) const { return static_cast<int>(With(dispId).size()); }
    // The calls since the last Take.
    std::vector<FakeActiveXRecord> Take() {
        std::vector<FakeActiveXRecord> taken;
        taken.swap(calls);
        return taken;
    }
};

using FakeActiveXScript = std::function<QVariant(FakeActiveXCall& call)>;

class FakeActiveXControl final : public platform::ActiveXControl {
public:
    FakeActiveXControl(FakeActiveXLog& log, const FakeActiveXScript& script, std::string classId, int number)
        : log_(log), script_(script), classId_(std::move(classId)), number_(number) {
        ++log_.created;
    }
    ~FakeActiveXControl() override { ++log_.destroyed; }

    QVariant Invoke(int dispId, platform::ActiveXCall kind, const QVariantList& args) override {
        QVariantList copy(args);
        return Answer(dispId, kind, copy, false);
    }
    QVariant InvokeByRef(int dispId, platform::ActiveXCall kind, QVariantList& args) override {
        return Answer(dispId, kind, args, true);
    }

    int Number() const { return number_; }

private:
    QVariant Answer(int dispId, platform::ActiveXCall kind, QVariantList& args, bool byRef) {
        log_.calls.push_back({number_, classId_, dispId, kind, args, byRef});
        if (!script_) return {};
        FakeActiveXCall call{number_, classId_, dispId, kind, args, byRef};
        return script_(call);
    }

    FakeActiveXLog& log_;
    const FakeActiveXScript& script_;
    std::string classId_;
    int number_;
};

class FakeActiveXHost final : public platform::ActiveXHost {
public:
    std::unique_ptr<platform::ActiveXControl> CreateControl(const std::string& classId) override {
        classIds.push_back(classId);
        if (!canCreate) return nullptr;
        return std::make_unique<FakeActiveXControl>(log, answer, classId, log.created);
    }

    bool canCreate = true;
    FakeActiveXScript answer;
    std::vector<std::string> classIds;  // every request, also those refused
    FakeActiveXLog log;
};

}  // namespace nemrix::test
