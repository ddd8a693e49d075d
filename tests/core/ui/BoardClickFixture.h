#pragma once
// A started program whose board is used the way a user uses it: components pasted as the palette
// brings them, double clicks and the component menu's items through the board view's viewport.

#include <QApplication>
#include <QMenu>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "core/board/BT_Makro.h"
#include "core/model/ClassRegistry.h"
#include "core/ui/BoardView.h"
#include "core/ui/MainFormFixture.h"
#include "hardware/framework/Io_ports.h"

namespace nemrix::test {

// Every class the program registers that a user can place (components, and each driver in a
// hardware component, whose dialog is the driver's settings).
inline std::vector<std::string> PlaceableClasses() {
    std::vector<std::string> names;
    for (const TClassInfo* cls : ClassRegistry().Classes()) {
        if (!cls->CanCreate()) continue;
        if (cls->InheritsFrom(TIOInterface::ClassInfo()) ||
            (cls->InheritsFrom(TIOBauteil::ClassInfo()) && !cls->InheritsFrom(TMakro::ClassInfo()))) {
            names.push_back(cls->Name());
        }
    }
    return names;
}

class BoardClickTest : public MainFormTest {
protected:
    QWidget* Port() { return form->BoardView().viewport(); }

    // A component of the class as the palette brings it, in the middle of the view.
    TIOBauteil* PasteByName(const std::string& name) {
        const QPoint middle = Board().DeviceToBoard(QPoint(Port()->width() / 2, Port()->height() / 2));
        TPlatine source;
        std::unique_ptr<TBauteil> object = CreateComponentByName(name);
        if (object == nullptr) return nullptr;
        object->MoveBy(middle.x() - object->X, middle.y() - object->Y);
        source.AppendObject(std::move(object));
        const std::size_t before = Board().Objects.size();
        ReadBlockFromMemory(Board(), WriteBlockToMemory(source));
        if (Board().Objects.size() != before + 1) return nullptr;
        Board().SelectAll(false);
        return dynamic_cast<TIOBauteil*>(Board().Objects.back().get());
    }

    QPoint BodyCentre(const TIOBauteil& c) {
        return Board().BoardToDevice(
            QPoint((c.BodyRect.Left + c.BodyRect.Right) / 2, (c.BodyRect.Top + c.BodyRect.Bottom) / 2));
    }

    // A double click as the board gets it: press and release, then the second press (the double
    // click) and its release.
    void DoubleClick(const TIOBauteil& c) {
        const QPoint at = BodyCentre(c);
        QTest::mouseClick(Port(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(Port(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(Port(), Qt::LeftButton, {}, at);
        QApplication::processEvents();
    }

    // A right click on the component, then a click on the component menu's item.
    void MenuCommand(const TIOBauteil& c, const char* item) {
        const QPoint at = BodyCentre(c);
        QTest::mouseClick(Port(), Qt::RightButton, {}, at);
        QMenu* menu = form->ComponentMenu();
        ASSERT_NE(menu, nullptr);
        ASSERT_TRUE(SpinUntil([&] { return menu->isVisible(); }, 30000));
        QAction* action = form->Action(QLatin1String(item));
        ASSERT_NE(action, nullptr);
        ASSERT_TRUE(action->isVisible()) << item;
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
        QApplication::processEvents();
        if (menu->isVisible()) menu->close();
    }

    void Remove(TIOBauteil* c) {
        Board().SelectAll(false);
        Board().RemoveObject(c);
    }
};

}  // namespace nemrix::test
