/*
 * Setting objects for fonts, colours and control flags, and a named collection that owns such
 * objects. The setters notify only on a real change, while the objects' Assign methods copy the
 * fields directly and notify once even if nothing differs. The collection is copied by class name:
 * KitSettingClassName reads an object's class, KitCreateSettingObject makes a new object of it,
 * and that object's Assign fills it. KitColorToString gives a colour's constant name or a
 * hexadecimal text.
 */
#include "uikit/KitCFCSettingObject.h"

#include <QString>

#include <cstdio>

#include "uikit/Kit3DCaption.h"
#include "uikit/KitBevel.h"
#include "uikit/KitBitmapEffectObject.h"
#include "uikit/KitFillObject.h"

namespace nemrix {

std::string KitColorToString(TColor color) {
    struct Named {
        TColor color;
        const char* name;
    };
    static const Named kNames[] = {
        {0x000000, "clBlack"}, {0x000080, "clMaroon"}, {0x008000, "clGreen"}, {0x008080, "clOlive"},
        {0x800000, "clNavy"}, {0x800080, "clPurple"}, {0x808000, "clTeal"}, {0x808080, "clGray"},
        {0xC0C0C0, "clSilver"}, {0x0000FF, "clRed"}, {0x00FF00, "clLime"}, {0x00FFFF, "clYellow"},
        {0xFF0000, "clBlue"}, {0xFF00FF, "clFuchsia"}, {0xFFFF00, "clAqua"}, {0xFFFFFF, "clWhite"},
        {clNone, "clNone"}, {clDefault, "clDefault"},
    };
    // The position is the system colour index, so 15 gives clBtnFace. Index 25 has no name; its
    // nullptr keeps the later names in place, and such a colour falls through to the number.
    static const char* const kSystem[] = {
        "clScrollBar", "clBackground", "clActiveCaption", "clInactiveCaption", "clMenu", "clWindow",
        "clWindowFrame", "clMenuText", "clWindowText", "clCaptionText", "clActiveBorder", "clInactiveBorder",
        "clAppWorkSpace", "clHighlight", "clHighlightText", "clBtnFace", "clBtnShadow", "clGrayText", "clBtnText",
        "clInactiveCaptionText", "clBtnHighlight", "cl3DDkShadow", "cl3DLight", "clInfoText", "clInfoBk", nullptr,
        "clHotLight", "clGradientActiveCaption", "clGradientInactiveCaption", "clMenuHighlight", "clMenuBar",
    };
    for (const Named& n : kNames)
        if (n.color == color) return n.name;
    if (KitIsSysColor(color)) {
        const uint32_t index = uint32_t(color) & 0xFF;
        if (index < std::size(kSystem) && kSystem[index] != nullptr) return kSystem[index];
    }
    char text[16];
    // Eight digits with leading zeros: 0x123456 gives $00123456, which takes ten bytes with the
    // terminating zero.
    std::snprintf(text, sizeof text, "$%.8X", unsigned(color));
    return text;
}

// ---- the setting classes

TFont::TFont(QObject* parent) : TKitObject(parent) {}

void TFont::SetFont(const QFont& value) {
    if (value == font_) return;
    font_ = value;
    NotifyChanged();
}

void TFont::SetColor(TColor value) {
    if (value == color_) return;
    color_ = value;
    NotifyChanged();
}

void TFont::Assign(const TKitObject* source) {
    const auto* other = dynamic_cast<const TFont*>(source);
    // The cast also fails for a null source; the base class then decides what happens.
    if (other == nullptr) {
        TKitObject::Assign(source);
        return;
    }
    font_ = other->font_;
    color_ = other->color_;
    NotifyChanged();
}

TKitColorObject::TKitColorObject(QObject* parent) : TKitObject(parent) {}

void TKitColorObject::SetColor(TColor value) {
    if (value == color_) return;
    color_ = value;
    NotifyChanged();
}

void TKitColorObject::Assign(const TKitObject* source) {
    const auto* other = dynamic_cast<const TKitColorObject*>(source);
    if (other == nullptr) {
        TKitObject::Assign(source);
        return;
    }
    color_ = other->color_;
    NotifyChanged();
}

TKitCtlSettings::TKitCtlSettings(QObject* parent) : TKitObject(parent) {}

void TKitCtlSettings::SetFlag(int index, bool value) {
    // Index 0 means transparent_; any other index means ctlXP_.
    bool& flag = index == 0 ? transparent_ : ctlXP_;
    if (value == flag) return;
    flag = value;
    NotifyChanged();
}

void TKitCtlSettings::Assign(const TKitObject* source) {
    const auto* other = dynamic_cast<const TKitCtlSettings*>(source);
    if (other == nullptr) {
        TKitObject::Assign(source);
        return;
    }
    transparent_ = other->transparent_;
    ctlXP_ = other->ctlXP_;
    NotifyChanged();
}

std::string TKitCtlSettings::GetDescription() const {
    return std::string("Transp.: ") + (transparent_ ? "True" : "False") + ", CtlXP: " + (ctlXP_ ? "True" : "False");
}

std::string KitSettingClassName(const TKitObject* object) {
    if (object == nullptr) return {};
    std::string name = object->metaObject()->className();
    // className() includes the namespace, so nemrix::TFont is cut after its last colon to TFont,
    // the form the creation table uses. A subclass without Q_OBJECT would report its base's name.
    const size_t colon = name.rfind(':');
    return colon == std::string::npos ? name : name.substr(colon + 1);
}

std::unique_ptr<TKitObject> KitCreateSettingObject(const std::string& className) {
    struct Entry {
        const char* name;
        std::function<std::unique_ptr<TKitObject>()> make;
    };
    // The match is exact, including case. A class that is not in this table is left out when
    // TKitCFCSettingObjects::Assign copies a collection.
    static const Entry kClasses[] = {
        {"TFont", [] { return std::make_unique<TFont>(); }},
        {"TKit3DCaption", [] { return std::make_unique<TKit3DCaption>(); }},
        {"TKitFxCaption", [] { return std::make_unique<TKitFxCaption>(); }},
        {"TKitBevel", [] { return std::make_unique<TKitBevel>(); }},
        {"TKitBitmapEffectObject", [] { return std::make_unique<TKitBitmapEffectObject>(); }},
        {"TKitFillObject", [] { return std::make_unique<TKitFillObject>(); }},
        {"TKitColorObject", [] { return std::make_unique<TKitColorObject>(); }},
        {"TKitCtlSettings", [] { return std::make_unique<TKitCtlSettings>(); }},
    };
    for (const Entry& e : kClasses)
        if (className == e.name) return e.make();
    return nullptr;
}

// ---- TKitCFCSettingObjects

int TKitCFCSettingObjects::AddSetting(std::unique_ptr<TKitObject> object, const std::string& name) {
    if (!object) return -1;
    std::string key = name;
    if (key.empty()) {
        const std::string base = KitSettingClassName(object.get());
        // Takes the lowest free number: with TFont0 and TFont1 present the next is TFont2, and
        // TFont0 is used again once it has been removed.
        for (int n = 0;; ++n) {
            key = base + std::to_string(n);
            if (Find(key) == nullptr) break;
        }
    }
    // A name given by the caller is not compared with the present ones; of two equal names Find
    // returns the earlier entry.
    entries_.emplace_back(key, std::move(object));
    return int(entries_.size()) - 1;
}

void TKitCFCSettingObjects::RemoveSetting(const TKitObject* object) {
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        if (it->second.get() == object) {
            // Erasing destroys the object, so the caller's pointer is invalid afterwards, and
            // later entries move down by one index. An unknown pointer changes nothing.
            entries_.erase(it);
            return;
        }
    }
}

// Destroys the entries from the last to the first; pointers obtained from Find become invalid.
void TKitCFCSettingObjects::ClearSettings() {
    while (!entries_.empty()) entries_.pop_back();
}

void TKitCFCSettingObjects::Assign(const TKitCFCSettingObjects& source) {
    // Without this test ClearSettings would empty the source before it is read.
    if (&source == this) return;
    ClearSettings();
    for (const auto& [name, object] : source.entries_) {
        std::unique_ptr<TKitObject> copy = KitCreateSettingObject(KitSettingClassName(object.get()));
        if (!copy) continue;
        copy->Assign(object.get());
        AddSetting(std::move(copy), name);
    }
}

// The bytes are taken as Latin-1, one character each, so case is also ignored for the accented
// letters of that set. The collection keeps ownership of the returned object.
TKitObject* TKitCFCSettingObjects::Find(const std::string& name) const {
    for (const auto& [n, object] : entries_)
        if (QString::fromLatin1(n.c_str()).compare(QString::fromLatin1(name.c_str()), Qt::CaseInsensitive) == 0)
            return object.get();
    return nullptr;
}

}  // namespace nemrix
