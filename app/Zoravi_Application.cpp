#include "Zoravi_Application.h"

#include "Errors.h"
#include "Gui_Msg_Form.h"
#include "Main_Form_Texts.h"
#include "string_utils.h"

#include <QFont>
#include <QMetaObject>

#include <dlfcn.h>

namespace {

void ShowErrorBox(const std::string& text)
{
    Msg_Error(QString::fromStdString(text));
}

// The font library's own start (fontconfig's FcInit), looked up in the
// libraries that Qt brought: no link of our own, and nothing to do where Qt
// draws text without it.
using font_init_func = int (*)();

font_init_func FontInitFunction()
{
    return reinterpret_cast<font_init_func>(::dlsym(RTLD_DEFAULT, "FcInit"));
}

} // namespace

font_config_reader::font_config_reader()
{
    // The font library loads its configuration once, and safely when two
    // threads ask at once; Qt asks again when it first needs a font and then
    // finds it loaded.
    if (const font_init_func init = FontInitFunction())
        reader_ = std::make_unique<side_thread>([init] { init(); });
}

font_config_reader::~font_config_reader() { WaitForFonts(); }

void font_config_reader::WaitForFonts()
{
    if (reader_)
        reader_->Join();
}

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
