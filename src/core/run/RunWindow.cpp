#include "core/run/RunWindow.h"

#include <QBuffer>
#include <algorithm>
#include <utility>

#include "core/board/BT_Makro.h"
#include "core/board/Schaltung.h"
#include "core/model/GrundBT.h"
#include "core/model/Iobt.h"
#include "core/model/RunSettingsChange.h"
#include "core/run/CompactRun.h"
#include "core/run/Netze.h"
#include "core/model/ValueScope.h"
#include "core/run/RunServices.h"
#include "core/stream/ObjectStream.h"

namespace nemrix {

namespace {

// Every component of the board and of the macros' boards inside it, in the order the run starts
// them.
void Collect(TPlatine& board, std::vector<TIOBauteil*>& components, int depth = 0) {
    if (depth > TPlatine::kMaxMacroNesting) return;
    for (const auto& object : board.Objects) {
        if (auto* component = dynamic_cast<TIOBauteil*>(object.get())) components.push_back(component);
    }
    for (const auto& object : board.Objects) {
        auto* macro = dynamic_cast<TMakro*>(object.get());
        if (macro != nullptr && macro->InnerBoard() != nullptr) Collect(*macro->InnerBoard(), components, depth + 1);
    }
}

std::function<bool(const TIOBauteil&)>& DialogUsesDeviceHook() {
    static std::function<bool(const TIOBauteil&)> hook;
    return hook;
}

}  // namespace

void SetDialogUsesDeviceHook(std::function<bool(const TIOBauteil& component)> hook) {
    DialogUsesDeviceHook() = std::move(hook);
}

TRunWindow::TRunWindow(TPlatine& root) : root_(root), outerWindowOpen_(RunWindowOpen()) {
    SetRunWindowOpen(true);
    std::vector<TIOBauteil*> components;
    Collect(root_, components);
    for (TIOBauteil* component : components) {
        if (IsHardwareComponent(*component)) hardware_.emplace(component, Record(*component));
    }
}

TRunWindow::~TRunWindow() { SetRunWindowOpen(outerWindowOpen_); }

QByteArray TRunWindow::Record(TIOBauteil& component) {
    const TValueScope<bool> settingsOnly(RecordingSettingsOnly, SetRecordingSettingsOnly, true);
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    {
        TWriter writer(&buffer, kStreamBufferSize);
        component.WriteToStream(&buffer, writer);
        writer.FlushBuffer();
    }
    return buffer.data();
}

void TRunWindow::Note(TIOBauteil& component) {
    if (std::find(noted_.begin(), noted_.end(), &component) == noted_.end()) noted_.push_back(&component);
}

void TRunWindow::Dialog(TIOBauteil& component, const std::function<void()>& dialog) {
    if (DialogUsesDeviceHook() && DialogUsesDeviceHook()(component)) {
        // Its device is free for the dialog, as at a stop; it starts again when the window closes.
        Note(component);
        try {
            const TRunRestart restart;
            component.SimStop();
        } catch (...) {
            stopErrors_.emplace_back(&component, std::current_exception());
        }
        dialog();
        return;
    }
    const QByteArray before = Record(component);
    dialog();
    const auto* change = dynamic_cast<const TRunSettingsChange*>(&component);
    const bool besideTheRecord = change != nullptr && change->ChangedBesideTheRecord();
    if (!besideTheRecord && Record(component) == before) return;
    // A run that ended while the dialog was open has stopped the component: its new settings are
    // stored, and the next run's start takes them.
    if (!RunOn()) return;
    Note(component);
    if (StartsAgainInTheRun(component)) return;
    // The run steps it with its new settings while the window stays open: what they mean takes
    // effect with them.
    if (std::find(applied_.begin(), applied_.end(), &component) == applied_.end()) applied_.push_back(&component);
    try {
        const TRunRestart restart;
        RestartComponent(component);
    } catch (...) {
        stopErrors_.emplace_back(&component, std::current_exception());
    }
}

bool TRunWindow::RunOn() const { return root_.Running && RunningFlag(); }

int TRunWindow::Finish(const TFailed& failed) {
    if (!RunOn()) {
        // The run's stop has stopped every component: nothing starts again.
        hardware_.clear();
        stopErrors_.clear();
        noted_.clear();
        applied_.clear();
        return 0;
    }
    std::vector<TIOBauteil*> components;
    Collect(root_, components);
    for (TIOBauteil* component : components) {
        const auto record = hardware_.find(component);
        if (record != hardware_.end() && Record(*component) != record->second) Note(*component);
    }
    hardware_.clear();
    int restarted = 0;
    for (auto& [component, error] : stopErrors_) {
        if (failed && std::find(components.begin(), components.end(), component) != components.end()) failed(*component, error);
    }
    stopErrors_.clear();
    {
        const TRunRestart restart;
        for (TIOBauteil* component : components) {
            if (std::find(noted_.begin(), noted_.end(), component) == noted_.end()) continue;
            ++restarted;
            if (std::find(applied_.begin(), applied_.end(), component) != applied_.end()) continue;
            try {
                RestartComponent(*component);
            } catch (...) {
                if (failed) failed(*component, std::current_exception());
            }
        }
        // Drivers' servers made by a start are switched on as at the run's start.
        if (restarted > 0) StartTcpServers();
    }
    // The compact step follows the components' new settings.
    if (restarted > 0) BuildCompactRun(root_);
    noted_.clear();
    applied_.clear();
    return restarted;
}

}  // namespace nemrix
