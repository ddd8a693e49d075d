#pragma once
// Probes for the wires of a component whose pins a window of the run changes: one drives every
// input of the component through a wire of its own, one reads every output; the component's pins
// in a list that shows whether any pin was made anew; the OK of a window that is no row dialog.
#include <QPoint>
#include <QPushButton>
#include <QString>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <string>
#include <vector>

#include "core/board/Schaltung.h"
#include "core/model/BauteilPin.h"
#include "core/model/GrundBT.h"

namespace nemrix::test {

// Drives every output at its level.
class TPinDriveProbe : public TGrundBT {
    NEMRIX_CLASS(TPinDriveProbe, TGrundBT)

public:
    TPinDriveProbe() {
        TypeTag = "PDRV";
        SetInputCount(0);
        SetOutputCount(1);
    }
    std::string GetTypeName() const override { return "Quelle"; }
    void Calculate() override {
        for (int k = 0; k < static_cast<int>(Outputs.size()); ++k) SetOutputValue(k, Level);
    }
    long double Level = 5.0L;
};

// Reads every input in every step: what it read last, and how often it read a removed pin's mark.
class TPinReadProbe : public TGrundBT {
    NEMRIX_CLASS(TPinReadProbe, TGrundBT)

public:
    TPinReadProbe() {
        TypeTag = "PRD";
        SetInputCount(1);
        SetOutputCount(0);
    }
    std::string GetTypeName() const override { return "Leser"; }
    void Calculate() override {
        ++Steps;
        Last.resize(Inputs.size());
        for (int k = 0; k < static_cast<int>(Inputs.size()); ++k) {
            const long double v = GetInputValue(k);
            if (v == TRemovedPins::kMark) ++MarkReads;
            Last[static_cast<std::size_t>(k)] = v;
        }
    }
    std::vector<long double> Last;
    int MarkReads = 0;
    int64_t Steps = 0;  // the steps it was calculated in (the board's count restarts every second)
};

// The pins of a component, inputs then outputs (removed pins are kept aside, so no new pin takes
// the place of one removed).
inline std::vector<const TBauteilPin*> PinsOf(const TIOBauteil& component) {
    std::vector<const TBauteilPin*> pins;
    for (const auto& pin : component.Inputs) pins.push_back(pin.get());
    pins.push_back(nullptr);
    for (const auto& pin : component.Outputs) pins.push_back(pin.get());
    return pins;
}

// The component at (x, y) with the drive probe as many outputs as it has inputs, on its left, and the
// read probe as many inputs as it has outputs, on its right, each pin on a wire of its own.
inline void WireUp(TPlatine& board, TPinDriveProbe& drive, TIOBauteil& component, TPinReadProbe& read, int x, int y) {
    drive.SetOutputCount(static_cast<int>(component.Inputs.size()));
    read.SetInputCount(static_cast<int>(component.Outputs.size()));
    component.MoveBy(x - component.X, y - component.Y);
    TRect body;
    component.GetOuterRect(body);
    TRect left;
    drive.GetOuterRect(left);
    drive.MoveBy(body.Left - 1500 - left.Right, y - drive.Y);
    TRect right;
    read.GetOuterRect(right);
    read.MoveBy(body.Right + 1500 - right.Left, y - read.Y);
    for (std::size_t k = 0; k < component.Inputs.size(); ++k) {
        const TBauteilPin& output = *drive.Outputs[k];
        const TBauteilPin& input = *component.Inputs[k];
        board.CreateSegment(QPoint(output.StubX, output.StubY), QPoint(input.StubX, input.StubY));
    }
    for (std::size_t k = 0; k < component.Outputs.size(); ++k) {
        const TBauteilPin& output = *component.Outputs[k];
        const TBauteilPin& input = *read.Inputs[k];
        board.CreateSegment(QPoint(output.StubX, output.StubY), QPoint(input.StubX, input.StubY));
    }
}

// The OK of a window that is no row dialog: a message box's or that of a dialog of its own.
inline bool ConfirmAny(QWidget* modal) {
    for (QPushButton* button : modal->findChildren<QPushButton*>()) {
        if (button->isVisible() && button->text().remove(QLatin1Char('&')) == QLatin1String("OK")) {
            QTimer::singleShot(0, button, [button] { QTest::mouseClick(button, Qt::LeftButton); });
            return true;
        }
    }
    return false;
}

}  // namespace nemrix::test
