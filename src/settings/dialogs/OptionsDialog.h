// The Options dialog: the nine pages of OptionsPages.h on one property sheet
// with the caption message 128 "Property".
#pragma once

#include <string_view>

class Property;
class QWidget;

// Runs the sheet over `owner`; `currentLocation` is the tree's selection (the
// "Use selected" button of the Toppage page), may be empty. When the user
// confirms, the settings are saved (message 46 "Save data failed." when that
// fails, without an owner) and the result is 1; otherwise 2. Values of pages
// that the user left before cancelling stay in `property` (not saved).
int ShowOptionsDialog(Property* property, QWidget* owner, std::u16string_view currentLocation);
