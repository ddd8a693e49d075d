#pragma once
// The program-wide colour picker. It keeps the user's sixteen custom colours in
// ProgramFolder + "Settings/Colors.dat", a text file of lines "ColorA=BBGGRR" … "ColorP=BBGGRR"
// (the colour as six upper-case hexadecimal digits of its $00BBGGRR value, CR LF after each line).
#include <QColor>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>

class QWidget;

namespace nemrix {

// A colour as the program stores it: $00BBGGRR; negative values are system colours.
using TColorValue = int32_t;
using TCustomColors = std::array<TColorValue, 16>;

constexpr TColorValue kNoCustomColor = 0xFFFFFF;  // an empty custom-colour cell shows white

QColor ColorValueToQColor(TColorValue colour);
TColorValue QColorToColorValue(const QColor& colour);

// "Settings/Colors.dat" to read: the user's copy when the program folder is not writable and that
// copy exists, otherwise the program folder's (SettingsLocation()).
QString CustomColorsPath();
// "Settings/Colors.dat" to write, its folder created: the user's copy when the program folder is not
// writable, otherwise the program folder's.
QString CustomColorsSavePath();

// Reads the custom colours; every colour the file does not give validly is kNoCustomColor.
// False when the file does not exist or cannot be read (all colours kNoCustomColor then).
bool LoadCustomColors(const QString& path, TCustomColors& colours);
// Writes all sixteen colours through a temporary file; creates the folder when needed.
bool SaveCustomColors(const QString& path, const TCustomColors& colours);
// The file's bytes for the colours.
QByteArray CustomColorsText(const TCustomColors& colours);

// The colour dialog: started from the colour with the custom colours; true on OK with the chosen
// colour and the custom colours as the user left them. Tests install their own.
using TColorDialogRunner = std::function<bool(TColorValue& colour, TCustomColors& custom, QWidget* parent)>;
void SetColorDialogRunner(TColorDialogRunner runner);  // an empty runner restores the platform dialog
bool RunPlatformColorDialog(TColorValue& colour, TCustomColors& custom, QWidget* parent);

// Opens the colour dialog preset to the colour, with the custom colours of the file (none when it
// is absent). OK: saves the custom colours to the file and returns the chosen colour. Cancel:
// returns the given colour and leaves the file alone.
TColorValue PickColor(TColorValue colour, QWidget* parent = nullptr);
// The same with the colours file named by the caller.
TColorValue PickColor(TColorValue colour, const QString& colorsFile, QWidget* parent);

}  // namespace nemrix
