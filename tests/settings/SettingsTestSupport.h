// What the settings tests share: the names of every value that saving the
// settings writes. Not among them: "FingerPrint" (written only while one is
// set), "PropertyDir" (only when not empty) and "WrapText" (saved on its own).
#pragma once

inline constexpr const char16_t* kSavedValueNames[] = {
    u"TopDir",
    u"PassTimeOut",
    u"SelectViewFontName",
    u"DetailsViewFontName",
    u"SelectViewFontSize",
    u"DetailsViewFontSize",
    u"SelectViewFontQuality",
    u"DetailsViewFontQuality",
    u"DateFormat1",
    u"DateFormat2",
    u"KeepCaret",
    u"AutoSelectMode",
    u"SingleClickMode",
    u"AppButton1",
    u"AppButton2",
    u"AppButton3",
    u"AppButton4",
    u"AppButton5",
    u"SipSizeDelta",
    u"Tabstop",
    u"UseTwoPane",
    u"SwitchWindowTitle",
    u"KeepTitle",
    u"DisableExtraActionButton",
    u"OpenReadOnly",
    u"DefaultNote",
    u"DisableSaveDlg",
    u"UseSoftwareAssoc",
    u"ExtApp1",
    u"ExtApp2",
    u"UseSafeFileName",
};
