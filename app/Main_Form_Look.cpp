// The main window's look: the themed tool bar, the list, the progress panel
// and the bottom panel with their buttons, in the colours of scheme 1.
#include "Main_Form.h"

#include "Gui_Controls_Helpers.h"
#include "Gui_Controls_Pickers.h"
#include "Gui_Controls_Theme.h"
#include "Gui_Progress_Bar.h"
#include "Gui_Themed_Button.h"
#include "Gui_Themed_Panel.h"
#include "Main_Form_Layout.h"
#include "Main_Form_Texts.h"

#include <QAction>
#include <QBoxLayout>
#include <QCheckBox>
#include <QGridLayout>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>

#include <functional>
#include <iterator>
#include <memory>

namespace {

// Sizes of the designed window.
constexpr int kToolbarHeight = 125;
constexpr int kToolbarMargin = 10;
constexpr QSize kToolbarButton{110, 105};
constexpr int kToolbarGlyph = 48;
constexpr QSize kBottomButton{60, 50};
constexpr int kBottomGlyph = 32;
constexpr int kBottomButtonTop = 8;
constexpr int kBottomSpacing = 5;
constexpr int kBottomGroupGap = 30;
constexpr int kBottomRightMargin = 16;
constexpr int kRowIcon = 16;
constexpr int kProgressHeight = 129;
constexpr int kProgressBarHeight = 22;
constexpr int kProgressLabelHeight = 20;
constexpr QSize kHideButton{125, 25};
// The value labels stand this far right of the widest caption.
constexpr int kCaptionGap = 20;
// The tutorial link: Arial, 13 pixels, blue (toolkit colour value).
constexpr int kLinkPixelSize = 13;
constexpr kv_color kLinkColor = 0xFFFF0000;

QString Text(const char* text)
{
    return QString::fromUtf8(text);
}

// A picture of resources/glyphs drawn at its design size.
QImage Glyph(const char* name, int size)
{
    return Svg_Image(QStringLiteral(":/glyphs/%1.svg").arg(QLatin1String(name)), QSize(size, size));
}

// A glyph drawn when its button first paints.
std::function<QImage()> LazyGlyph(const char* name, int size)
{
    return [name, size] { return Glyph(name, size); };
}

// A tool-bar button: glyph above the caption of its action, which it
// follows and triggers.
kv_themed_button* ToolbarButton(QWidget* panel, QAction* action, std::function<QImage()> glyph,
                                kv_button_kind kind = kv_button_push)
{
    auto* button = new kv_themed_button(panel);
    button->setFixedSize(kToolbarButton);
    button->SetKind(kind);
    button->SetGlyph(std::move(glyph));
    button->setAction(action);
    return button;
}

// A bottom button: the glyph alone. It follows its action's enabled state
// and hint, but not its caption.
kv_themed_button* BottomButton(QWidget* panel, QAction* action, std::function<QImage()> glyph)
{
    auto* button = new kv_themed_button(panel);
    button->setFixedSize(kBottomButton);
    button->SetGlyph(std::move(glyph));
    const auto sync = [button, action] {
        button->setEnabled(action->isEnabled());
        button->setToolTip(action->toolTip());
    };
    sync();
    QObject::connect(action, &QAction::changed, button, sync);
    QObject::connect(button, &kv_themed_button::clicked, action, &QAction::trigger);
    return button;
}

} // namespace

void TfrmMain::BuildLook()
{
    iconList = {QIcon(QPixmap::fromImage(Glyph("row_video", kRowIcon))),
                QIcon(QPixmap::fromImage(Glyph("row_audio", kRowIcon))),
                QIcon(QPixmap::fromImage(Glyph("row_opening", kRowIcon)))};

    ToolbarPanel = new kv_themed_panel(this);
    ToolbarPanel->SetToolbarLook(true);
    ToolbarPanel->setFixedHeight(kToolbarHeight);
    BuildToolbar(ToolbarPanel);

    BottomPanel = new kv_themed_panel(this);
    BottomPanel->SetToolbarLook(true);
    BottomPanel->setFixedHeight(kBottomPanelHeight);
    BuildBottomPanel(BottomPanel);

    BuildListView();

    ProgressPanel = new kv_themed_panel(this);
    ProgressPanel->setFixedHeight(kProgressHeight);
    BuildProgressPanel(ProgressPanel);
    ProgressPanel->hide();

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(ToolbarPanel);
    column->addWidget(FileListView, 1);
    column->addWidget(ProgressPanel);
    column->addWidget(BottomPanel);

    BuildTabOrder();
}

void TfrmMain::BuildTabOrder()
{
    // The panels were made before the list, so their creation order alone
    // would take Tab from the tool bar to the bottom buttons.
    QWidget* const order[] = {
        AddButton,    RemoveButton,   ConvertButton,   StopButton,         BuyBeerButton,     ExitButton,
        FileListView, chkShutDown,    btnHideProgress,
        MoveUpButton, MoveDownButton, InputPlayButton, InputExploreButton, InputAdjustButton, OutputPlayButton,
        OutputExploreButton,
    };
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
}

void TfrmMain::BuildToolbar(QWidget* panel)
{
    AddButton = ToolbarButton(panel, actInputOpen, LazyGlyph("add", kToolbarGlyph));
    RemoveButton = ToolbarButton(panel, actInputDeleteSelected, LazyGlyph("remove", kToolbarGlyph), kv_button_split);
    RemoveButton->OnDropDown = [this](QWidget*) { actInputDeleteMenu->trigger(); };
    ConvertButton = ToolbarButton(panel, actConvert, LazyGlyph("convert", kToolbarGlyph));
    StopButton = ToolbarButton(panel, actStop, LazyGlyph("stop", kToolbarGlyph));
    BuyBeerButton = ToolbarButton(panel, actBuyBeer, LazyGlyph("donate", kToolbarGlyph));
    ExitButton = ToolbarButton(panel, actExit, LazyGlyph("exit", kToolbarGlyph), kv_button_split);
    ExitButton->OnDropDown = [this](QWidget*) { ExitMenu(); };

    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(kToolbarMargin, kToolbarMargin, kToolbarMargin, kToolbarMargin);
    row->setSpacing(kToolbarMargin);
    for (QWidget* button : {AddButton, RemoveButton, ConvertButton, StopButton})
        row->addWidget(button, 0, Qt::AlignTop);
    row->addStretch(1);
    row->addWidget(BuyBeerButton, 0, Qt::AlignTop);
    row->addWidget(ExitButton, 0, Qt::AlignTop);
}

void TfrmMain::BuildBottomPanel(QWidget* panel)
{
    MoveUpButton = BottomButton(panel, actMoveUp, LazyGlyph("move_up", kBottomGlyph));
    MoveDownButton = BottomButton(panel, actMoveDown, LazyGlyph("move_down", kBottomGlyph));
    InputPlayButton = BottomButton(panel, actInputPlay, LazyGlyph("input_play", kBottomGlyph));
    InputExploreButton = BottomButton(panel, actInputExplore, LazyGlyph("input_explore", kBottomGlyph));
    InputAdjustButton = BottomButton(panel, actInputAdjust, LazyGlyph("input_adjust", kBottomGlyph));
    OutputPlayButton = BottomButton(panel, actOutputPlay, LazyGlyph("output_play", kBottomGlyph));
    OutputExploreButton = BottomButton(panel, actOutputExplore, LazyGlyph("output_explore", kBottomGlyph));

    labTutorial = Label_Plain(Text(main_texts::kTutorialLink), panel);
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(kLinkPixelSize);
    font.setUnderline(true);
    labTutorial->setFont(font);
    QPalette palette = labTutorial->palette();
    palette.setColor(QPalette::WindowText, toQColor(kLinkColor));
    labTutorial->setPalette(palette);
    labTutorial->setCursor(Qt::PointingHandCursor);
    labTutorial->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    labTutorial->installEventFilter(this);

    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* row = new QHBoxLayout;
    column->addLayout(row);
    // The buttons keep their place when the panel grows below them.
    column->addStretch(1);
    const int bottom = kBottomPanelHeight - kBottomButtonTop - kBottomButton.height();
    row->setContentsMargins(kToolbarMargin, kBottomButtonTop, kBottomRightMargin, bottom);
    row->setSpacing(kBottomSpacing);
    // Three groups: order, input file, output file.
    row->addWidget(MoveUpButton);
    row->addWidget(MoveDownButton);
    row->addSpacing(kBottomGroupGap);
    row->addWidget(InputPlayButton);
    row->addWidget(InputExploreButton);
    row->addWidget(InputAdjustButton);
    row->addSpacing(kBottomGroupGap);
    row->addWidget(OutputPlayButton);
    row->addWidget(OutputExploreButton);
    row->addStretch(1);
    row->addWidget(labTutorial);
}

void TfrmMain::BuildProgressPanel(QWidget* panel)
{
    using namespace main_texts;
    ProgressBar = new kv_progress_bar(panel);
    ProgressBar->setFixedHeight(kProgressBarHeight);

    labInfo1 = Label_Plain(Text(kLabOutputFormat), panel);
    labInfo4 = Label_Plain(Text(kLabEstFileSize), panel);
    labInfo2 = Label_Plain(Text(kLabElapsedTime), panel);
    labInfo3 = Label_Plain(Text(kLabRemainingTime), panel);
    labOutputFormat = Label_Elided(QString(), Qt::ElideRight, panel);
    labEstFileSize = Label_Plain(QString(), panel);
    labElapTime = Label_Plain(QString(), panel);
    labRemTime = Label_Plain(QString(), panel);
    QFont bold = labRemTime->font();
    bold.setBold(true);
    labRemTime->setFont(bold);

    chkShutDown = new QCheckBox(Text(kChkShutDown), panel);
    chkShutDown->hide();
    btnHideProgress = new QPushButton(actHideProgress->text(), panel);
    btnHideProgress->setFixedSize(kHideButton);
    // Tab reaches it; a click leaves the focus in the list.
    btnHideProgress->setFocusPolicy(Qt::TabFocus);
    // Return presses it, as it presses the themed buttons beside it; outside
    // a dialog a push button leaves the key alone.
    btnHideProgress->setAutoDefault(true);
    connect(btnHideProgress, &QPushButton::clicked, actHideProgress, &QAction::trigger);

    // Captions at the left; the values in a column beside the widest one.
    auto* grid = new QGridLayout;
    grid->setContentsMargins(kToolbarMargin, 0, 0, 0);
    grid->setHorizontalSpacing(kCaptionGap);
    grid->setVerticalSpacing(0);
    const QLabel* const captions[] = {labInfo1, labInfo4, labInfo2, labInfo3};
    QLabel* const values[] = {labOutputFormat, labEstFileSize, labElapTime, labRemTime};
    for (int r = 0; r < 4; ++r) {
        grid->addWidget(const_cast<QLabel*>(captions[r]), r, 0);
        // The format line may use the width above the button column.
        grid->addWidget(values[r], r, 1, 1, r == 0 ? 2 : 1);
        grid->setRowMinimumHeight(r, kProgressLabelHeight);
    }
    grid->setColumnStretch(1, 1);
    // The check box during a batch, the hide button after it, at one place.
    grid->addWidget(chkShutDown, 1, 2, 2, 1, Qt::AlignRight | Qt::AlignTop);
    grid->addWidget(btnHideProgress, 1, 2, 2, 1, Qt::AlignRight | Qt::AlignTop);

    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(kToolbarMargin, 13, 12, 4);
    column->setSpacing(kToolbarMargin);
    column->addWidget(ProgressBar);
    column->addLayout(grid);
    column->addStretch(1);
}

void TfrmMain::HighlightOutputButtons(bool on)
{
    const int32_t scheme = on ? 2 : 1;
    OutputPlayButton->ApplyStyle(scheme);
    OutputExploreButton->ApplyStyle(scheme);
}

void TfrmMain::SetShutDownCheckColor()
{
    // The box itself is transparent over the panel's gradient; a style that
    // fills it gets the gradient's colour at its height.
    const int height = ProgressPanel->height();
    if (height <= 0)
        return;
    const kv_color_set& colors = ProgressPanel->Style().colors;
    const double t = (chkShutDown->y() + 0.4 * chkShutDown->height()) / height;
    const kv_color color = Color_Blend_Real(colors.band1_top, colors.band1_bottom, t) & 0x00FFFFFFu;
    QPalette palette = chkShutDown->palette();
    palette.setColor(QPalette::Window, toQColor(color | 0xFF000000u));
    chkShutDown->setPalette(palette);
}
