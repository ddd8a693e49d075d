#pragma once
// Helpers for the element tests: a property-dialog presenter run by the test, and rows found by
// caption.
#include <functional>
#include <string>

#include "core/model/Props.h"

namespace nemrix::elemtest {

class ScopedPresenter : public TPropDialogPresenter {
public:
    explicit ScopedPresenter(std::function<int(TPropDialog&)> run)
        : run_(std::move(run)), previous_(PropDialogPresenter()) {
        SetPropDialogPresenter(this);
    }
    ~ScopedPresenter() override { SetPropDialogPresenter(previous_); }
    int Execute(TPropDialog& dialog) override { return run_(dialog); }

private:
    std::function<int(TPropDialog&)> run_;
    TPropDialogPresenter* previous_;
};

// The first row of that caption and kind, or nullptr.
template <class TRow>
TRow* FindRow(TPropDialog& dialog, const std::string& caption) {
    for (TProp* row : dialog.Page().Rows()) {
        if (row->Caption() == caption) {
            if (auto* typed = dynamic_cast<TRow*>(row)) return typed;
        }
    }
    return nullptr;
}

}  // namespace nemrix::elemtest
