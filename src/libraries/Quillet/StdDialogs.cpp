#include "libraries/Quillet/StdDialogs.h"

#include "Application.h"
#include "gui/Dialogs.h"

void StdDialogs::ShowAbout(QWidget* owner, const QString& comment, const QString& dedication) {
    Dialogs::backend().about(owner,
                             {Application::title(), Application::version(), comment, dedication});
}
