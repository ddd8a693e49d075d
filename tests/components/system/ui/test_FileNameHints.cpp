// The board's hover hint of the components that name a file shows the name as the system has it,
// also where the code page of the program's texts has no place for its characters.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMouseEvent>
#include <QWidget>
#include <functional>
#include <string>

#include "components/system/BT_DLL.h"
#include "components/system/BT_EXE.h"
#include "components/system/BT_FileReadLine.h"
#include "components/system/BT_Sampler.h"
#include "components/system/Bt_sound.h"
#include "components/system/RegisterSystem.h"
#include "core/board/BoardTestSupport.h"
#include "core/ui/BoardView.h"
#include "core/ui/Hintbox.h"

namespace nemrix::test {
namespace {

class TViewHintHooks : public TRecordingHooks {
public:
    TBoardView* view = nullptr;
    void ShowHint(TPlatine&, const std::string& text) override {
        if (view != nullptr) view->ShowHintText(text);
    }
};

struct FileNameHints : ::testing::Test {
    TViewHintHooks hooks;
    TPlatine board{&hooks};
    TBoardView view;
    QWidget window;
    THintBox box{&window};

    FileNameHints() {
        RegisterSystemComponents();
        board.Zoom = 127 / 16.0;  // two board units per pixel
        hooks.view = &view;
        window.resize(900, 700);
        view.resize(800, 600);
        view.SetBoard(&board);
        view.SetHintBox(&box);
        view.Editor().ComponentHints = true;
        view.show();
    }
    ~FileNameHints() override {
        view.SetHintBox(nullptr);
        view.SetBoard(nullptr);
    }

    // The pointer moves over the component's body, as the user moves the mouse.
    void HoverOver(const TIOBauteil& c) {
        const QPoint at((c.BodyRect.Left + c.BodyRect.Right) / 4, (c.BodyRect.Top + c.BodyRect.Bottom) / 4);
        QMouseEvent move(QEvent::MouseMove, QPointF(at), QPointF(view.viewport()->mapToGlobal(at)), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view.viewport(), &move);
    }
};

TEST_F(FileNameHints, TheHintNamesTheFileAsTheSystemHasIt) {
    struct Kind {
        const char* kind;
        std::function<TIOBauteil*(TPlatine&, const std::string&)> place;
        const char* name;  // the file's name (UTF-8) in a folder named beyond the code page too
    };
    const Kind kinds[] = {
        {"file access",
         [](TPlatine& b, const std::string& path) {
             auto* c = PlaceComponent<TBTFileReadLine>(b, 300, 300);
             c->FileName = path;
             return c;
         },
         "\xD0\x94\xD0\xBE\xD0\xBA\xD1\x83\xD0\xBC\xD0\xB5\xD0\xBD\xD1\x82\xD1\x8B.txt"},  // Документы
        {"user library",
         [](TPlatine& b, const std::string& path) {
             auto* c = PlaceComponent<TBTDLL>(b, 300, 300);
             c->DllPath = path;
             return c;
         },
         "\xC5\x81\xC3\xB3\x64\xC5\xBA.so"},  // Łódź
        {"program start",
         [](TPlatine& b, const std::string& path) {
             auto* c = PlaceComponent<TBTEXE>(b, 300, 300);
             c->File = path;
             return c;
         },
         "\xC5\x81\xC3\xB3\x64\xC5\xBA.sh"},
        {"sampler",
         [](TPlatine& b, const std::string& path) {
             auto* c = PlaceComponent<TBTSampler>(b, 300, 300);
             c->RecordToFile = true;
             c->SampleFileName = path;
             return c;
         },
         "\xD0\x94\xD0\xBE\xD0\xBA\xD1\x83\xD0\xBC\xD0\xB5\xD0\xBD\xD1\x82\xD1\x8B.smp"},
        {"sound",
         [](TPlatine& b, const std::string& path) {
             auto* c = PlaceComponent<TBTSound>(b, 300, 300);
             c->FileName = path;
             return c;
         },
         "\xC5\x81\xC3\xB3\x64\xC5\xBA.wav"},
    };
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.kind);
        const std::string folder = "/home/u/\xD0\x94\xD0\xBE\xD0\xBA\xD1\x83\xD0\xBC\xD0\xB5\xD0\xBD\xD1\x82\xD1\x8B/";
        TIOBauteil* component = k.place(board, folder + k.name);
        HoverOver(*component);
        ASSERT_FALSE(box.isHidden());
        EXPECT_TRUE(box.Lines().contains(QString::fromUtf8(k.name))) << box.Lines().join(QLatin1Char('|')).toStdString();
        EXPECT_FALSE(box.Lines().join(QString()).contains(QLatin1Char('?')));
        // The component's own hint text stays a text of the code page.
        EXPECT_NE(component->GetHintText().find('?'), std::string::npos);
        board.RemoveObject(component);
    }
}

}  // namespace
}  // namespace nemrix::test
