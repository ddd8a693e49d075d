/*
 * Passes the parent on to QLabel and leaves the label's own flag at its default.
 */
#include "frontpanel/instruments/ui/Logikanalyser_Label.h"

namespace nemrix {

TLabel_D::TLabel_D(QWidget* parent) : QLabel(parent) {}

}  // namespace nemrix
