// A plain Qt program for the start-up benchmark: the main window's content
// built from stock widgets, as the fair floor of its first paint. A tool bar
// of six buttons with glyph and caption (Remove and Exit with drop-down
// menus), the seven-column list with its header, and a bottom row of the
// seven glyph buttons and the tutorial link; the same glyphs, titles, window
// size ("width height") and enabled states as the idle, empty main window.
// It reports its first paint on standard output and quits then.
#include "Main_Form_Texts.h"
#include "startup_bench_first_paint.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QSizePolicy>
#include <QStandardItemModel>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>

#include <initializer_list>

namespace {

QString Text(const char* text)
{
    return QString::fromUtf8(text);
}

QIcon Glyph(const char* name)
{
    return QIcon(QStringLiteral(":/glyphs/%1.svg").arg(QLatin1String(name)));
}

QWidget* Stretch()
{
    auto* stretch = new QWidget;
    stretch->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    return stretch;
}

QWidget* Gap(int width)
{
    auto* gap = new QWidget;
    gap->setFixedWidth(width);
    return gap;
}

// A tool-bar button with a drop-down menu beside it.
void AddMenu(QToolBar* bar, QAction* action, std::initializer_list<const char*> items)
{
    auto* menu = new QMenu(bar);
    for (const char* item : items)
        menu->addAction(Text(item));
    action->setMenu(menu);
    if (auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(action)))
        button->setPopupMode(QToolButton::MenuButtonPopup);
}

} // namespace

int main(int argc, char** argv)
{
    StartupMark("main");
    FirstPaintApplication<QApplication> app(argc, argv);
    StartupMark("application");
    const QSize size = RequestedWindowSize(argc, argv);
    using namespace main_texts;

    QMainWindow window;
    window.setWindowTitle(Text(kTitle));
    window.resize(size);

    QToolBar* tools = window.addToolBar(QString());
    tools->setMovable(false);
    tools->setIconSize(QSize(48, 48));
    tools->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    tools->addAction(Glyph("add"), Text(kActInputOpen.caption));
    QAction* remove = tools->addAction(Glyph("remove"), Text(kActInputDeleteSelected.caption));
    QAction* convert = tools->addAction(Glyph("convert"), Text(kActConvert.caption));
    QAction* stop = tools->addAction(Glyph("stop"), Text(kActStop.caption));
    tools->addWidget(Stretch());
    tools->addAction(Glyph("donate"), Text(kActBuyBeer.caption));
    QAction* exit = tools->addAction(Glyph("exit"), Text(kActExit.caption));
    AddMenu(tools, remove, {kMenuClearConverted, kMenuClearAll});
    AddMenu(tools, exit, {kActOptions.caption, kActAbout.caption});
    for (QAction* idle_off : {remove, convert, stop})
        idle_off->setEnabled(false);

    auto* model = new QStandardItemModel(0, 7, &window);
    model->setHorizontalHeaderLabels({Text(kColInputFile), Text(kColInputFolder), Text(kColLength),
                                      Text(kColVideoFormat), Text(kColAudioFormat), Text(kColStatus),
                                      Text(kColOutputName)});
    auto* list = new QTreeView;
    list->setModel(model);
    list->setRootIsDecorated(false);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->header()->setSectionResizeMode(QHeaderView::Stretch);
    // Empty, the list is disabled as the program's is.
    list->setEnabled(false);
    window.setCentralWidget(list);

    QToolBar* bottom = new QToolBar;
    window.addToolBar(Qt::BottomToolBarArea, bottom);
    bottom->setMovable(false);
    bottom->setIconSize(QSize(32, 32));
    bottom->setToolButtonStyle(Qt::ToolButtonIconOnly);
    const auto button = [bottom](const char* glyph, const main_texts::action_text& text, bool enabled) {
        QAction* action = bottom->addAction(Glyph(glyph), Text(text.caption));
        action->setToolTip(Text(text.hint));
        action->setEnabled(enabled);
        bottom->widgetForAction(action)->setFixedSize(60, 50);
    };
    button("move_up", kActMoveUp, false);
    button("move_down", kActMoveDown, false);
    bottom->addWidget(Gap(30));
    button("input_play", kActInputPlay, false);
    button("input_explore", kActInputExplore, false);
    button("input_adjust", kActInputAdjust, false);
    bottom->addWidget(Gap(30));
    button("output_play", kActOutputPlay, false);
    button("output_explore", kActOutputExplore, true);
    bottom->addWidget(Stretch());
    auto* link = new QLabel(Text(kTutorialLink));
    link->setTextFormat(Qt::PlainText);
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(13);
    font.setUnderline(true);
    link->setFont(font);
    QPalette palette = link->palette();
    palette.setColor(QPalette::WindowText, Qt::blue);
    link->setPalette(palette);
    // On a tool bar's button background it would take the button text colour.
    link->setForegroundRole(QPalette::WindowText);
    link->setCursor(Qt::PointingHandCursor);
    bottom->addWidget(link);

    StartupMark("built");
    app.Watch(&window);
    window.show();
    StartupMark("shown");
    return app.exec();
}
