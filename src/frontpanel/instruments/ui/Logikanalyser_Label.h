#pragma once
// TLabel_D: the logic analyser's channel-name label, a plain label with one flag of its own.
#include <QLabel>

namespace nemrix {

class TLabel_D : public QLabel {
public:
    explicit TLabel_D(QWidget* parent = nullptr);

    bool FontChange = true;  // the analyser sets it false on its labels
};

}  // namespace nemrix
