// Questions and notices from code that has no window of its own. The program
// installs a handler that shows a real message box on the GUI thread; tests
// install one that answers from a script. Without a handler every box
// answers as if its default button (the first one) was pressed.
#pragma once

#include <functional>
#include <string>
#include <string_view>

// Buttons and icons, as the platform's MessageBoxW flags.
constexpr unsigned MB_OK = 0x0;
constexpr unsigned MB_OKCANCEL = 0x1;
constexpr unsigned MB_YESNOCANCEL = 0x3;
constexpr unsigned MB_YESNO = 0x4;
// Named choices and Cancel (ui/ModalMessageBox.h, ModalChoiceBox); the
// answer is IDCHOICE1 + the index of the choice, or IDCANCEL.
constexpr unsigned MB_CHOICES = 0x7;
constexpr unsigned MB_ICONERROR = 0x10;
constexpr unsigned MB_ICONQUESTION = 0x20;
constexpr unsigned MB_ICONWARNING = 0x30;
constexpr unsigned MB_ICONINFORMATION = 0x40;
constexpr unsigned MB_DEFBUTTON2 = 0x100;
constexpr unsigned MB_DEFBUTTON3 = 0x200;

// The button pressed.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDYES = 6;
constexpr int IDNO = 7;
constexpr int IDCHOICE1 = 100;

using MessageBoxHandler =
    std::function<int(std::u16string_view text, std::u16string_view caption, unsigned type)>;

// Installs the handler (nullptr: the default answers) and returns the old one.
MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler);
// Shows a box through the handler; returns the button pressed.
int ShowMessageBox(std::u16string_view text, std::u16string_view caption, unsigned type);
