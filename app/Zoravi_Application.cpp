/*
 * Sets up the application object: the constructor names the program, sets the font family while
 * keeping the desktop's size, sets the keyboard input interval from the type-ahead constant, and
 * routes the foundation's error reports to the error box. notify sends every event delivery
 * through Notify_Guarded, so an exception that a handler throws is shown in that box, the delivery
 * returns false and the event loop goes on.
 */
#include "Zoravi_Application.h"

#include "Errors.h"
#include "Gui_Msg_Form.h"
#include "Gui_Type_Ahead.h"
#include "Main_Form_Texts.h"
#include "string_utils.h"

#include <QFont>
#include <QMetaObject>
#include <QStyleHints>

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

void Apply_Program_Key_Interval(QGuiApplication& app)
{
    app.styleHints()->setKeyboardInputInterval(static_cast<int>(kv_type_ahead_interval_ms));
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
        // A null receiver is reported under an empty class name.
        const char* name = receiver ? receiver->metaObject()->className() : "";
        ReportException(true, name, "", "");
        return false;
    }
}

ZoraviApplication::ZoraviApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    setApplicationName(QString::fromUtf8(main_texts::kProductName));
    Apply_Program_Font(*this);
    Apply_Program_Key_Interval(*this);
    InstallErrorBox();
}

bool ZoraviApplication::notify(QObject* receiver, QEvent* event)
{
    return Notify_Guarded(receiver, [&] { return QApplication::notify(receiver, event); });
}
