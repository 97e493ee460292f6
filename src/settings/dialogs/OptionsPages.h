// The nine pages of the Options dialog, in the sheet's order. Each copies
// its settings into the controls when first shown (OnInit) and checks and
// copies them back into Property when the user leaves the page or confirms
// the sheet (OnApply); a refusal leaves the focus on the offending control.
#pragma once

#include "settings/dialogs/AppButtonPage.h"
#include "settings/dialogs/DatePage.h"
#include "settings/dialogs/ExtAppPage.h"
#include "settings/dialogs/FontPage.h"
#include "settings/dialogs/MemoPage.h"
#include "settings/dialogs/MemoViewPage.h"
#include "settings/dialogs/SecurityPage.h"
#include "settings/dialogs/SipPage.h"
#include "settings/dialogs/TopPage.h"
