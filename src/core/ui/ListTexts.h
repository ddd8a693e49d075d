#pragma once
// A list of a dialog that is filled again after every change shows its new texts in the items it
// already has: a row that stays keeps its item, so that a press that changed the selection (and
// with it the list) and the double click that follows it meet the same item.
#include <QStringList>

class QListWidget;

namespace nemrix {

// The list shows `texts`: the rows both have keep their items and take the new text where it
// differs; rows beyond `texts` go from the end, missing ones are added at the end. The current
// row stays where it was when the list still has it.
void ShowListTexts(QListWidget& list, const QStringList& texts);

}  // namespace nemrix
