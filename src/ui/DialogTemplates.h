// The one registry of dialog and property-page templates. A template builds
// a Qt Designer form (resources/dialogNNN.ui, pageNNN.ui) onto a window; it
// is registered under its id and built when the dialog or page opens.
// Dialog templates need a QDialog to build onto; page templates take any
// widget. A template that is not registered is an error, never a plain
// window.
#pragma once

#include <QObject>
#include <QWidget>
#include <functional>

// Builds a template's controls onto `window`; false when the window is not
// of the kind the form needs.
using FormTemplate = std::function<bool(QWidget* window)>;

// Registers the template `id`; a later registration replaces an earlier one.
// Returns true, so it can initialise a static.
bool RegisterFormTemplate(int id, FormTemplate setup);
[[nodiscard]] bool HasFormTemplate(int id);
// Builds template `id` onto `window`. False with ERROR_RESOURCE_NAME_NOT_FOUND
// when no template has that id or it cannot be built onto that window.
[[nodiscard]] bool BuildFormTemplate(int id, QWidget* window);

// Registers the uic-generated form class UiClass as template `id`. The form
// is built onto a window of the kind its setupUi takes (a QDialog for a
// dialog's form, any widget for a page's) and lives as long as the window.
template <class UiClass, class FormBase, class Window>
bool RegisterUicForm(int id, void (FormBase::*)(Window*)) {
  return RegisterFormTemplate(id, [](QWidget* window) {
    auto* target = qobject_cast<Window*>(window);
    if (!target) return false;
    auto* ui = new UiClass;
    ui->setupUi(target);
    QObject::connect(target, &QObject::destroyed, [ui] { delete ui; });
    return true;
  });
}
// In the file of the dialog or page: NERLO_FORM_TEMPLATE(103, Ui::Dialog103).
#define NERLO_FORM_TEMPLATE(id, UiClass) \
  static const bool nerloFormTemplate##id = RegisterUicForm<UiClass>(id, &UiClass::setupUi)
