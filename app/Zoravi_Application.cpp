#include "Zoravi_Application.h"

#include "Errors.h"
#include "Gui_Msg_Form.h"
#include "Main_Form_Texts.h"
#include "string_utils.h"

#include <QFont>
#include <QMetaObject>

namespace {

void ShowErrorBox(const std::string& text)
{
    Msg_Error(QString::fromStdString(text));
}

} // namespace

void Apply_Program_Font(QApplication& app)
{
    QFont font = app.font();
    font.setFamilies({QStringLiteral("Arial")});
    app.setFont(font);
}

void InstallErrorBox()
{
    SetErrorBoxHandler(ShowErrorBox);
}

bool Notify_Guarded(QObject* receiver, const std::function<bool()>& deliver)
{
    try {
        return deliver();
    } catch (...) {
        const char* name = receiver ? receiver->metaObject()->className() : "";
        ReportException(true, name, "", "");
        return false;
    }
}

ZoraviApplication::ZoraviApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    setApplicationName(QString::fromUtf8(main_texts::kProductName));
    Apply_Program_Font(*this);
    InstallErrorBox();
}

bool ZoraviApplication::notify(QObject* receiver, QEvent* event)
{
    return Notify_Guarded(receiver, [&] { return QApplication::notify(receiver, event); });
}
