#pragma once
// The setting objects a face controller hands to controls by state: fonts, captions, bevels,
// effects, fills, a colour and the transparency and theme switches, kept by name.
#include <QFont>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "uikit/KitColors.h"
#include "uikit/KitObject.h"

namespace nemrix {

// The colour name of the platform's colour-to-text conversion ("clBtnFace", "clRed"), else
// "$00BBGGRR".
std::string KitColorToString(TColor color);

// A font as a setting: the font and its colour.
class TFont : public TKitObject {
    Q_OBJECT
public:
    explicit TFont(QObject* parent = nullptr);
    const QFont& Font() const { return font_; }
    void SetFont(const QFont& value);
    TColor Color() const { return color_; }
    void SetColor(TColor value);
    void Assign(const TKitObject* source) override;

private:
    QFont font_;
    TColor color_ = clWindowText;
};

class TKitColorObject : public TKitObject {
    Q_OBJECT
public:
    explicit TKitColorObject(QObject* parent = nullptr);
    TColor Color() const { return color_; }
    void SetColor(TColor value);
    void Assign(const TKitObject* source) override;
    std::string GetDescription() const override { return KitColorToString(color_); }

private:
    TColor color_ = clBtnFace;
};

class TKitCtlSettings : public TKitObject {
    Q_OBJECT
public:
    explicit TKitCtlSettings(QObject* parent = nullptr);
    // 0 Transparent, 1 CtlXP.
    bool GetFlag(int index) const { return index == 0 ? transparent_ : ctlXP_; }
    void SetFlag(int index, bool value);
    bool Transparent() const { return transparent_; }
    bool CtlXP() const { return ctlXP_; }
    void Assign(const TKitObject* source) override;
    // "Transp.: False, CtlXP: True".
    std::string GetDescription() const override;

private:
    bool transparent_ = false;
    bool ctlXP_ = true;
};

// The class name of a setting object without namespace ("TFont", "TKitBevel").
std::string KitSettingClassName(const TKitObject* object);
// A new setting object of a class the face settings know; none for any other name.
std::unique_ptr<TKitObject> KitCreateSettingObject(const std::string& className);

class TKitCFCSettingObjects {
public:
    TKitCFCSettingObjects() = default;
    ~TKitCFCSettingObjects() { ClearSettings(); }
    TKitCFCSettingObjects(const TKitCFCSettingObjects&) = delete;
    TKitCFCSettingObjects& operator=(const TKitCFCSettingObjects&) = delete;

    // Takes the object under the name (an empty name: the class name and the first free number
    // from 0); answers its index, -1 without an object.
    int AddSetting(std::unique_ptr<TKitObject> object, const std::string& name = std::string());
    void RemoveSetting(const TKitObject* object);
    void ClearSettings();
    // Copies the objects: new ones of the same classes with the same values and names.
    void Assign(const TKitCFCSettingObjects& source);

    int Count() const { return int(entries_.size()); }
    const std::string& Name(int index) const { return entries_[size_t(index)].first; }
    TKitObject* Object(int index) const { return entries_[size_t(index)].second.get(); }
    // The object of that name (case ignored, as names compare); none when missing.
    TKitObject* Find(const std::string& name) const;

private:
    std::vector<std::pair<std::string, std::unique_ptr<TKitObject>>> entries_;
};

}  // namespace nemrix
