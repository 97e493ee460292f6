/*
 * Builds the about text and shows it in a modal dialog. ShowAboutDialog runs the dialog, whose
 * OnInit fills a label and a text box. Both take the version from AboutVersionText, so the two
 * places cannot differ.
 */
#include "shell/AboutDialog.h"

#include <QPlainTextEdit>

#include "ui/ModalMessageBox.h"
#include "ui/QtStrings.h"
#include "ui_dialog103.h"

NERLO_FORM_TEMPLATE(103, Ui::Dialog103);

QString AboutVersionText() { return QStringLiteral("Nerlo version 1.13"); }

// The adjacent literals join into one string, and a line ends only where "\n" is written. A
// sentence split over two literals therefore needs its space at the end of the first. The leading
// "\n" ends the version line, and the next one leaves a blank line below it.
QString AboutText() {
  return AboutVersionText() +
         QStringLiteral(
             "\n"
             "A note keeper for a tree of text and encrypted notes.\n"
             "\n"
             "This program uses the following libraries. Their notices follow.\n"
             "\n"
             "libgcrypt (Blowfish block cipher, MD5 message digest)\n"
             "Copyright (C) 1998-2023 Free Software Foundation, Inc. and others.\n"
             "libgcrypt is free software, distributed under the GNU Lesser General Public "
             "License, version 2.1 or later.\n"
             "The MD5 code is derived from the RSA Data Security, Inc. MD5 Message-Digest "
             "Algorithm. Blowfish was designed by Bruce Schneier.\n"
             "\n"
             "Oniguruma (regular expressions, with its utility functions)\n"
             "Copyright (c) 2002-2021 K.Kosako. All rights reserved.\n"
             "Redistribution and use in source and binary forms, with or without modification, "
             "are permitted under the BSD 2-Clause License.\n"
             "\n"
             "Expat (XML parser)\n"
             "Copyright (c) 1998-2000 Thai Open Source Software Center Ltd and Clark Cooper; "
             "Copyright (c) 2001-2022 Expat maintainers.\n"
             "Permission is hereby granted, free of charge, to any person obtaining a copy of "
             "this software, under the MIT License.\n"
             "\n"
             "Qt (user interface toolkit)\n"
             "Copyright (C) The Qt Company Ltd. and other contributors.\n"
             "Used under the GNU Lesser General Public License, version 3.\n"
             "\n"
             "Credits\n"
             "Nerlo is written and kept by the Nerlo developers. Thanks to everyone who "
             "translated the message file and reported problems.\n");
}

void AboutDialog::OnInit(QDialog* dialog) {
  SetDialogItemText(dialog, kAboutVersionLabel, FromQ(AboutVersionText()));
  // Without a text box under this id the dialog still opens, with only the label set.
  if (auto* box = DialogItemAs<QPlainTextEdit>(dialog, kAboutTextBox)) {
    // Read-only stops typing but not setPlainText, so the order of these two calls does not
    // matter.
    box->setReadOnly(true);
    box->setPlainText(AboutText());
  }
}

void ShowAboutDialog(QWidget* owner) {
  AboutDialog dialog;
  (void)dialog.DoModal(kAboutDialogId, owner);
}
