// The "Filter settings" property sheet (message 88) over one virtual folder
// definition: the source page and the filter page, opening on the second.
// The sheet changes the definition's chain in place as the user works, so
// callers hand it a fresh definition or a copy and throw that away when the
// sheet was not accepted.
#pragma once

class PasswordManager;
class QWidget;
struct VFDefinition;

// 1 when the user confirmed, 2 when cancelled; also 2, without a sheet, when
// the definition has no source or no collector.
int RunFilterSettingsSheet(VFDefinition& definition, PasswordManager* passwordManager,
                           QWidget* parent);
