#pragma once
// The program's help: HTML pages opened at a help context number. The help of a help file
// "<folder>/<Name>.CHM" is the folder "<folder>/<Name>/" with one page per context
// ("<context>.html") and "index.html"; without that folder there is no help and nothing opens.
#include <QString>

namespace nemrix::platform {

class HelpService {
public:
    virtual ~HelpService() = default;
    // Shows the given context of the help file; does nothing when that help is not installed.
    virtual void ShowContext(const QString& helpFile, int context) = 0;
    // Whether the help file has a page to show for the context.
    virtual bool Available(const QString& helpFile, int context) const {
        (void)helpFile;
        (void)context;
        return true;
    }
};

// The page that shows the context: the context's own page, else the contents page, else empty.
QString ResolveHelpPage(const QString& helpFile, int context);

// Opens the resolved page in the desktop's browser.
class SystemHelpService final : public HelpService {
public:
    void ShowContext(const QString& helpFile, int context) override;
    // Its pages are installed (ResolveHelpPage finds one).
    bool Available(const QString& helpFile, int context) const override;
};

// The help service in force (the system's unless a test installed another).
HelpService& GetHelpService();
// Installs a service; nullptr restores the system's. The caller keeps ownership.
void SetHelpService(HelpService* service);

class ScopedHelpService {
public:
    explicit ScopedHelpService(HelpService& service) { SetHelpService(&service); }
    ~ScopedHelpService() { SetHelpService(nullptr); }
    ScopedHelpService(const ScopedHelpService&) = delete;
    ScopedHelpService& operator=(const ScopedHelpService&) = delete;
};

}  // namespace nemrix::platform
