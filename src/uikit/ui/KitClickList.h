#pragma once
// TKitClickList: a list whose click is the user's pick of an entry, made with the mouse or with the
// keyboard. A click on an entry raises OnClick, and so does every key that moves the current entry
// (the arrows, Page Up and Down, Home, End, a typed initial); an entry chosen in code raises nothing.
#include <QListWidget>
#include <functional>

namespace nemrix {

class TKitClickList : public QListWidget {
    Q_OBJECT
public:
    explicit TKitClickList(QWidget* parent = nullptr);

    std::function<void()> OnClick;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace nemrix
