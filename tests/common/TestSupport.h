#pragma once
// Small helpers shared by all test executables.
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QFile>
#include <QPointer>
#include <QRegularExpression>
#include <exception>
#include <functional>
#include <string>
#include <vector>

#include "core/text/Translator.h"
#include "uikit/KitStartup.h"

namespace nemrix::test {

// Runs the event loop until pred() holds or the time is up; returns pred(). The time only ends a
// wait that fails: a loaded machine takes long for what a quiet one does at once, so the default is
// generous.
inline bool SpinUntil(const std::function<bool()>& pred, int timeoutMs = 30000) {
    QDeadlineTimer deadline(timeoutMs);
    while (!pred()) {
        if (deadline.hasExpired()) return pred();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// Counts the events of one type that reach an object while the counter lives, e.g. how often a
// window was hidden.
class EventCounter : public QObject {
public:
    EventCounter(QObject* watched, QEvent::Type type) : watched_(watched), type_(type) {
        watched->installEventFilter(this);
    }
    ~EventCounter() override {
        if (watched_) watched_->removeEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == type_) ++count;
        return false;
    }
    int count = 0;

private:
    QPointer<QObject> watched_;
    QEvent::Type type_;
};

// The pages of a PDF file the printers of the tests wrote (-1 when it cannot be read).
inline int PdfPages(const QString& file) {
    QFile pdf(file);
    if (!pdf.open(QIODevice::ReadOnly)) return -1;
    const QString text = QString::fromLatin1(pdf.readAll());
    return static_cast<int>(text.count(QRegularExpression(QStringLiteral("/Type\\s*/Page[^s]"))));
}

// Sets the program's language for one scope (building the text table when there is none) and
// restores the language that was set before. Without an index it only restores.
class ScopedLanguage {
public:
    ScopedLanguage() : saved_(LanguageIndex()) {}
    explicit ScopedLanguage(int index) : saved_(LanguageIndex()) {
        if (!TranslationTableExists()) BuildTranslationTable();
        SetLanguageIndex(index);
    }
    ~ScopedLanguage() { SetLanguageIndex(saved_); }
    ScopedLanguage(const ScopedLanguage&) = delete;
    ScopedLanguage& operator=(const ScopedLanguage&) = delete;

private:
    int saved_;
};

// Records the texts of the errors the program reports through its application report (the message
// box of a key's or a timer's action) for one scope.
class ScopedErrorReports {
public:
    ScopedErrorReports() {
        SetApplicationExceptionHandler([this](std::exception_ptr error) {
            try {
                std::rethrow_exception(error);
            } catch (const std::exception& e) {
                Texts.push_back(e.what());
            } catch (...) {
                Texts.push_back("?");
            }
        });
    }
    ~ScopedErrorReports() { SetApplicationExceptionHandler(nullptr); }
    ScopedErrorReports(const ScopedErrorReports&) = delete;
    ScopedErrorReports& operator=(const ScopedErrorReports&) = delete;

    std::vector<std::string> Texts;
};

}  // namespace nemrix::test
